#include "game/actions/ActionHandlers.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/CharFacing.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/characters/Players.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A world whose path slot 20 (a plain character's path) is the square (0,0)..(4,4).
struct SquarePathWorld {
    std::vector<RyPoint3> points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    RySceneSpline square;
    std::vector<PathRecord> paths = std::vector<PathRecord>(21, PathRecord{nullptr, nullptr, nullptr, 0, 0});
    WorldInfo world;
    WorldInfo* savedWorld = gCurrentWorld;
    SquarePathWorld()
    {
        square.points.data = points.data();
        square.points.count = uint32_t(points.size());
        paths[20].path = &square;
        world.paths = paths.data();
        world.pathCount = int32_t(paths.size());
        gCurrentWorld = &world;
    }
    ~SquarePathWorld() { gCurrentWorld = savedWorld; }
};

struct ActionHandlersTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    int32_t savedTurning = gPathTurningEnabled;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    float rates[3] = {};
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    ActionHandlersTest()
    {
        Game_FrameTime = 1.0f / 60.0f;
        gPathTurningEnabled = 1;
        params.runSpeed = 4.0f;
        entry.params = &params;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->playerIndex = 0;
        c->stateFlags = kCharPlayerControlled;
    }
    ~ActionHandlersTest() override
    {
        Game_FrameTime = savedFrameTime;
        gPathTurningEnabled = savedTurning;
    }
};

TEST_F(ActionHandlersTest, ACaughtGrappleIsBusyOnlyOnceItHolds)
{
    c->typeBlock.action.id = 99;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 0);
    c->typeBlock.action.subState = 0x2;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 1);
    c->typeBlock.action.id = -1;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 0);
}

TEST_F(ActionHandlersTest, TheComboStandsDeadStillBetweenHits)
{
    c->typeBlock.action.id = 5;
    c->typeBlock.action.flags = 0x8;
    c->velocity[0] = c->velocity[2] = 2.0f;
    c->desiredVelocity[0] = 1.0f;
    EXPECT_EQ(ActionType_Get(5)->handler, &ActionHandler_Combo);
    EXPECT_EQ(ActionHandler_Combo(c.get(), 0, &pad, 0.0f, rates), 0u);
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->velocity[2], 0.0f);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    // During a hit the animation's speeds drive it (none recorded here).
    c->typeBlock.action.flags = 0;
    EXPECT_EQ(ActionHandler_Combo(c.get(), 0, &pad, 0.0f, rates), 1u);
}

TEST_F(ActionHandlersTest, SwipeRunsAlongAndRecoilPushesStraightBack)
{
    c->targetYaw = 0x4000;
    EXPECT_EQ(CharAction_SwipeVelocity(c.get(), 0, &pad, 0.0f, rates), 1u);
    EXPECT_NEAR(c->desiredVelocity[0], 4.0f, 1e-5f);
    c->typeBlock.action.speed = 1.5f;
    EXPECT_EQ(CharAction_RecoilVelocity(c.get(), 0, &pad, 0.0f, rates), 1u);
    EXPECT_NEAR(c->desiredVelocity[0], -1.5f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-5f);
    // The stopping handlers of the table.
    for (int16_t id : {22, 30, 52, 59, 64}) {
        c->desiredVelocity[0] = 3.0f;
        EXPECT_EQ(ActionType_Get(id)->handler(c.get(), 0, &pad, 0.0f, rates), 1u) << id;
        EXPECT_EQ(c->desiredVelocity[0], 0.0f) << id;
    }
}

TEST_F(ActionHandlersTest, APullBackOfOneHundredAndSixtyDegreesStartsATurn)
{
    for (int32_t angle : {0x71C6, 0x71C7, 0x8000}) {
        Character_SetAction(&c->typeBlock.action, -1);
        c->yaw = 0;
        c->controlYaw = static_cast<uint16_t>(angle);
        pad.stickMagnitude = 1.0f;
        Character_PathTurnUpdate(c.get(), 0, &pad);
        EXPECT_EQ(c->typeBlock.action.id == 41, angle >= 0x71C7) << std::hex << angle;
    }
    EXPECT_EQ(c->typeBlock.action.timer, 1.0f);
    // Without the game's turning switch nothing turns.
    Character_SetAction(&c->typeBlock.action, -1);
    gPathTurningEnabled = 0;
    Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, -1);
}

TEST_F(ActionHandlersTest, ATurnEndingOnThePathRunsOnAFrameAtATime)
{
    SquarePathWorld path;
    c->centre[0] = c->centre[2] = 10.0f;
    pad.stickMagnitude = 0.0f;
    Character_PathTurnUpdate(c.get(), 1, &pad);
    ASSERT_EQ(c->typeBlock.action.id, 41);
    c->facingYaw = 0x1000;
    c->centre[0] = c->centre[2] = 2.0f; // on the path
    for (int32_t f = 0; f < 70; ++f)
        Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, 41);
    EXPECT_FLOAT_EQ(c->typeBlock.action.timer, Game_FrameTime);
    c->centre[0] = c->centre[2] = 10.0f; // off it
    Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->facingYaw, 0x9000);
    EXPECT_EQ(c->yaw, 0x9000);
}

TEST_F(ActionHandlersTest, AVehicleOverWaterWithoutGroundHoversOnlyOnLiquids)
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

TEST_F(ActionHandlersTest, StuntsHopHalfTheirHeightInATurnAndAllOfItInALoop)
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

TEST_F(ActionHandlersTest, AShortHopperTurnsWithAHopFallingFromHalfItsHeight)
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

TEST_F(ActionHandlersTest, TheStickChoosesTheStuntAndOnlyTheStartRequestStartsIt)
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

TEST_F(ActionHandlersTest, ALoopPitchesAFullCircleInOneAndAHalfSecondsAndARollEndsInThreeQuarters)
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

TEST_F(ActionHandlersTest, OnATwoWayPathAPlayerJoinsTheOthersLoopAndMayNotTurnDuringIt)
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

namespace {

// A plain character's path is the world's path slot 20: inside that square a
// player is turned across the nearest edge, the first time also its target,
// and the path turn answers at once; the Turn lasts while the character stays
// on the path and turns it round once it has left.
TEST_F(ActionHandlersTest, APlayerOnItsPathFacesAcrossTheNearestEdgeAndTurnsRoundOnceOff)
{
    std::vector<RyPoint3> points = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}};
    RySceneSpline square;
    square.points.data = points.data();
    square.points.count = uint32_t(points.size());
    std::vector<PathRecord> paths(21, PathRecord{nullptr, nullptr, nullptr, 0, 0});
    paths[20].path = &square;
    WorldInfo world;
    world.paths = paths.data();
    world.pathCount = int32_t(paths.size());
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = &world;

    // Nearest edge (4,0)..(4,4): along +z, turned a quarter turn to -x.
    c->centre[0] = 3.5f, c->centre[2] = 1.0f;
    c->facingYaw = c->targetYaw = 0x1000;
    Character_PathSteer(c.get());
    EXPECT_EQ(c->targetYaw, 0xC000);
    EXPECT_EQ(c->facingYaw, 0xC000);
    EXPECT_TRUE(c->actionMarks & kMarkPathYawSet);
    EXPECT_FLOAT_EQ(c->pathTimer, kPathSteerTime);
    EXPECT_TRUE(c->typeBlock.action.flags & kActionPathReversed) << "0xC000 is past 0x1000";
    Character_PathTurnUpdate(c.get(), 0, &pad);
    ASSERT_EQ(c->typeBlock.action.id, 41) << "aligned with a path: a Turn at once";

    // Later frames keep the facing on the path but leave the target alone.
    c->targetYaw = 0x2000;
    Character_PathSteer(c.get());
    EXPECT_EQ(c->targetYaw, 0x2000);
    EXPECT_EQ(c->facingYaw, 0xC000);
    EXPECT_FALSE(c->typeBlock.action.flags & kActionPathReversed);
    for (int32_t f = 0; f < 70; ++f)
        Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, 41) << "on the path the Turn goes on";
    c->centre[0] = c->centre[2] = 10.0f;
    Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->facingYaw, 0x4000) << "turned round from the path's facing";
    Character_PathSteer(c.get());
    EXPECT_FALSE(c->actionMarks & kMarkPathYawSet) << "off the path the next visit aligns it again";

    // With the no-path-steering bit only the facing follows the path.
    c->centre[0] = 3.5f, c->centre[2] = 1.0f;
    c->flags4536 |= kMoveStateNoPathSteering;
    c->targetYaw = 0x2000;
    Character_PathSteer(c.get());
    EXPECT_EQ(c->targetYaw, 0x2000);
    EXPECT_EQ(c->facingYaw, 0xC000);
    EXPECT_FALSE(c->actionMarks & kMarkPathYawSet);

    // An edge along x: 0 going +x, half a turn going -x.
    const float a[3] = {2, 0, 0}, b[3] = {0, 0, 0};
    EXPECT_EQ(Character_PathYaw(a, b), 0);
    EXPECT_EQ(Character_PathYaw(b, a), 0x8000);
    EXPECT_EQ(Character_PathYaw(b, b), 0x8000);
    gCurrentWorld = savedWorld;
}

// Floating, a path turn is the float's own turn back.
TEST_F(ActionHandlersTest, AFloatingPlayerTurnsBackByTheFloatsOwnTurn)
{
    c->typeBlock.action.id = 72;
    c->typeBlock.action.subState = 0;
    c->actionMarks |= kMarkPathYawSet;
    Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.id, 72);
    EXPECT_EQ(c->typeBlock.action.subState, 2) << "returning";
    EXPECT_FLOAT_EQ(c->typeBlock.action.value, 1.0f);
    // So is a pull-back of the stick.
    c->actionMarks = 0;
    c->typeBlock.action.subState = 0;
    c->yaw = 0;
    c->controlYaw = 0x8000;
    pad.stickMagnitude = 1.0f;
    Character_PathTurnUpdate(c.get(), 0, &pad);
    EXPECT_EQ(c->typeBlock.action.subState, 2);
}

} // namespace
