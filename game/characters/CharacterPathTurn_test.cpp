#include "game/characters/CharacterPathTurn.h"
#include "game/characters/PadCharacterTestSupport_test.h"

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

struct PathTurnTest : PadCharacterFixture {
    int32_t savedTurning = gPathTurningEnabled;
    PathTurnTest()
    {
        gPathTurningEnabled = 1;
    }
    ~PathTurnTest() override
    {
        gPathTurningEnabled = savedTurning;
    }
};

TEST_F(PathTurnTest, APullBackOfOneHundredAndSixtyDegreesStartsATurn)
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

TEST_F(PathTurnTest, ATurnEndingOnThePathRunsOnAFrameAtATime)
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

// A plain character's path is the world's path slot 20: inside that square a
// player is turned across the nearest edge, the first time also its target,
// and the path turn answers at once; the Turn lasts while the character stays
// on the path and turns it round once it has left.
TEST_F(PathTurnTest, APlayerOnItsPathFacesAcrossTheNearestEdgeAndTurnsRoundOnceOff)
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
TEST_F(PathTurnTest, AFloatingPlayerTurnsBackByTheFloatsOwnTurn)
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
