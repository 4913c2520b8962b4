/*
 * Drives the builder's wall pushing and the showing of wall segments against three walls, a pad
 * and a character owned by the fixture. A push begins with BuilderPushWall_Start, which picks a
 * wall from a yaw, and then BuilderPushWall_Step is called once per frame to move the wall or end
 * the action. The code under test finds walls and area through the global gBuilderWalls, so SetUp
 * points it at fixture members and TearDown restores it.
 */
#include "game/support/BuilderWalls.h"

#include "game/characters/CharacterInstance.h"
#include "game/support/ActionBlock.h"
#include "game/support/CombatTestSupport_test.h"
#include "game/support/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class BuilderWallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSet = gBuilderWalls;
        saved = gBuilderWallServices;
        savedFrame = Game_FrameTime;
        // A fixed frame time makes the distances exact: at 0.8 units a second one step moves a
        // wall by 0.8 / 60, about 0.0133.
        Game_FrameTime = 1.0f / 60.0f;
        gBuilderWallServices = BuilderWallServices{};
        gBuilderWallServices.playerMode = [](int32_t) { return 1; };
        // Grid cells of 0.0762 with cell 160 at 0.
        gBuilderWallServices.gridCell = [](const float* p, int32_t* x, int32_t* z) {
            *x = static_cast<int32_t>(std::floor(p[0] / 0.0762f)) + 160;
            *z = static_cast<int32_t>(std::floor(p[2] / 0.0762f)) + 160;
        };
        walls[0].position[0] = -3.0f;
        walls[1].position[0] = 3.0f;
        walls[2].position[2] = 3.0f;
        gBuilderWalls = BuilderWallSet{};
        for (int i = 0; i < 3; ++i)
            gBuilderWalls.walls[i] = &walls[i];
        gBuilderWalls.area = &area;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->playerIndex = 0;
        c->scaledRadius = 0.4f;
        c->typeBlock.control = &pad;
        Character_SetAction(&c->typeBlock.action, -1);
    }
    void TearDown() override
    {
        gBuilderWalls = savedSet;
        gBuilderWallServices = saved;
        Game_FrameTime = savedFrame;
    }
    // Starts pushing wall 1 (high x) from 0.4 in front of it.
    void PushWallOne()
    {
        c->position[0] = walls[1].position[0] - 0.4f;
        BuilderPushWall_Start(c.get(), 0x4000);
        // A failed ASSERT leaves only this helper, not the calling test, and the stick then stays
        // unset.
        ASSERT_EQ(c->typeBlock.action.id, gFixedActions.builderPushWall);
        pad.stickMagnitude = 1.0f;
    }

    GameActionsInUse actions;
    BuilderWallPiece walls[3];
    BuildAreaRecord area;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    BuilderWallSet savedSet;
    BuilderWallServices saved;
    float savedFrame = 0.0f;
};

TEST_F(BuilderWallsTest, OnlyAStickCloseToThePushYawMovesTheWall)
{
    // With 65536 units to a turn, 70 degrees is 12743.1 units: 12742 still pushes and 12743 does
    // not. An offset of 20024, just under 110 degrees, moves nothing either.
    struct Case {
        uint16_t offset;
        float moved;
    } cases[] = {{12742, 0.8f / 60.0f}, {12743, 0.0f}, {20024, 0.0f}, {0, 0.8f / 60.0f}};
    for (const Case& k : cases) {
        walls[1].position[0] = 3.0f;
        // Clears the push left by the case before; otherwise the check in PushWallOne could pass
        // on the old action.
        Character_SetAction(&c->typeBlock.action, -1);
        PushWallOne();
        c->controlYaw = static_cast<uint16_t>(0x4000 + k.offset);
        BuilderPushWall_Step(c.get());
        EXPECT_NEAR(walls[1].position[0] - 3.0f, k.moved, 1e-5f) << k.offset;
    }
    // The wall goes back to 3 for every case, so the area's edge shows one step only, that of the
    // last case.
    EXPECT_FLOAT_EQ(area.highX, 3.0f + 0.8f / 60.0f);
    EXPECT_TRUE(area.flags & 0x10000u);
}

TEST_F(BuilderWallsTest, WallOneNeverComesCloserThanTheGapToWallZero)
{
    // The wall starts 0.005 outside the gap, less than one step of 0.0133, so the first pull would
    // overshoot unless it is clamped.
    walls[1].position[0] = -3.0f + kBuilderWallGap + 0.005f;
    PushWallOne();
    c->controlYaw = 0xC000; // pulling
    for (int i = 0; i < 60; ++i) {
        // The character has to follow the wall, as a distance above 1.1 radii would end the push.
        c->position[0] = walls[1].position[0] - 0.4f;
        BuilderPushWall_Step(c.get());
    }
    EXPECT_FLOAT_EQ(walls[1].position[0], -3.0f + kBuilderWallGap);
    // The gap is 32 grid cells of 0.0762.
    EXPECT_NEAR(kBuilderWallGap, 2.4384f, 1e-5f);
}

TEST_F(BuilderWallsTest, ThePushEndsAwayFromTheWallOrAfterAnIdleTime)
{
    PushWallOne();
    // The limit is 1.1 * 0.4 = 0.44, so 0.6 ends the push in a single step.
    c->position[0] = walls[1].position[0] - 0.6f; // more than 1.1 radii off
    BuilderPushWall_Step(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);

    PushWallOne();
    pad.stickMagnitude = 0.0f;
    int frames = 0;
    // The cap of 100 frames stops the loop if the push never ends.
    while (c->typeBlock.action.id == gFixedActions.builderPushWall && frames < 100) {
        BuilderPushWall_Step(c.get());
        ++frames;
    }
    // 0.6 seconds at 60 frames a second is 36 frames; the tolerance of one allows for rounding in
    // the summed time.
    EXPECT_NEAR(frames, 36, 1); // 0.6 s
}

TEST_F(BuilderWallsTest, SegmentsShowInsideTheAreaAndNullEntriesAreSkipped)
{
    BuilderWallPiece segments[4][10];
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 10; ++i)
            gBuilderWalls.rows[r][i] = &segments[r][i];
    walls[0].position[0] = 0.0f;   // a in cell 159: f0 = floor((159 - 32) / 16) = 7
    walls[1].position[0] = 1.5f;   // b in cell 180: f1 = floor((180 - 32) / 16) = 9
    walls[2].position[2] = -11.0f; // cell 15: n = 0
    BuilderWalls_UpdateSegments(&gBuilderWalls);
    EXPECT_FALSE(segments[2][7].visible); // the wall sits in that segment
    // Segment 8 is the only one strictly between the two wall segments 7 and 9, so it is the one
    // shown in this row.
    EXPECT_TRUE(segments[2][8].visible);
    EXPECT_FALSE(segments[2][9].visible);
    EXPECT_FALSE(segments[0][0].visible);
}

TEST_F(BuilderWallsTest, WallsAreChosenByTheYawWithinADegree)
{
    // One degree is 182.04 units: an offset of 182 is refused and 181 is accepted. The character
    // is not placed near a wall here, so the yaw decides.
    BuilderPushWall_Start(c.get(), 0x4000 + 182);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    BuilderPushWall_Start(c.get(), 0xC000 + 181);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.builderPushWall);
    EXPECT_EQ(c->typeBlock.action.mode, 0);
    // The facing snaps to the wall's exact yaw and drops the 181 units of error.
    EXPECT_EQ(c->facingYaw, 0xC000);
}

} // namespace
