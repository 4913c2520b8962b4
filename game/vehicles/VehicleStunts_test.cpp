#include "game/vehicles/VehicleStunts.h"
#include "game/characters/PadCharacterTestSupport_test.h"
#include "game/characters/CharacterPathTurn.h"
#include "game/characters/CharacterVerticalSpeed.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/CharFacing.h"
#include "game/characters/Players.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct VehicleStuntsTest : PadCharacterFixture {};

TEST_F(VehicleStuntsTest, AVehicleOverWaterWithoutGroundHoversOnlyOnLiquids)
{
    entry.kindFlags = 0x2000;
    c->hoverHeight = 0.5f;
    c->groundHeight = 2000000.0f;
    c->terrainHeight = 3.0f;
    struct Case {
        uint8_t kind;
        float height;
    } cases[] = {{1, 2000000.0f}, {0, 2000000.0f}, {7, 3.0f}, {16, 3.0f}};
    for (const Case& k : cases) {
        c->terrain = k.kind;
        EXPECT_EQ(Vehicle_HoverHeight(c.get()), k.height) << int(k.kind);
    }
    c->terrain = 1;
    c->groundHeight = 2.0f;
    EXPECT_EQ(Vehicle_HoverHeight(c.get()), 3.5f) << "the higher of ground and water, plus the hover";
    entry.kindFlags = 0;
    EXPECT_EQ(Vehicle_HoverHeight(c.get()), 2000000.0f) << "not a vehicle";
}

TEST_F(VehicleStuntsTest, StuntsHopHalfTheirHeightInATurnAndAllOfItInALoop)
{
    params.loopHeight = 2;
    Character_SetAction(&c->typeBlock.action, 41);
    c->typeBlock.action.value = 1.0f;
    c->typeBlock.action.timer = 0.5f;
    EXPECT_NEAR(Vehicle_StuntHeight(c.get()), 1.0f, 1e-4f);
    c->typeBlock.action.id = 53;
    EXPECT_NEAR(Vehicle_StuntHeight(c.get()), 2.0f, 1e-4f);
    c->typeBlock.action.timer = 1.0f;
    EXPECT_NEAR(Vehicle_StuntHeight(c.get()), 0.0f, 1e-4f);
    c->typeBlock.action.id = -1;
    EXPECT_EQ(Vehicle_StuntHeight(c.get()), 0.0f);
}

// A stunt lifts the hover: resting at its hover height, a vehicle keeps still
// outside a stunt and rises in a loop, faster than in a turn, whose hop is half
// as high (the lift's base and the lift both grow by the stunt's height).
TEST_F(VehicleStuntsTest, AStuntLiftsTheVehicleAboveItsHover)
{
    params.loopHeight = 2;
    c->groundHeight = 0.0f;
    c->terrain = 0;
    const float keptFrame = Game_FrameTime;
    Game_FrameTime = 1.0f / 60.0f;
    const auto rise = [&](int16_t action) {
        Character_SetAction(&c->typeBlock.action, action);
        c->typeBlock.action.value = 1.0f;
        c->typeBlock.action.timer = 0.5f;
        c->position[1] = 0.5f;
        c->velocity[1] = 0.0f;
        Character_UpdateVerticalSpeed(c.get(), nullptr, 0.5f, 8.0f, nullptr);
        return c->velocity[1];
    };
    EXPECT_NEAR(rise(-1), 0.0f, 1e-4f) << "at its hover outside a stunt";
    const float loop = rise(53);
    EXPECT_GT(loop, 0.0f) << "rises at the top of a loop";
    EXPECT_GT(loop, rise(41)) << "faster than towards a turn's hop of half its height";
    Game_FrameTime = keptFrame;
}

TEST_F(VehicleStuntsTest, AShortHopperTurnsWithAHopFallingFromHalfItsHeight)
{
    params.loopHeight = 2;
    params.moveBits = kMoveShortHop;
    Character_SetAction(&c->typeBlock.action, 41);
    c->typeBlock.action.value = 1.0f;
    struct Case {
        float timer, height;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 0.7071068f}, {0.0f, 0.0f}};
    for (const Case& k : cases) {
        c->typeBlock.action.timer = k.timer;
        EXPECT_NEAR(Vehicle_StuntHeight(c.get()), k.height, 1e-4f) << k.timer;
    }
    // Its loop is the full one.
    c->typeBlock.action.id = 53;
    c->typeBlock.action.timer = 0.5f;
    EXPECT_NEAR(Vehicle_StuntHeight(c.get()), 2.0f, 1e-4f);

    // In the first tenth of a second of a loop its pitch eases in instead.
    pad.stickMagnitude = 0.0f;
    auto firstPitch = [this](uint32_t bits) {
        params.moveBits = bits;
        Character_SetAction(&c->typeBlock.action, -1);
        c->leanPitch = 0;
        c->turnDelay = 0.0f;
        Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
        EXPECT_EQ(c->typeBlock.action.id, 53);
        for (int f = 0; f < 3; ++f)
            Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
        return int32_t(c->leanPitch);
    };
    const int32_t plain = firstPitch(0), eased = firstPitch(kMoveShortHop);
    EXPECT_GT(plain, 0);
    EXPECT_GT(eased, 0);
    EXPECT_LT(eased, plain);
}

TEST_F(VehicleStuntsTest, TheStickChoosesTheStuntAndOnlyTheStartRequestStartsIt)
{
    params.loopHeight = 2;
    struct Case {
        float stick;
        int32_t controlYaw;
        int32_t allowTurn;
        int16_t action; // -1: nothing starts
    } cases[] = {
        {0.0f, 0x3000, 1, 53},            // a still stick loops
        {1.0f, 0x071C, 1, 53},            // nearly straight on
        {1.0f, 0x071D, 1, 57},            // ten degrees to a side rolls
        {1.0f, 0x5FFF, 1, 57},
        {1.0f, 0x6000, 1, 41},            // further round turns
        {1.0f, 0x10000 - 0x071D, 1, 57},  // the other side rolls too
        {0.0f, 0, 0, -1},                 // a loop needs turns allowed
        {1.0f, 0x6000, 0, -1},            // and so does a turn
        {1.0f, 0x071D, 0, 57},            // a roll does not
    };
    for (const Case& k : cases) {
        Character_SetAction(&c->typeBlock.action, -1);
        c->yaw = 0;
        c->controlYaw = static_cast<uint16_t>(k.controlYaw);
        pad.stickMagnitude = k.stick;
        Vehicle_StuntUpdate(c.get(), 0, 0, &pad, k.allowTurn);
        EXPECT_EQ(c->typeBlock.action.id, -1) << "no start request";
        Vehicle_StuntUpdate(c.get(), 1, 0, &pad, k.allowTurn);
        EXPECT_EQ(c->typeBlock.action.id, k.action) << std::hex << k.controlYaw << " " << k.allowTurn;
    }
    // The two sides roll in opposite phases.
    uint8_t phases[2];
    for (int side = 0; side < 2; ++side) {
        Character_SetAction(&c->typeBlock.action, -1);
        c->controlYaw = static_cast<uint16_t>(side ? 0x10000 - 0x2000 : 0x2000);
        pad.stickMagnitude = 1.0f;
        Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
        ASSERT_EQ(c->typeBlock.action.id, 57);
        phases[side] = c->typeBlock.action.subState;
    }
    EXPECT_NE(phases[0], phases[1]);
    // Nothing starts while the turn delay runs, without a stunt height, or in another action.
    Character_SetAction(&c->typeBlock.action, -1);
    c->turnDelay = 0.1f;
    Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    c->turnDelay = 0.0f;
    params.loopHeight = 0;
    Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(VehicleStuntsTest, ALoopPitchesAFullCircleInOneAndAHalfSecondsAndARollEndsInThreeQuarters)
{
    params.loopHeight = 2;
    Game_FrameTime = 0.25f;
    pad.stickMagnitude = 0.0f;
    Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
    ASSERT_EQ(c->typeBlock.action.id, 53);
    EXPECT_FLOAT_EQ(c->typeBlock.action.value, 1.5f);
    for (int f = 0; f < 3; ++f)
        Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
    EXPECT_NEAR(c->leanPitch, 32768, 2); // half way round
    EXPECT_NEAR(Vehicle_StuntHeight(c.get()), 2.0f, 1e-4f);
    for (int f = 0; f < 3; ++f)
        Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->leanPitch, 0);
    EXPECT_FLOAT_EQ(c->turnDelay, 0.3f);

    c->turnDelay = 0.0f;
    c->controlYaw = 0x2000;
    pad.stickMagnitude = 1.0f;
    Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
    ASSERT_EQ(c->typeBlock.action.id, 57);
    for (int f = 0; f < 2; ++f)
        Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, 57);
    Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(VehicleStuntsTest, OnATwoWayPathAPlayerJoinsTheOthersLoopAndMayNotTurnDuringIt)
{
    static CharacterInstance* other = nullptr;
    auto partner = std::make_unique<CharacterInstance>();
    other = partner.get();
    c->pathMode = other->pathMode = 1; // both in a two-way section
    // The two current player characters.
    CharacterInstance* const keptFocus[2] = {PlayerFocus1, PlayerFocus2};
    PlayerFocus1 = c.get();
    PlayerFocus2 = other;
    params.loopHeight = 2;
    Character_SetAction(&other->typeBlock.action, 53);
    other->typeBlock.action.value = 1.5f;
    other->typeBlock.action.timer = 0.8f; // in the middle of its loop
    other->yaw = 0x1000;
    c->yaw = 0;
    // The join needs no start request.
    pad.stickMagnitude = 0.0f;
    Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, 53);
    // Facing the other way, or near the loop's end, there is no join, and a turn is refused
    // while the other loops.
    struct Case {
        uint16_t otherYaw;
        float otherTimer;
    } cases[] = {{0x8000, 0.8f}, {0x1000, 0.25f}};
    for (const Case& k : cases) {
        Character_SetAction(&c->typeBlock.action, -1);
        other->yaw = k.otherYaw;
        other->typeBlock.action.timer = k.otherTimer;
        pad.stickMagnitude = 0.0f;
        Vehicle_StuntUpdate(c.get(), 0, 0, &pad, 1);
        EXPECT_EQ(c->typeBlock.action.id, -1);
        pad.stickMagnitude = 1.0f;
        c->controlYaw = 0x7000;
        Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
        EXPECT_EQ(c->typeBlock.action.id, -1);
    }
    // Once the other has finished, the same press turns.
    Character_SetAction(&other->typeBlock.action, -1);
    Vehicle_StuntUpdate(c.get(), 1, 0, &pad, 1);
    EXPECT_EQ(c->typeBlock.action.id, 41);
    other = nullptr;
    PlayerFocus1 = keptFocus[0];
    PlayerFocus2 = keptFocus[1];
}

} // namespace
