/*
 * Steps the bike, boat and amphibian updates by hand and compares lean, wipe-out, paddling, speed
 * cap and handling values with numbers worked out from their formulas. The fixture links one
 * vehicle to a character, its definition and its pad record, since the code under test reaches
 * riders, paddling and buttons through the character. A test calls Use first to give the vehicle a
 * physics body and a type, then sets state and runs the update for one or more frames of 0.05 s.
 */
#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleMotion.h"
#include "game/characters/ControlSwap.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vehicletest::At;

// Scene with a single vehicle outside any manager. The members point at one another, so they live
// as long as the test does.
class VehicleMotionTest : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleInstance> vi = std::make_unique<VehicleInstance>();
    CharacterInstance c;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad; // the character's own pad record: the vehicle reads its held buttons
    float savedDt = 0.0f;

    void SetUp() override
    {
        VehicleScene::SetUp();
        savedDt = Game_FrameTime;
        Game_FrameTime = 0.05f;
        // A definition that paddles its boat (flag word C, bit 25).
        params.flagWords[kFlagWordC] |= 1u << 25;
        entry.params = &params;
        c.entry = &entry;
        pad.valid = 1;
        c.typeBlock.control = &pad;
        vi->character = &c;
        vi->flags = VEHICLE_READY;
        // Equal at the start, so the expected cap is 10 whether or not paddling has rewritten
        // topSpeed from baseTopSpeed.
        vi->baseTopSpeed = vi->topSpeed = 10.0f;
    }
    void TearDown() override
    {
        // vi outlives the base class's TearDown, so its pointer to the scene's physics vehicle is
        // dropped first.
        vi->controller = nullptr;
        Game_FrameTime = savedDt;
        VehicleScene::TearDown();
    }
    // Must run before a test touches pv, which Make sets up; the update functions return at once
    // if the type does not match.
    void Use(const KineMatrix& at, int32_t type)
    {
        Make(vehicletest::kCarSetup, at);
        vi->controller = pv;
        vi->type = type;
    }
};

TEST_F(VehicleMotionTest, TheLeanTargetIsRaisedToOnePointTwoThenClamped)
{
    Use(At(0, 1, 0), VEHICLE_BIKE);
    pv->forwardSpeed = 10.0f;
    vi->bikeLean[0] = 1.0f;
    vi->bikeLean[1] = 20.0f;
    vi->bikeLean[2] = 20.0f;
    // Full speed share and a lean scale of 1 leave -8/1.5 x -1.5 = 8, and 8 to the power of 1.2 is
    // 12.13.
    vi->steeringAngle = -8.0f / 1.5f;
    EXPECT_NEAR(Vehicle_LeanTarget(vi.get()), std::pow(8.0f, 1.2f), 1e-3f);
    EXPECT_NEAR(Vehicle_LeanTarget(vi.get()), 12.13f, 0.01f);
    // Lowers the limit for positive leans alone; the opposite steering below must still reach
    // -12.13 under the other limit.
    vi->bikeLean[1] = 10.0f;
    EXPECT_FLOAT_EQ(Vehicle_LeanTarget(vi.get()), 10.0f);
    vi->steeringAngle = 8.0f / 1.5f;
    EXPECT_NEAR(Vehicle_LeanTarget(vi.get()), -12.13f, 0.01f) << "the right limit is 20";
    // 0x107 shows that the bits above the low byte are ignored: 7 has no case of its own and gets
    // 0.3.
    for (auto [byte, t] : {std::pair{3u, 0.05f}, {2u, 0.1f}, {1u, 0.2f}, {0u, 0.3f}, {0x107u, 0.3f}})
        EXPECT_FLOAT_EQ(Vehicle_LeanHalfLife(byte), t) << byte;
}

TEST_F(VehicleMotionTest, ABikeOnItsSideWipesOutTumblingAndThrowsItsRiderOff)
{
    KineMatrix side = At(0, 1, 0);
    side.row[0] = KineVec(0, 1, 0, 0);
    // The up axis lies along -x, so its height is 0, below the 0.1 that counts as fallen over.
    side.row[1] = KineVec(-1, 0, 0, 0);
    Use(side, VEHICLE_BIKE);
    // A definition that keeps its rider on tumbles all the same.
    for (const uint8_t noEject : {uint8_t(0), uint8_t(1)}) {
        params.noEject = noEject;
        vi->flags = VEHICLE_READY | VEHICLE_PLAYER_DRIVEN;
        // Timer and flags are put back, so the second pass is a new wipe-out and not the
        // continuation of the first.
        vi->bikeWipeOutTimer = 0.0f;
        pv->flags &= ~POVEHICLE_WIPED_OUT;
        // The rider has taken the bike over; neither holds a player slot here.
        CharacterInstance player;
        player.playerIndex = c.playerIndex = -1;
        TakeOver_Partner(&c) = &player;
        TakeOver_Partner(&player) = &c;
        // One component of each kind: zero is pushed to +5, 2 is raised to 5, and -7 is already
        // fast enough and stays.
        pv->body->state->angularVelocity = KineVec(0, 2, -7, 0);
        Bike_UpdateMotion(vi.get());
        const KineVec4& w = pv->body->state->angularVelocity;
        EXPECT_FLOAT_EQ(w.x, 5.0f) << int(noEject);
        EXPECT_FLOAT_EQ(w.y, 5.0f) << int(noEject);
        EXPECT_FLOAT_EQ(w.z, -7.0f) << int(noEject);
        EXPECT_NE(vi->flags & (1u << 29), 0u) << int(noEject);
        EXPECT_NE(pv->flags & POVEHICLE_WIPED_OUT, 0u) << int(noEject);
        if (noEject) {
            EXPECT_EQ(TakeOver_Partner(&c), &player) << "the rider stays on";
            EXPECT_EQ(TakeOver_Partner(&player), &c);
        } else {
            EXPECT_EQ(TakeOver_Partner(&c), nullptr) << "the rider is thrown off";
            EXPECT_EQ(TakeOver_Partner(&player), nullptr);
        }
        EXPECT_NEAR(vi->bikeWipeOutTimer, 3.0f - 0.05f, 1e-6f) << int(noEject);
        // Lying there it stays at 3.0 (less this frame's step).
        Bike_UpdateMotion(vi.get());
        EXPECT_NEAR(vi->bikeWipeOutTimer, 3.0f - 0.05f, 1e-6f) << int(noEject);
        // player ends with this pass of the loop while c lives on, so the links must not be left
        // pointing at it.
        TakeOver_Partner(&c) = TakeOver_Partner(&player) = nullptr;
    }
}

TEST_F(VehicleMotionTest, APaddleBoatHeldTiresToHalfItsTopSpeed)
{
    Use(At(0, 1, 0), VEHICLE_BOAT);
    pad.words[1] = 0x40u;
    // 5 s of holding: fatigue grows by 0.015 a frame and reaches its limit of 0.7 in frame 47,
    // where the top speed is 10 x (1 - 0.5) = 5.
    for (int i = 0; i < 100; ++i)
        Boat_UpdateMotion(vi.get());
    EXPECT_FLOAT_EQ(vi->paddleFatigue, 0.7f);
    EXPECT_FLOAT_EQ(vi->topSpeed, 5.0f);
    pad.words[1] = 0;
    Boat_UpdateMotion(vi.get());
    // One frame of rest takes off 0.6 x 0.05 = 0.03.
    EXPECT_NEAR(vi->paddleFatigue, 0.7f - 0.03f, 1e-6f);
}

TEST_F(VehicleMotionTest, ABoatOutOfTheWaterShowsItsChassisAndAfloatIsCapped)
{
    Use(At(0, 1, 0), VEHICLE_BOAT);
    // One frame of 0.05 s takes the fraction to 0, under the 0.01 at which the hull is shown
    // exactly as the body stands.
    vi->waterFraction = 0.05f;
    Boat_UpdateMotion(vi.get()); // falls to 0.0: on land
    EXPECT_EQ(pv->driveKind, 0u);
    EXPECT_EQ(std::memcmp(&vi->displayMatrix, &pv->body->matrix, sizeof(KineMatrix)), 0);

    params.flagWords[kFlagWordC] &= ~(1u << 25);
    // The on-water flag; without it the fraction would fall during the update instead of staying
    // at 1.
    vi->flags |= 1u << 21;
    vi->waterFraction = 1.0f;
    // 14.3 horizontally, over the cap of 10. The cap runs after propulsion and drag, so the result
    // is 10 whatever those two add or take away.
    pv->body->state->velocity = KineVec(3, 1, 14, 0);
    vi->accelerate = 1.0f;
    Boat_UpdateMotion(vi.get());
    EXPECT_EQ(pv->driveKind, 2u);
    const KineVec4& v = pv->body->state->velocity;
    EXPECT_NEAR(std::hypot(v.x, v.z), 10.0f, 1e-4f) << "the top speed";
}

TEST_F(VehicleMotionTest, AnAmphibianTakesItsWaterValuesAfloatAndItsLandValuesAshore)
{
    Use(At(0, 1, 0), VEHICLE_AMPHIBIOUS);
    // Top speed, then the two turn rates. Each set has a 0 in a different place, so both rates are
    // tested for being kept.
    const float water[3] = {6, 40, 0};
    const float land[3] = {12, 0, 30};
    std::memcpy(vi->waterHandling, water, sizeof water);
    std::memcpy(vi->landHandling, land, sizeof land);
    vi->turnRates[0] = vi->turnRates[1] = 1.0f;
    vi->flags |= 1u << 21;
    vi->waterFraction = 0.9f;
    Amphibious_UpdateMotion(vi.get());
    EXPECT_EQ(pv->driveKind, 2u);
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 6.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[0], 40.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[1], 1.0f) << "0 keeps the rate";
    vi->flags &= ~(1u << 21);
    // Falls to 0 in this frame, so the land values apply at once. turnRates[0] has no land value
    // and would keep the 40 from the water.
    vi->waterFraction = 0.04f;
    Amphibious_UpdateMotion(vi.get());
    EXPECT_EQ(pv->driveKind, 0u);
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 12.0f);
    EXPECT_FLOAT_EQ(vi->turnRates[1], 30.0f);
    EXPECT_EQ(std::memcmp(&vi->displayMatrix, &pv->body->matrix, sizeof(KineMatrix)), 0);
}

} // namespace
