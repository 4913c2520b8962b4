/*
 * Two fixtures install small level, best-time and area tables in the game's globals, then check
 * the results of finishing, offering and leaving a level. The finishing tests drive
 * Challenge_EndUpdate with chosen times instead of calling the marking functions, so they cover
 * the end screen's timing as well. In both fixtures the world plays level 1 in an area whose only
 * entry is level 2, which makes a progress mark (record 1) easy to tell from a selection (level
 * 2). Globals are shared by the whole test program, so each fixture resets or restores the ones it
 * replaces.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelExit.h"
#include "game/levels/LevelExitTables_test.h"
#include "game/app/ChallengeEnd.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/transitions/FrameFx.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The end screen, the hub map's offer and the leaving steps over a real level
// table, best-time table, area records and the world being left.
class LevelExitTest : public ::testing::Test {
protected:
    // The old world and cutscene state are saved before the assertion, because TearDown runs even
    // when SetUp fails and would otherwise restore values that were never saved.
    void SetUp() override
    {
        savedCutscenes_ = gCutscenes;
        savedWorld_ = gCurrentWorld;
        ASSERT_TRUE(saveData_.allocated());
        tables_.Install();
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
        gCutscenes = CutsceneState{};
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gCutscenes = savedCutscenes_;
        tables_.Uninstall();
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    CutsceneState savedCutscenes_;
    WorldInfo* savedWorld_ = nullptr;
    ScopedSaveData saveData_;
    game_test::ExitLevelTables tables_;
};

TEST_F(LevelExitTest, TheEndScreenPlaysItsSoundOnceThenMarksAndSelects)
{
    game::test::GameSounds sounds({64});
    ASSERT_TRUE(sounds.ok());
    // Neither time may start the sound: 1.5 itself still counts as too early.
    for (float t : {0.5f, 1.5f})
        Challenge_EndUpdate(&t);
    EXPECT_TRUE(sounds.Playing().empty());
    // Three updates past the start time must leave a single sound 64 playing. The last one, 4.9,
    // also shows that nothing is marked or selected before 5 seconds.
    for (float t : {1.6f, 2.0f, 4.9f})
        Challenge_EndUpdate(&t);
    EXPECT_EQ(sounds.Playing(), (std::vector<int32_t>{64}));
    EXPECT_EQ(gPlayState.challengeEndSound, 1);
    EXPECT_EQ(gLevelExit.endWord, 0);
    EXPECT_EQ(tables_.times[1].flags, 0u);

    // Level 1 is being played, so its record gets the mark. The selection is -1, which has no
    // record, so the area's first entry, level 2, is chosen.
    float t = 5.0f;
    Challenge_EndUpdate(&t);
    EXPECT_EQ(gLevelExit.endWord, 1);
    EXPECT_EQ(tables_.times[1].flags, 1u << 24) << "story play's mark";
    EXPECT_EQ(gCurrentLevelIndex, 2) << "nothing was selected: the area's first level";

    // Outside story play: the other mark; a plain selected level stays, a special one in free play does not.
    tables_.times[1] = LevelBestTime{};
    // Level 0 has no flags yet, so it survives as the selection. The challenge mode takes the game
    // out of plain play, which moves the mark from bit 24 to bit 25.
    gCurrentLevelIndex = 0;
    gPlayState.challengeMode = 2;
    Challenge_EndUpdate(&t);
    EXPECT_EQ(tables_.times[1].flags, 1u << 25);
    EXPECT_EQ(gCurrentLevelIndex, 0);
    // 0x40 lies inside the 0xE0 mask, and with free play on, the same selection now gives way to
    // level 2.
    tables_.levels[0].flags = 0x40;
    gPlayState.freePlay = 1;
    Challenge_EndUpdate(&t);
    EXPECT_EQ(gCurrentLevelIndex, 2);
    // A null time has no expectation after it; the call only has to return.
    Challenge_EndUpdate(nullptr);
}

TEST_F(LevelExitTest, TheHubMapOffersTheAreaLevelOnlyWhenPlayAllowsIt)
{
    LevelRecord stored;
    // The stored level must come back although no status is set and the area is not opened.
    gLevelExit.playKind = 2;
    gLevelExit.storedLevel = &stored;
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), &stored);
    gLevelExit.playKind = 0;

    // With a status present, the area's opened state is the only condition still holding the offer
    // back.
    gLevelExit.statusCount = 1;
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), nullptr); // the area is not opened
    AreaSave_SetOpened(1, 1);
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), &tables_.levels[2]);
    CutsceneDef requested;
    gCutscenes.requested = &requested; // a cutscene on its way
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), nullptr);
    gCutscenes.requested = nullptr;
    // The hub flag is one of those that bar the ordinary offer, even for an opened area.
    tables_.areas[1].flags = kAreaHub;
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), nullptr);
    gPlayState.freePlay = 1; // free play offers regardless
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), &tables_.levels[2]);
    // Free play still permits the offer here, so the null result comes from the missing status
    // alone. Setting just the second status flag brings the offer back.
    gLevelExit.statusCount = 0;
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), nullptr);
    gLevelExit.statusFlags[1] = 1;
    EXPECT_EQ(HubMap_GetLevelChoice(&tables_.world), &tables_.levels[2]);
    // Without a world there is no area to take a level from, even though free play and a status
    // are both set.
    EXPECT_EQ(HubMap_GetLevelChoice(nullptr), nullptr);
}

TEST_F(LevelExitTest, LeavingCleansUpOnlyALoadedLevel)
{
    // This pointer is a recognisable non-null value to compare with; no door objects are built
    // behind it.
    PortalDoor* const doors = reinterpret_cast<PortalDoor*>(&tables_.world);
    tables_.world.portalDoors = doors;
    tables_.world.portalDoorCount = 2;
    gLetterboxAmount = 0.5f;
    // The argument is 1 but the result is 0, because an unloaded level returns before any clean-up
    // step. The doors and the letterbox amount prove that nothing ran.
    EXPECT_EQ(Level_LeaveCleanup(1), 0);
    EXPECT_EQ(tables_.world.portalDoors, doors) << "nothing to leave";
    EXPECT_EQ(gLetterboxAmount, 0.5f);

    // Slots 0 and 3 are filled and the others left null, so the loop has to pass over gaps. The
    // test keeps ownership of the array and deletes it at the end, so the clean-up may release
    // what the scenes hold but not the scene objects themselves.
    auto* scenes = new RyGScene[2];
    gLevelExit.loaded = 1;
    gLevelExit.scenes[0] = &scenes[0];
    gLevelExit.scenes[3] = &scenes[1];
    EXPECT_EQ(Level_LeaveCleanup(1), 1);
    EXPECT_EQ(tables_.world.portalDoors, nullptr);
    EXPECT_EQ(tables_.world.portalDoorCount, 0);
    EXPECT_EQ(gLetterboxAmount, 0.0f) << "the screen drawing is reset";
    for (void* s : gLevelExit.scenes)
        EXPECT_EQ(s, nullptr);
    delete[] scenes;
}

} // namespace

namespace {

// The exit's own services over a real level table, best-time table and area record.
class LevelExitRecordsTest : public ::testing::Test {
protected:
    // The best-time table has 16 entries for three levels, so its count and the level count
    // differ. The previous world is saved before being replaced, so that TearDown can put it back.
    void SetUp() override
    {
        for (int32_t i = 0; i < 3; ++i)
            levels_[i].index = i;
        gLevels = levels_;
        gLevelCount = 3;
        gLevelBestTimes = times_;
        gLevelBestTimeCount = 16;
        area_.levels[0] = 2;
        area_.levelCount = 1;
        world_.area = &area_;
        world_.level = &levels_[1];
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = &world_;
        gCurrentLevelIndex = -1;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gLevels = nullptr;
        gLevelCount = 0;
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        gCurrentLevelIndex = -1;
        gPlayState = PlayState{};
        gLevelExit = LevelExitState{};
    }
    LevelRecord levels_[3];
    LevelBestTime times_[16];
    AreaRecord area_;
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(LevelExitRecordsTest, TheEndMarksTheLevelsRecordAndSelectsTheAreasFirstLevel)
{
    // In the 0x20 row, free play is on and 0x20 & 0xE0 is not zero, so level 0 is dropped for
    // level 2. In the last row, 7 is past the three-level table, so no record is found and level 2
    // is chosen even in story play.
    struct Case {
        int32_t freePlay;
        int32_t selectedBefore;
        uint32_t selectedFlags;
        uint32_t mark;
        int32_t selectedAfter;
    } cases[] = {
        {0, -1, 0, 1u << 24, 2},  // story play, nothing selected: the area's level
        {1, -1, 0, 1u << 25, 2},  // free play marks the other bit
        {0, 0, 0, 1u << 24, 0},   // a selected level stays
        {1, 0, 0x20, 1u << 25, 2}, // free play leaves an intro for the area's level
        {1, 0, 0, 1u << 25, 0},
        {0, 7, 0, 1u << 24, 2},   // a handle past the table chooses again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free " << c.freePlay << " selected " << c.selectedBefore);
        // Marks are added with a bitwise OR, so without this reset a bit from the previous case
        // would still be set and the exact comparison would fail.
        times_[1] = LevelBestTime{};
        levels_[0].flags = c.selectedFlags;
        gPlayState.freePlay = c.freePlay;
        gCurrentLevelIndex = c.selectedBefore;
        float t = 5.0f;
        Challenge_EndUpdate(&t);
        EXPECT_EQ(times_[1].flags, c.mark);
        EXPECT_EQ(gCurrentLevelIndex, c.selectedAfter);
    }
}

TEST_F(LevelExitRecordsTest, TheAreaLevelLooksUpOnlyTheAreasOwnEntries)
{
    EXPECT_EQ(LevelExit_AreaLevel(&area_, 0), &levels_[2]);
    EXPECT_EQ(LevelExit_AreaLevel(&area_, 1), nullptr); // past the area's count
    EXPECT_EQ(LevelExit_AreaLevel(&area_, -1), nullptr);
    EXPECT_EQ(LevelExit_AreaLevel(nullptr, 0), nullptr);
    // Index 0 is still within the area's count, so the null must come from the level lookup
    // finding no level 99.
    area_.levels[0] = 99; // no such level
    EXPECT_EQ(LevelExit_AreaLevel(&area_, 0), nullptr);
    // The table pointer is null while its count is still 16, so only the pointer test keeps the
    // marking from writing.
    gLevelBestTimes = nullptr; // no table: marking does nothing
    float t = 5.0f;
    Challenge_EndUpdate(&t);
    EXPECT_EQ(times_[1].flags, 0u);
}

} // namespace
