/*
 * Checks how the three boundary walls are pushed, pulled, limited and shown, using a wall set,
 * area record and player owned by the fixture. SetUp saves the globals that the wall code works on
 * and points them at fixture members; TearDown restores them before those members are destroyed.
 * The push tests place the player with PushWallOne and run BuilderPushWall_Step a frame at a time,
 * while the others call the start, the segment update or the wall move directly.
 */
#include "game/builder/BuilderWalls.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class BuilderWallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSet = gBuilderWalls;
        savedFrame = Game_FrameTime;
        savedEditor = theBuilderEditor;
        savedWorld = gCurrentWorld;
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedPlayers);
        // The expected values rest on this frame time: a wall moves 0.8 / 60 in one step, and 0.6
        // s of idling takes 36 steps.
        Game_FrameTime = 1.0f / 60.0f;
        // The builder's players roam; the walls use its stud grid (cells of
        // 0.0762, cell 160 at 0).
        theBuilderEditor = builder.get();
        gCurrentWorld = &world;
        walls[0].position[0] = -3.0f;
        walls[1].position[0] = 3.0f;
        walls[2].position[2] = 3.0f;
        // Clears the rows too, so a test that sets no segments runs with all of them null.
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
        // Empty slots leave no other player who could count as pushing; a test that wants one adds
        // it.
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = c.get();
    }
    void TearDown() override
    {
        gBuilderWalls = savedSet;
        Game_FrameTime = savedFrame;
        theBuilderEditor = savedEditor;
        gCurrentWorld = savedWorld;
        std::copy(std::begin(savedPlayers), std::end(savedPlayers), PlayerSlots);
    }
    // Starts pushing wall 1 (high x) from 0.4 in front of it.
    void PushWallOne()
    {
        // One radius (0.4) from the wall, inside the 1.1 radii (0.44) at which a push ends.
        c->position[0] = walls[1].position[0] - 0.4f;
        BuilderPushWall_Start(c.get(), 0x4000);
        ASSERT_EQ(c->typeBlock.action.id, gFixedActions.builderPushWall);
        pad.stickMagnitude = 1.0f;
    }

    GameActionsInUse actions;
    BuilderWallPiece walls[3];
    BuildAreaRecord area;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    WorldInfo world;
    BuilderWallSet savedSet;
    float savedFrame = 0.0f;
    BuilderEditor* savedEditor = nullptr;
    WorldInfo* savedWorld = nullptr;
    CharacterInstance* savedPlayers[kMaxPlayers] = {};
};

TEST_F(BuilderWallsTest, OnlyAStickCloseToThePushYawMovesTheWall)
{
    struct Case {
        uint16_t offset;
        // Yaw has 65536 units to a turn, so 12742 is just under 70 degrees and 12743 is the first
        // offset that no longer moves the wall. 20024, near 110 degrees, is still in the sideways
        // band where the wall stands still.
        float moved;
    } cases[] = {{12742, 0.8f / 60.0f}, {12743, 0.0f}, {20024, 0.0f}, {0, 0.8f / 60.0f}};
    for (const Case& k : cases) {
        walls[1].position[0] = 3.0f;
        Character_SetAction(&c->typeBlock.action, -1);
        PushWallOne();
        c->controlYaw = static_cast<uint16_t>(0x4000 + k.offset);
        BuilderPushWall_Step(c.get());
        EXPECT_NEAR(walls[1].position[0] - 3.0f, k.moved, 1e-5f) << k.offset;
    }
    // The loop resets the wall but not the area record. The last case, offset 0, moves the wall,
    // so the record ends one step beyond 3.
    EXPECT_FLOAT_EQ(area.highX, 3.0f + 0.8f / 60.0f);
    EXPECT_TRUE(area.flags & 0x10000u);
}

TEST_F(BuilderWallsTest, WallOneNeverComesCloserThanTheGapToWallZero)
{
    // Only 0.005 is left before the limit while a step covers about 0.0133, so the first pull
    // would overshoot and has to be cut short at the gap.
    walls[1].position[0] = -3.0f + kBuilderWallGap + 0.005f;
    PushWallOne();
    c->controlYaw = 0xC000; // pulling
    for (int i = 0; i < 60; ++i) {
        // Puts the player back at one radius before each step, so that distance cannot end the
        // pull.
        c->position[0] = walls[1].position[0] - 0.4f;
        BuilderPushWall_Step(c.get());
    }
    EXPECT_FLOAT_EQ(walls[1].position[0], -3.0f + kBuilderWallGap);
    EXPECT_NEAR(kBuilderWallGap, 2.4384f, 1e-5f);
}

TEST_F(BuilderWallsTest, ThePushEndsAwayFromTheWallOrAfterAnIdleTime)
{
    PushWallOne();
    // 0.6 is beyond 1.1 * 0.4 = 0.44, so a single step ends the push even with the stick held.
    c->position[0] = walls[1].position[0] - 0.6f; // more than 1.1 radii off
    BuilderPushWall_Step(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);

    PushWallOne();
    // Must follow PushWallOne, which sets the stick to full. The limit of 100 frames below keeps
    // the loop finite if the push does not end.
    pad.stickMagnitude = 0.0f;
    int frames = 0;
    while (c->typeBlock.action.id == gFixedActions.builderPushWall && frames < 100) {
        BuilderPushWall_Step(c.get());
        ++frames;
    }
    EXPECT_NEAR(frames, 36, 1); // 0.6 s
}

TEST_F(BuilderWallsTest, SegmentsShowInsideTheAreaAndNullEntriesAreSkipped)
{
    // Only 10 of the 18 entries in each row are filled; the other 8 stay null and must be skipped.
    // Pieces start visible, so a hidden one was changed by the update.
    BuilderWallPiece segments[4][10];
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 10; ++i)
            gBuilderWalls.rows[r][i] = &segments[r][i];
    walls[0].position[0] = 0.0f;   // a in cell 159: f0 = floor((159 - 32) / 16) = 7
    walls[1].position[0] = 1.5f;   // b in cell 180: f1 = floor((180 - 32) / 16) = 9
    walls[2].position[2] = -11.0f; // cell 15: n = 0
    BuilderWalls_UpdateSegments(&gBuilderWalls);
    // Row 2 shows the segments strictly between f0 = 7 and f1 = 9, which leaves 8 alone. With n =
    // 0, the side rows show nothing.
    EXPECT_FALSE(segments[2][7].visible); // the wall sits in that segment
    EXPECT_TRUE(segments[2][8].visible);
    EXPECT_FALSE(segments[2][9].visible);
    EXPECT_FALSE(segments[0][0].visible);
}

// Only a roaming player starts a push, and only while no other player pushes.
TEST_F(BuilderWallsTest, APushStartsOnlyForARoamingPlayerWhileNoOtherPushes)
{
    builder->playerState[0] = 2;
    BuilderPushWall_Start(c.get(), 0x4000);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "a player in a builder menu";
    builder->playerState[0] = kBuilderRoaming;
    CharacterInstance other;
    other.stateFlags = kCharPlayerControlled;
    other.playerIndex = 1;
    Character_SetAction(&other.typeBlock.action, gFixedActions.builderPushWall);
    PlayerSlots[1] = &other;
    BuilderPushWall_Start(c.get(), 0x4000);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "the other player pushes";
    // Lifts the block and drops the pointer to a local that dies before TearDown runs. The push
    // below then succeeds, so the two refusals came from the states set above.
    PlayerSlots[1] = nullptr;
    PushWallOne();
}

// A wall moved over the builder's terrain moves the terrain's playable
// bounds with it and marks the builder changed.
TEST_F(BuilderWallsTest, AMovedWallMovesTheTerrainsActiveBoundsAndMarksTheBuilderChanged)
{
    // On the heap because the terrain holds 74 * 74 * 4 vertices by value.
    auto terrain = std::make_unique<BuilderTerrain>();
    const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
    BuilderTerrain_Init(terrain.get(), nullptr, kTerrainDefaultGrid, 4, origin);
    world.builderTerrain = terrain.get();
    const float from[3] = {3.0f, 0.0f, 0.0f}, to[3] = {3.5f, 0.0f, 0.0f};
    BuilderWall_Move(&gBuilderWalls, from, to, 1, 0);
    int32_t i = -1, j = -1;
    BuilderTerrain_WorldToCell(terrain.get(), to, &i, &j);
    ASSERT_GE(i, 0);
    EXPECT_EQ(terrain->activeRange[1], i) << "the high x bound is the wall's cell";
    EXPECT_EQ(builder->changed, 1);
    EXPECT_FLOAT_EQ(walls[1].position[0], 3.5f);
    EXPECT_FLOAT_EQ(area.centreZ, (BuilderTerrain_GetMinZ(terrain.get()) + area.farZ) / 2.0f);
    // z 40 is off the grid, and the range's first column (index 2) then becomes 0.
    const float far[3] = {0.0f, 0.0f, 40.0f};
    BuilderWall_Move(&gBuilderWalls, walls[2].position, far, 2, 0);
    EXPECT_EQ(terrain->activeRange[2], 0) << "outside the terrain";
    // Detached before the release, so the world does not keep a pointer to a released terrain.
    world.builderTerrain = nullptr;
    BuilderTerrain_Release(terrain.get());
}

TEST_F(BuilderWallsTest, WallsAreChosenByTheYawWithinADegree)
{
    // A degree is about 182.04 units: 182 is already refused and 181 accepted. An accepted start
    // stores the wall's index in mode and snaps the facing to the exact wall yaw.
    BuilderPushWall_Start(c.get(), 0x4000 + 182);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    BuilderPushWall_Start(c.get(), 0xC000 + 181);
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.builderPushWall);
    EXPECT_EQ(c->typeBlock.action.mode, 0);
    EXPECT_EQ(c->facingYaw, 0xC000);
}

} // namespace
