/*
 * Drives the reset, hop and aircraft updates on a physics scene and checks the fields and body
 * state they leave. The fixture takes the first instance of a manager, fixes the frame time at
 * 1/30 s and starts in hop mode; a test calls Use to build the vehicle and tie it to the
 * character. Calls within a test build on each other, since timers, flags and the scene carry
 * over.
 */
#include "game/vehicles/VehicleReset.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "physics/Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vehicletest::At;

class VehicleReset : public vehicletest::VehicleScene {
protected:
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    CharacterInstance c;
    VehicleInstance* vi = nullptr;
    float savedDt = 0.0f;

    void SetUp() override
    {
        VehicleScene::SetUp();
        // Game_FrameTime is a global, so it is saved here and put back in TearDown; otherwise the
        // fixed step would leak into other tests.
        savedDt = Game_FrameTime;
        Game_FrameTime = 1.0f / 30.0f;
        vi = &manager->instances[0];
        vi->manager = manager.get();
        gVehicleResetMode = 0;
    }
    void TearDown() override
    {
        vi->controller = nullptr;
        Game_FrameTime = savedDt;
        VehicleScene::TearDown();
    }
    // Make has to run first, because the instance takes its controller from pv. Flags are
    // overwritten, not added to, which clears VEHICLE_ON_WATER left by an earlier vehicle.
    void Use(const KineMatrix& at, int32_t type = VEHICLE_CAR)
    {
        Make(vehicletest::kCarSetup, at);
        vi->controller = pv;
        vi->character = &c;
        vi->type = type;
        vi->flags = VEHICLE_READY;
        vi->jumpPower = 4.0f;
    }
};

TEST_F(VehicleReset, AnOverturnedStandingCarStartsAResetOnThePrimaryButton)
{
    // A half turn about z: row 1 gets y = -1, well below the 0.1 limit for overturned.
    KineMatrix roof = At(2, 1, 3);
    roof.row[0] = KineVec(-1, 0, 0, 0);
    roof.row[1] = KineVec(0, -1, 0, 0);
    Use(roof);
    // The flag also keeps the car from jumping on the same press, which would leave velocity.y at
    // 4 instead of 0.
    pv->flags |= POVEHICLE_LOW_CONTACT; // on its roof: no wheel carries it
    pv->body->state->velocity = KineVec(0.1f, 0.2f, 0, 0);
    pv->body->state->angularVelocity = KineVec(1, 0, 0, 0);
    vi->stuckTimer = 2.0f;
    vi->controlBits = 0x1;
    Vehicle_ResetOrJump(vi);
    EXPECT_FLOAT_EQ(vi->resetTimer, 0.75f);
    EXPECT_EQ(gVehicleResetMode, 0) << "open sky: a hop";
    EXPECT_FLOAT_EQ(vi->resetTarget.x, 2.0f);
    EXPECT_FLOAT_EQ(pv->body->state->velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(pv->body->state->angularVelocity.x, 0.0f);
    EXPECT_NE(vi->secondFlags & 0x10u, 0u);
    EXPECT_FLOAT_EQ(vi->stuckTimer, 0.0f);

    // Under a ceiling it is put straight at the last safe position.
    vi->resetTimer = 0.0f;
    const float top = pv->body->matrix.row[3].y;
    // The box is centred 0.5 above the body, within reach of the 0.6 sweep. resetTimer was cleared
    // first because a reset still running refuses a new one.
    ground = kinetest::MakeBoxBody(KineVec(5, 0.1f, 5), At(2, top + 0.5f, 3), 0.0f);
    scene->AddEntity(ground);
    c.safePosition[0] = 7.0f;
    Vehicle_ResetOrJump(vi);
    EXPECT_EQ(gVehicleResetMode, 1);
    EXPECT_FLOAT_EQ(vi->resetTarget.x, 7.0f);
    EXPECT_FLOAT_EQ(vi->settle, 0.5f);
}

TEST_F(VehicleReset, HalfWayThroughTheHopTheVehicleIsMidWayAndRaised)
{
    Use(At(0, 1, 0));
    pv->spawnOffset = 0.5f;
    vi->resetStart = At(0, 1, 0);
    vi->resetTarget = KineVec(4, 1, 0, 1);
    vi->resetTimer = 0.375f;
    KineMatrix target;
    // The same snap is done here so that the expected height follows the scene; the 0.5 added
    // below is the spawn offset.
    Vehicle_SnapToGround(pv, target, At(4, 1, 0));
    const float ty = target.row[3].y + 0.5f;
    Vehicle_UpdateResetHop(vi);
    const KineVec4& p = pv->body->matrix.row[3];
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
    // Half of the 0.75 s is left, so t = 0.5: midway in height plus the full arc of 0.6.
    EXPECT_NEAR(p.y, (1.0f + ty) * 0.5f + 0.6f, 1e-4f);
    EXPECT_NEAR(vi->resetTimer, 0.375f - 1.0f / 30.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vi->settle, 0.25f);
    EXPECT_NEAR(pv->body->matrix.row[1].y, 1.0f, 1e-4f);
}

TEST_F(VehicleReset, OnlyGroundedCarsAndFloatingAmphibiansJump)
{
    struct Case {
        int32_t type;
        bool lowContact;
        bool afloat;
        bool jumps;
    };
    for (const Case& k : {Case{VEHICLE_CAR, false, false, true}, Case{VEHICLE_CAR, true, false, false},
                          Case{VEHICLE_BOAT, false, true, false}, Case{VEHICLE_AIRCRAFT, false, false, false},
                          Case{VEHICLE_AMPHIBIOUS, true, false, false},
                          Case{VEHICLE_AMPHIBIOUS, true, true, true}}) {
        // Each row needs a fresh body at rest, so the last vehicle is torn down and freed before
        // Use makes another.
        if (pv) {
            poVehicle_Teardown(pv);
            delete pv;
            pv = nullptr;
        }
        Use(At(0, 1, 0), k.type);
        if (k.lowContact)
            pv->flags |= POVEHICLE_LOW_CONTACT;
        if (k.afloat) {
            // waterFraction stays at 0.8 for later rows; the grounded amphibian still counts as
            // not afloat because Use dropped the water flag.
            vi->waterFraction = 0.8f;
            vi->flags |= VEHICLE_ON_WATER;
        }
        vi->jumpCooldown = 0.0f;
        vi->controlBits = 0x1;
        Vehicle_ResetOrJump(vi);
        EXPECT_EQ(pv->body->state->velocity.y, k.jumps ? 4.0f : 0.0f) << k.type;
        EXPECT_EQ(vi->jumpCooldown, k.jumps ? 0.5f : 0.0f) << k.type;
    }
    // The cooldown runs only while falling.
    pv->body->state->velocity.y = 1.0f;
    // This goes on from the last row, which has to be one that jumped so that the cooldown stands
    // at 0.5. The button is still held, yet the cooldown prevents a second jump.
    Vehicle_ResetOrJump(vi);
    EXPECT_FLOAT_EQ(vi->jumpCooldown, 0.5f);
    pv->body->state->velocity.y = -1.0f;
    Vehicle_ResetOrJump(vi);
    EXPECT_FLOAT_EQ(vi->jumpCooldown, 0.5f - 1.0f / 30.0f);
}

TEST_F(VehicleReset, AnAircraftHighAboveTheGroundShowsTheFlyingPose)
{
    Use(At(0, 1, 0), VEHICLE_AIRCRAFT);
    vi->displayMatrix = At(0, 6, 0);
    c.groundHeight = 1.0f;
    c.position[1] = 5.0f;
    c.hitPoints = 7;
    // The values are flags, layers on, layers off. Stage 5 is the one 7 hit points select here, as
    // the last check confirms.
    c.vehicleDamageStages[5] = {kDamageStageDefined, 0x11u, 0x22u};
    CharacterInstance pilot;
    c.controlling = &pilot;
    Aircraft_Update(vi);
    EXPECT_EQ(c.removedLayers, 1u) << "the flying pose";
    EXPECT_NE(vi->flags & VEHICLE_NOT_DRIVABLE, 0u);
    EXPECT_FLOAT_EQ(pv->body->matrix.row[3].y, 6.0f) << "a ridden aircraft's body is put at the display matrix";
    EXPECT_EQ(pv->body->scene, nullptr) << "and taken out of the scene";
    EXPECT_EQ(pv->body->layer, 2u) << "out of the vehicle's own queries";
    EXPECT_NE(pv->body->flags & BODY_NO_RESPONSE, 0) << "keyframed";
    // Now 0.5 above ground, under the limit of 1, so the damage stage applies.
    c.position[1] = 1.5f;
    Aircraft_Update(vi);
    EXPECT_EQ(c.removedLayers, 0x22u);
    EXPECT_EQ(c.addedLayers, 0x11u);
    EXPECT_EQ(vi->damagePose, 5u);
}

// Unridden and low, the aircraft's body is back in the scene and carried to
// the display matrix over the step; its seat points follow that matrix.
TEST_F(VehicleReset, AnUnriddenAircraftIsMovedToItsDisplayMatrixAndCarriesItsSeats)
{
    Use(At(0, 1, 0), VEHICLE_AIRCRAFT);
    CharacterInstance pilot;
    c.controlling = &pilot;
    vi->displayMatrix = At(0, 6, 0);
    // The ridden call comes first to take the body out of the scene, so that the second call has
    // to add it back.
    Aircraft_Update(vi);
    ASSERT_EQ(pv->body->scene, nullptr);
    c.controlling = nullptr;
    c.groundHeight = c.position[1] = 1.0f;
    c.centre[0] = 1.0f;
    c.centre[1] = 7.0f;
    vi->sphereCount = 1;
    vi->spheres[0].centre[1] = 1.0f;
    vi->spheres[0].radius = 0.5f;
    vi->displayMatrix = At(0, 7, 0);
    Aircraft_Update(vi);
    EXPECT_EQ(pv->body->scene, scene);
    EXPECT_FLOAT_EQ(pv->body->matrix.row[3].y, 6.0f) << "moved by the step, not placed";
    EXPECT_NEAR(pv->body->state->velocity.y, 30.0f, 0.5f) << "one unit up over a 1/30 s step";
    EXPECT_EQ(vi->seatCount, 1u);
    EXPECT_FLOAT_EQ(vi->seatWorld[0].x, 1.0f);
    // The character's centre at y = 7 plus the sphere's offset of 1; w below holds the sphere
    // radius.
    EXPECT_FLOAT_EQ(vi->seatWorld[0].y, 8.0f);
    EXPECT_FLOAT_EQ(vi->seatWorld[0].w, 0.5f);
    EXPECT_EQ(c.flags4536 & ((1u << 8) | (1u << 30)), 1u << 30) << "the character's own body is free";
}

} // namespace
