/*
 * Drives the builder's terrain tool one frame at a time and checks what it leaves in the terrain,
 * the player and the editor. The fixture puts one player with its own pad in slot 0 and replaces
 * the globals the tool reads, then puts the slots, masks and frame time back. A test sets a button
 * word, runs the tool's update and reads cell heights, cursor, flatten level or counters. The
 * pad's repeat reader keeps state between calls, so a release has to be read before the same
 * button counts as a new press. Lifting, clipping, drawing and wall alignment are tested by
 * calling their functions directly.
 */
#include "game/builder/terrain/BuilderTerrainTestSupport_test.h"

#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/chartypes/CharList.h"

#include <algorithm>
#include <cstring>

using terraintest::BuilderTerrainTest;

namespace {

// The pad buttons the builder reads: raise, lower and flatten.
constexpr uint32_t kRaise = 0x2, kLower = 0x4, kFlatten = 0x8;

// The first player on the terrain: a character whose definition gives the
// builder's Terrain class, in the first player slot, on a pad of its own.
class BuilderTerrainToolTest : public BuilderTerrainTest {
protected:
    // Each global is saved before it is overwritten, and StandOn comes after the player is made
    // because it writes into the player's position.
    void SetUp() override
    {
        BuilderTerrainTest::SetUp();
        builder = std::make_unique<BuilderEditor>();
        theBuilderEditor = builder.get();
        savedMasks_ = gBuilderClassMasks;
        gBuilderClassMasks.terrain = 0x2;
        std::memcpy(savedButtons_, gBuilderButtonMasks, sizeof savedButtons_);
        // The order matters: entries 1 to 3 are raise, lower and flatten.
        const uint32_t buttons[4] = {0x1, kRaise, kLower, kFlatten};
        std::memcpy(gBuilderButtonMasks, buttons, sizeof buttons);
        // The player has the ability because its definition carries the same bit as the Terrain
        // mask; a test takes the ability away by clearing this field.
        params.builderAbilities = gBuilderClassMasks.terrain;
        entry.params = &params;
        player = std::make_unique<CharacterInstance>();
        player->playerIndex = 0;
        player->entry = &entry;
        player->typeBlock.control = &pad;
        std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, savedSlots_);
        // Lifting and the wall check go through the slots, so leftover players must not be in
        // them.
        std::fill(PlayerSlots, PlayerSlots + kMaxPlayers, nullptr);
        PlayerSlots[0] = player.get();
        StandOn(20, 30);
        savedFrameTime_ = Game_FrameTime;
        // At 1/60 s a frame, the 0.3 s before a held button repeats lasts about 18 frames.
        Game_FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        // The release has to be read while slot 0 still holds this player and its pad; otherwise a
        // button held at the end of one test would still count as held in the next.
        pad.words[1] = 0;
        BuilderTerrain_PadRepeatWord(0); // the repeat reader lets go of the buttons
        Game_FrameTime = savedFrameTime_;
        std::copy(savedSlots_, savedSlots_ + kMaxPlayers, PlayerSlots);
        std::memcpy(gBuilderButtonMasks, savedButtons_, sizeof savedButtons_);
        gBuilderClassMasks = savedMasks_;
        // The editor is destroyed with the fixture, so the global must not keep pointing at it.
        theBuilderEditor = nullptr;
        BuilderTerrainTest::TearDown();
    }
    void StandOn(int32_t i, int32_t j) { Centre(i, j, player->position); }
    // One frame with the buttons down (held from the frame before, if they were).
    void Frame(uint32_t buttons)
    {
        // The word is left set afterwards, so two calls with the same buttons are a press followed
        // by a hold.
        pad.words[1] = buttons;
        BuilderTerrain_UpdatePlayerTool(terrain.get(), player.get());
    }
    // Frames of fresh presses: the buttons are let go between them.
    void Press(uint32_t buttons, int frames = 1)
    {
        for (int n = 0; n < frames; ++n) {
            Frame(buttons);
            // The release goes to the repeat reader alone, not through the tool's update. The
            // flatten level and the pulse therefore stay as the press left them and can be checked
            // after Press returns.
            pad.words[1] = 0;
            BuilderTerrain_PadRepeatWord(0);
        }
    }

    std::unique_ptr<BuilderEditor> builder;
    std::unique_ptr<CharacterInstance> player;
    GamePadState pad{};
    CharacterParams params;
    CharListEntry entry;

private:
    // Copies of the globals, taken in SetUp and written back in TearDown.
    float savedFrameTime_ = 0.0f;
    BuilderClassMasks savedMasks_;
    uint32_t savedButtons_[4] = {};
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

// The action table with the push-wall action, in place of the game's.
struct PushWallActions {
    PushWallActions()
    {
        rows[0].name = "Walk";
        // The row number is the action id: a character with action id 1 is pushing a wall.
        rows[1].name = "BuilderPushWall";
        gActionTypes = rows;
        gActionTypeCount = 2;
    }
    // The table points into this object, so the old one must be back before the rows are gone.
    ~PushWallActions()
    {
        gActionTypes = savedTypes;
        gActionTypeCount = savedCount;
    }
    ActionType rows[2] = {};
    // Member initialisers run before the constructor's body, so these two still see the old table
    // although the body replaces it.
    ActionType* savedTypes = gActionTypes;
    int32_t savedCount = gActionTypeCount;
};

} // namespace

TEST_F(BuilderTerrainToolTest, ARadiusTwoRaiseLiftsTheThreeByThreeCellsByOne)
{
    terrain->brushRadius[0] = 2;
    terrain->brushStepped[0] = 1;
    Press(kRaise);
    EXPECT_EQ(terrain->cursorI[0], 20);
    EXPECT_EQ(terrain->cursorJ[0], 30);
    // The window is one cell wider than the brush on each side, so a brush reaching too far fails
    // as well: radius 2 covers 19 to 21, and 18 and 22 must stay 0.
    for (int i = 18; i <= 22; ++i)
        for (int j = 28; j <= 32; ++j) {
            const int want = (i >= 19 && i <= 21 && j >= 29 && j <= 31) ? 1 : 0;
            ASSERT_EQ(T(i, j)[3], want) << i << "," << j;
        }
    EXPECT_EQ(terrain->editedThisFrame[0], 1);
    // An edit sets this to 20, and it counts down by one for each update without an edit.
    EXPECT_EQ(terrain->recentEdit[0], 20);
    EXPECT_EQ(builder->layoutDirty, 1);
    EXPECT_EQ(builder->terrainToolBits & 1, 1);
    // Never above 60, nor more than one over the cursor cell's highest corner.
    BuilderTerrain_SetArea(terrain.get(), 19, 29, 3, 3, 60, 0, 0);
    // The cursor cell's highest corner is 59, so the first press may reach 60. The next two would
    // give 61 and 62 but are stopped by the ceiling, and the neighbours already at 60 do not move.
    BuilderTerrain_SetArea(terrain.get(), 20, 30, 1, 1, 59, 0, 0);
    Press(kRaise, 3);
    EXPECT_EQ(T(20, 30)[0], 60);
    EXPECT_EQ(T(19, 29)[0], 60);
}

TEST_F(BuilderTerrainToolTest, LoweringAndTheCursorOfACharacterWithoutTheAbility)
{
    terrain->brushRadius[0] = 1;
    Press(kLower);
    EXPECT_EQ(T(20, 30)[0], -1);
    // The character reaches params through its entry pointer, so the change counts from the next
    // update.
    params.builderAbilities = 0; // a definition without the Terrain class
    Press(kLower);
    // Without the ability the cursor goes to -1, -1, and the height stays at the -1 of the first
    // press, so the second edited nothing.
    EXPECT_EQ(terrain->cursorI[0], -1);
    EXPECT_EQ(terrain->cursorJ[0], -1);
    EXPECT_EQ(T(20, 30)[0], -1);
}

TEST_F(BuilderTerrainToolTest, OnABasePlateTheWholePlateCellIsSetAtOnce)
{
    BuilderTerrain_SetArea(terrain.get(), 20, 30, 1, 1, 4, 0, 0);
    std::fill(std::begin(builder->plateRows), std::end(builder->plateRows), uint16_t(0xFFFF)); // plates everywhere
    Press(kRaise);
    ASSERT_EQ(terrain->onPlate[0], 1);
    int32_t ci = 0, cj = 0;
    ASSERT_EQ(BuilderTerrain_WorldToCell(terrain.get(), terrain->plateCentre[0], &ci, &cj), 1);
    // The new level is the plate's centre cell plus one, set on the whole plate. If the centre is
    // cell 20, 30 that gives 4 + 1 = 5; elsewhere the ground is 0 and gives 1, and cell 20, 30
    // drops from 4 to 1 with the rest.
    const int8_t level = int8_t(ci == 20 && cj == 30 ? 5 : 1);
    int raised = 0;
    for (int i = 0; i < 74; ++i)
        for (int j = 0; j < 74; ++j)
            raised += T(i, j)[0] == level;
    // A plate is 8 by 8 cells. Untouched ground is 0 and the level is 1 or 5, so nothing outside
    // the plate adds to the count.
    EXPECT_EQ(raised, 64);
    EXPECT_EQ(T(ci, cj)[0], level);
    // The plate runs from four cells below its centre to three above, so centre - 4 is inside and
    // centre + 4 is the first cell outside.
    EXPECT_EQ(T(ci - 4, cj - 4)[0], level);
    EXPECT_NE(T(ci + 4, cj + 4)[0], level);
    int32_t rect[4];
    BuilderTerrain_BrushRect(terrain.get(), 0, rect);
    EXPECT_EQ(rect[1] - rect[0], 8);
    EXPECT_EQ(rect[3] - rect[2], 8);
}

TEST_F(BuilderTerrainToolTest, FlattenKeepsItsLevelUntilTheButtonIsLetGo)
{
    terrain->brushRadius[0] = 1;
    // The corners add up to 17, and 17 / 4 = 4.25 is kept as the whole level 4.
    Cell(20, 30, 4, 4, 4, 5); // mean 4
    Frame(kFlatten);
    EXPECT_EQ(terrain->flattenLevel, 4);
    // One frame of holding is far short of 0.3 s, so no repeat comes and nothing is edited.
    Frame(kFlatten); // still held between repeats
    EXPECT_EQ(terrain->editedThisFrame[0], 0);
    EXPECT_EQ(terrain->flattenLevel, 4);
    StandOn(21, 30);
    // At 9 the new cell differs from the kept level, so a level sampled again here would show as 9
    // instead of 4.
    Cell(21, 30, 9, 9, 9, 9);
    // Held on, the repeat comes and flattens the new cell to the kept level.
    for (int frame = 0; frame < 60 && T(21, 30)[0] != 4; ++frame)
        Frame(kFlatten);
    EXPECT_EQ(T(21, 30)[0], 4);
    EXPECT_EQ(T(21, 30)[3], 4);
    EXPECT_EQ(terrain->flattenLevel, 4);
    // This release goes through the tool's update, which is what drops the kept level.
    Frame(0);
    EXPECT_EQ(terrain->flattenLevel, kTerrainNoFlatten);
    Cell(21, 30, 9, 9, 9, 9);
    Press(kFlatten);
    EXPECT_EQ(terrain->flattenLevel, 9);
}

TEST_F(BuilderTerrainToolTest, ThePulseRisesWhileEditingAndFallsAfter)
{
    Press(kRaise, 12);
    // Twelve edits leave the pulse at 10, its upper limit, and ten idle frames bring it back to 0.
    EXPECT_EQ(terrain->pulse[0], 10);
    for (int n = 0; n < 10; ++n)
        Press(0);
    EXPECT_EQ(terrain->pulse[0], 0);
    // The last edit set 20, and ten idle updates took away one each.
    EXPECT_EQ(terrain->recentEdit[0], 10);
}

TEST_F(BuilderTerrainToolTest, RisingGroundLiftsTheCharacterAndRebuildsLiftThePlayers)
{
    BuilderTerrain_SetArea(terrain.get(), 20, 30, 1, 1, 5, 0, 0);
    // The target is set apart from the current height of 5 to tell the two lifts apart: the tool's
    // update uses the current height, LiftPlayers the target.
    terrain->target[20][30][3] = 8;
    player->playerIndex = -1; // the lift comes before the player test
    BuilderTerrain_UpdatePlayerTool(terrain.get(), player.get());
    EXPECT_FLOAT_EQ(player->position[1], 5 * 0.03048f);
    CharacterInstance* kept[kMaxPlayers];
    std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, kept);
    std::fill(PlayerSlots, PlayerSlots + kMaxPlayers, nullptr);
    PlayerSlots[0] = player.get();
    // The character is found through its slot, as its playerIndex is still -1.
    BuilderTerrain_LiftPlayers(terrain.get());
    std::copy(kept, kept + kMaxPlayers, PlayerSlots);
    EXPECT_FLOAT_EQ(player->position[1], 8 * 0.03048f);
}

TEST_F(BuilderTerrainToolTest, BrushRectanglesAreClippedToTheActiveRange)
{
    terrain->cursorI[0] = 20;
    terrain->cursorJ[0] = 30;
    int32_t rect[4];
    BuilderTerrain_BrushRect(terrain.get(), 0, rect);
    // The rectangle is first and end of i, then first and end of j, with the ends outside. Five
    // cells around 20 are 18 to 22, giving 18 and 23.
    EXPECT_EQ(rect[0], 18);
    EXPECT_EQ(rect[1], 23);
    EXPECT_EQ(rect[2], 28);
    EXPECT_EQ(rect[3], 33);
    // Around 0 the brush would start at -2 and is cut to 0, while its end stays at 3. The third
    // range value is the lowest j, which moves the start from 28 to 29.
    terrain->cursorI[0] = 0;
    terrain->activeRange[2] = 29;
    BuilderTerrain_BrushRect(terrain.get(), 0, rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 3);
    EXPECT_EQ(rect[2], 29);
}

TEST_F(BuilderTerrainToolTest, NothingIsDrawnWithoutBothMaterials)
{
    // A draw culls every row first: rows left as they were were never looked at.
    uint32_t kept[3];
    std::memcpy(kept, gTerrainVisibleRows, sizeof kept);
    // Marks that a row cull would be expected to overwrite, so finding them intact shows that the
    // draw returned early.
    const uint32_t marks[3] = {0xA5A5A5A5u, 0x5A5A5A5Au, 0xA5A5A5A5u};
    std::memcpy(gTerrainVisibleRows, marks, sizeof marks);
    RYMTL grass{};
    terrain->grassMaterial = &grass;
    BuilderTerrain_Draw(terrain.get());
    EXPECT_EQ(std::memcmp(gTerrainVisibleRows, marks, sizeof marks), 0);
    terrain->grassMaterial = nullptr;
    terrain->rockMaterial = &grass;
    BuilderTerrain_Draw(terrain.get());
    EXPECT_EQ(std::memcmp(gTerrainVisibleRows, marks, sizeof marks), 0);
    // The material is a local, so the terrain must not keep its address past this test.
    terrain->rockMaterial = nullptr;
    std::memcpy(gTerrainVisibleRows, kept, sizeof kept);
}

TEST_F(BuilderTerrainToolTest, WallsGlideOntoTheCellLines)
{
    const float cs = terrain->cellSize, ox = terrain->origin[0];
    struct Case {
        int32_t wall;
        float fi;
        float target;
    } cases[] = {{0, 24.3f, ox + 24 * cs - 0.001f}, {0, 24.97f, ox + 25 * cs - 0.001f},
                 {1, 48.03f, ox + 48 * cs + 0.001f}, {1, 48.5f, ox + 49 * cs + 0.001f},
                 {0, -3.0f, ox - 0.001f}};
    PushWallActions actions;
    for (const Case& k : cases) {
        terraintest::LevelWalls level;
        float* at = level.walls[k.wall].position;
        at[0] = ox + k.fi * cs;
        at[1] = 0.5f;
        at[2] = 0.0f;
        player->typeBlock.action.id = 1; // a player pushes: nothing moves
        BuilderTerrain_AlignWalls(terrain.get(), nullptr);
        EXPECT_FLOAT_EQ(at[0], ox + k.fi * cs);
        player->typeBlock.action.id = 0;
        int frames = 0;
        // Each call moves the wall part of the way and wallsMoved drops to 0 once it rests; the
        // limit of 1000 keeps a wall that does not settle from hanging the test.
        for (; frames < 1000; ++frames) {
            BuilderTerrain_AlignWalls(terrain.get(), nullptr);
            if (!terrain->wallsMoved)
                break;
        }
        EXPECT_LT(frames, 1000);
        EXPECT_NEAR(at[0], k.target, 1e-5f) << k.wall << " " << k.fi;
        EXPECT_EQ(at[1], 0.5f);
        // Exact equality, because the segments must follow the wall's position without any drift.
        EXPECT_EQ(level.segments[k.wall][0].position[0], at[0]) << "the wall's segments go with it";
    }
}

TEST_F(BuilderTerrainToolTest, TheSecondSlotIsLiftedAndAWandlessTipIsThePosition)
{
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    // An empty first slot must not end the walk over the players.
    PlayerSlots[0] = nullptr;
    PlayerSlots[1] = player.get();
    player->playerIndex = 1;
    BuilderTerrain_SetArea(terrain.get(), 20, 30, 1, 1, 7, 0, 0);
    BuilderTerrain_LiftPlayers(terrain.get());
    EXPECT_FLOAT_EQ(player->position[1], 7 * 0.03048f);
    BuilderTerrain_UpdatePlayerTool(terrain.get(), player.get());
    // The tip is stored under the player's index, here 1.
    EXPECT_FLOAT_EQ(terrain->wandTip[1][0], player->position[0]); // no wand locator: the position
    EXPECT_FLOAT_EQ(terrain->wandTip[1][1], player->position[1]);
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

TEST_F(BuilderTerrainToolTest, APlayerPushingAWallHoldsTheAlignment)
{
    ActionType* savedTypes = gActionTypes;
    const int32_t savedCount = gActionTypeCount;
    CharacterInstance* saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    ActionType rows[2] = {};
    rows[0].name = "Walk";
    rows[1].name = "BuilderPushWall";
    gActionTypes = rows;
    // With a count of 1 the push-wall row lies outside the table, so its name cannot be found.
    gActionTypeCount = 1;
    PlayerSlots[0] = player.get();
    PlayerSlots[1] = nullptr;
    terraintest::LevelWalls level;
    // The wall starts 0.3 of a cell off a line, so an alignment that is not held back has
    // something to move.
    const float start = terrain->origin[0] + 24.3f * terrain->cellSize;
    const float* at = level.walls[0].position;
    level.walls[0].position[0] = start;
    BuilderTerrain_AlignWalls(terrain.get(), nullptr); // no push-wall action: nothing
    EXPECT_EQ(at[0], start);
    EXPECT_EQ(terrain->wallsMoved, 0);
    gActionTypeCount = 2;
    player->typeBlock.action.id = 1;
    BuilderTerrain_AlignWalls(terrain.get(), nullptr);
    EXPECT_EQ(at[0], start);
    EXPECT_EQ(terrain->wallsMoved, 0);
    player->typeBlock.action.id = 0;
    BuilderTerrain_AlignWalls(terrain.get(), nullptr);
    EXPECT_NE(at[0], start);
    EXPECT_EQ(terrain->wallsMoved, 1);
    gActionTypes = savedTypes;
    gActionTypeCount = savedCount;
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

namespace {

// The terrain's pad word on the game's pads: raise, lower and flatten report
// on the press, again from 0.3 s of holding and then every 0.05 s; 0x2000 and
// 0x4000 show raise and lower held.
TEST_F(BuilderTerrainToolTest, ThePadWordRepeatsHeldButtons)
{
    uint32_t keptMasks[4];
    std::memcpy(keptMasks, gBuilderButtonMasks, sizeof keptMasks);
    const uint32_t masks[4] = {0x1, 0x2, 0x4, 0x8};
    std::memcpy(gBuilderButtonMasks, masks, sizeof masks);
    CharacterInstance* const keptSlot = PlayerSlots[0];
    // This pad hides the fixture's, so Frame and Press would not reach the player here; the test
    // writes the word itself.
    GamePadState pad{};
    player->typeBlock.control = &pad;
    PlayerSlots[0] = player.get();
    // 1/32 s is exact in binary, so the frame times add up without rounding: 8 frames are exactly
    // 0.25 s.
    Game_FrameTime = 1.0f / 32.0f;
    auto word = [&] { return BuilderTerrain_PadRepeatWord(0); };

    EXPECT_EQ(word(), 0u);
    pad.words[1] = 0x2; // raise held
    // A press is reported eight bits above the button, 0x2 as 0x200, next to the held bit 0x2000.
    EXPECT_EQ(word(), 0x200u | 0x2000u) << "the press";
    int32_t early = 0;
    for (int32_t frame = 0; frame < 8; ++frame) // a quarter second
        early += (word() & 0x200u) ? 1 : 0;
    EXPECT_EQ(early, 0);
    int32_t repeats = 0;
    for (int32_t frame = 0; frame < 24; ++frame) // to one second
        repeats += (word() & 0x200u) ? 1 : 0;
    // The 32 frames since the press reach 1 s. From 0.3 s that leaves 0.7 s, or 14 steps of 0.05 s
    // and the first repeat, 15 in all; frame steps may shift it by one.
    EXPECT_NEAR(repeats, 15, 1) << "from 0.3 s, every 0.05 s";
    pad.words[1] = 0x2 | 0x4; // lower joins: both held shows 0x6000
    // Lower reports its press at once as 0x400. Raise's own 0x200 is masked out because its repeat
    // may or may not fall on this frame.
    EXPECT_EQ(word() & 0x6400u, 0x6400u);
    pad.words[1] = 0x8;
    // The whole word is compared: flatten has no held bit, and the held bits of the other two must
    // be gone.
    EXPECT_EQ(word(), 0x800u) << "flatten pressed, raise and lower let go";
    pad.words[1] = 0x2;
    EXPECT_EQ(word() & 0x200u, 0x200u) << "a new press reports at once";

    pad.words[1] = 0;
    word();
    // The pad is a local, so the player lets go of it before the test ends.
    player->typeBlock.control = nullptr;
    PlayerSlots[0] = keptSlot;
    std::memcpy(gBuilderButtonMasks, keptMasks, sizeof keptMasks);
}

} // namespace
