// Flow-box commands that finish or change the level, on a real level table,
// completion table, cut-scene set and story years.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/PlayModes.h"
#include "game/progress/StoryYears.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs flow-box commands by name and checks the globals they leave behind: the requested level,
// the completion flags, the cut-scene queue, the year tasks and the current episode. The fixture
// points those globals at its own small tables for each test and puts back or clears them
// afterwards, so a test must change state only through what the fixture or the test itself undoes.
// Levels are told apart by their index, which is both the place in the level table and the place
// in the completion table. These two bits are the completion marks, one for story play and one for
// free play.
constexpr uint32_t kStory = 1u << 24;
constexpr uint32_t kFree = 1u << 25;

class AIGameFlowBoxLevelChanges : public ::testing::Test {
protected:
    // The globals to be restored are copied before any of them is overwritten. Everything is then
    // built afresh, so no test sees a request or a mark left by another.
    void SetUp() override
    {
        keptWorld_ = gCurrentWorld;
        keptPlay_ = gPlayState;
        keptCutscenes_ = gCutscenes;
        keptStory_ = gStory;
        std::memcpy(keptYears_, gGuideYearTasks, sizeof keptYears_);
        const char* names[] = {"hub", "intro", "mine", "tower", "castle"};
        for (int i = 0; i < 5; ++i) {
            levels_[i] = LevelRecord{};
            // The index equals the array position, so "tower" is 3 and "castle" 4 in the
            // expectations, and times_[3] is the completion entry of "tower".
            levels_[i].index = static_cast<int16_t>(i);
            std::strcpy(levels_[i].name, names[i]);
        }
        gLevels = levels_;
        gLevelCount = 5;
        gLevelBestTimes = times_;
        gLevelBestTimeCount = 5;
        // With no level requested at the start, a -1 that is still there after a command shows
        // that it requested none.
        gCurrentLevelIndex = -1;
        gLevelChangePending = 0;
        gPlayState = PlayState{};
        gCutscenes = CutsceneState{};
        // The running level is "mine", so a completed level marks times_[2] unless the test picks
        // another.
        world_.level = &levels_[2];
        world_.area = &area_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        Game_SetLoading(0); // a level change asked the running load to stop
        gCurrentWorld = keptWorld_;
        gPlayState = keptPlay_;
        gCutscenes = keptCutscenes_;
        gStory = keptStory_;
        std::memcpy(gGuideYearTasks, keptYears_, sizeof keptYears_);
        LevelsTest_ClearCatalogues();
        // The table lives in the fixture, so the global pointer and its count must go together
        // before the fixture does.
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        gCurrentLevelIndex = -1;
        gLevelChangePending = 0;
        gLevelSelection = LevelSelectionState{};
        gLevelEnd = LevelEndState{};
    }
    // The check also passes for commands that refuse their words, such as an unknown level name.
    // It says nothing of the effect, so each test has to look at the state afterwards.
    void Command(const char* command, std::vector<std::string> words)
    {
        EXPECT_TRUE(AIGameTest_RunFlowCommand(nullptr, command, std::move(words))) << command;
    }
    // The entry's other bits are masked out, so a comparison with kStory or kFree proves that the
    // other mark is missing too.
    uint32_t Flags(int i) const { return times_[i].flags & (kStory | kFree); }

    LevelRecord levels_[5];
    LevelBestTime times_[5];
    AreaRecord area_;
    WorldInfo world_;
    WorldInfo* keptWorld_ = nullptr;
    PlayState keptPlay_;
    CutsceneState keptCutscenes_;
    StoryBindings keptStory_;
    uint16_t keptYears_[4] = {};
};

// The mark goes to the level being left, never to the one named by newlevel. Each row gives play
// mode, running level, words, expected mark and expected level index.
TEST_F(AIGameFlowBoxLevelChanges, CompleteLevelMarksByPlayModeThenEndsTheLevel)
{
    struct Case {
        int32_t freePlay;
        int levelIndex;
        std::vector<std::string> words;
        uint32_t marked;
        int32_t next; // the level handle after the end-of-level sequence
    };
    // "Castle" is found although the table says "castle", and key words match in either case as
    // well. An unknown name keeps the index at -1, yet the level is still marked and ended.
    const Case cases[] = {
        {0, 2, {"newlevel=tower"}, kStory, 3},
        {0, 2, {"NEWLEVEL=Castle"}, kStory, 4},
        // The level of index 1 is never marked; the sequence still starts.
        {0, 1, {"newlevel=tower"}, 0, 3},
        // In free play the new level is not taken: the area's level is chosen.
        {1, 2, {"newlevel=tower"}, kFree, -1},
        {0, 2, {"newlevel=nowhere"}, kStory, -1},
    };
    for (const Case& c : cases) {
        // Marks are or-ed into the same five entries by all rows, so they are cleared here;
        // otherwise the third row could pass or fail on what an earlier one left.
        for (LevelBestTime& t : times_)
            t.flags = 0;
        gPlayState.freePlay = c.freePlay;
        gCurrentLevelIndex = -1;
        // The exit flag must start clear, or the check for 1 below would be met by the previous
        // row.
        gLevelEnd = LevelEndState{};
        world_.level = &levels_[c.levelIndex];
        Command("CompleteLevel", c.words);
        EXPECT_EQ(Flags(c.levelIndex), c.marked) << c.words[0] << " free play " << c.freePlay;
        EXPECT_EQ(gCurrentLevelIndex, c.next) << c.words[0];
        EXPECT_EQ(gLevelEnd.exitFlag, 1) << "the level is being left";
    }
}

TEST_F(AIGameFlowBoxLevelChanges, CompleteLevelMarksExtraLevelsOnlyWithADoor)
{
    // Both extra levels exist in the table, so it is the absent door and not an unknown name that
    // keeps them unmarked. The running level gets its story mark all the same.
    Command("CompleteLevel", {"ExtraLevel=tower", "ExtraLevel=castle"});
    EXPECT_EQ(Flags(3), 0u) << "no door";
    EXPECT_EQ(Flags(4), 0u);
    EXPECT_EQ(Flags(2), kStory);
    // Without a gizmo system no door of the name is found either.
    Command("CompleteLevel", {"door=Exit", "ExtraLevel=tower"});
    EXPECT_EQ(Flags(3), 0u);
}

// The commands build on each other: the queue count and the level index carry over from one to the
// next, so their order matters.
TEST_F(AIGameFlowBoxLevelChanges, GoToNewLevelTakesTheCutsceneOrTheRequestedLevel)
{
    CutsceneDef def;
    std::string sceneName = "Outro";
    // The definition holds a plain pointer into this string, which therefore has to outlive the
    // commands.
    def.name = sceneName.data();
    LevelCutscene scene;
    scene.def = &def;
    LevelCutscene* objects[] = {&scene};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 1;
    world_.cutscenes = &set;

    // Names match without regard to case, so "outro" finds "Outro". Once the cut-scene is queued
    // the level word is passed over, and no change is pending.
    Command("GoToNewLevel", {"cutscene=outro", "level=tower"});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "in story play the cut-scene takes over";
    EXPECT_EQ(gCurrentLevelIndex, -1);
    EXPECT_EQ(gLevelChangePending, 0);

    Command("GoToNewLevel", {"cutscene=credits", "level=tower"});
    EXPECT_EQ(gCurrentLevelIndex, 3) << "an unknown cut-scene: the level is requested";
    EXPECT_EQ(gLevelChangePending, 1);

    gPlayState.freePlay = 1;
    Command("GoToNewLevel", {"cutscene=outro", "level=tower", "freeplay_level=castle"});
    EXPECT_EQ(gCutscenes.queueCount, 1) << "no cut-scene in free play";
    EXPECT_EQ(gCurrentLevelIndex, 4) << "free play takes the free-play level";
    // Without a freeplay_level word, free play falls back on the plain level word: "mine" is index
    // 2.
    Command("GoToNewLevel", {"level=mine"});
    EXPECT_EQ(gCurrentLevelIndex, 2);

    gPlayState.freePlay = 0;
    // The index is still 2 from the command before, so "tower" taken by mistake would show as 3.
    Command("GoToNewLevel", {"freeplay_level=tower"});
    EXPECT_EQ(gCurrentLevelIndex, 2) << "the free-play level outside free play, and no level word";
    Command("GoToNewLevel", {"level=nowhere"});
    Command("GoToNewLevel", {});
    EXPECT_EQ(gCurrentLevelIndex, 2);
}

// Bit 15 is or-ed into the year's tasks: 0x0003 becomes 0x8003 and the two lower bits survive.
TEST_F(AIGameFlowBoxLevelChanges, AreaAchievementSetsBitFifteenOfTheAreasYear)
{
    // The year is found by the running level's area: world_.area is the same record as hubArea[1],
    // so entry 1 of the tasks changes.
    gStory.hubArea[1] = &area_; // the area of year 2
    gGuideYearTasks[1] = 0x0003;
    // One word is shorter than the expected one and the other longer, so a match on a mere
    // beginning would be caught either way.
    Command("SetAreaAchievement", {"superkit"});
    Command("SetAreaAchievement", {"superkit_built=1"});
    EXPECT_EQ(gGuideYearTasks[1], 0x0003) << "the whole word only";
    Command("SetAreaAchievement", {"SUPERKIT_BUILT"});
    EXPECT_EQ(gGuideYearTasks[1], 0x8003);
    EXPECT_EQ(gGuideYearTasks[0], keptYears_[0]) << "other years untouched";
}

TEST_F(AIGameFlowBoxLevelChanges, EpisodeLevelSelectNeedsAKnownEpisode)
{
    EpisodeRecord episodes[2];
    episodes[0].index = 0;
    // The id 3 sits at position 1 on purpose. Finding it by 3 and not by 1 proves that the lookup
    // compares the record's index and not its place in the table.
    episodes[1].index = 3;
    gEpisodes = episodes;
    gEpisodeCount = 2;
    EXPECT_EQ(Episode_FindById(3), &episodes[1]);
    EXPECT_EQ(Episode_FindById(1), nullptr);
    // The start values 5 and -1 differ from what a successful command writes, -1 and 3, so a
    // refused command is visible in both.
    gCurrentAreaIndex = 5;
    world_.episode = -1;
    Command("ActivateEpisodeLevelSelect", {"episodeId=7"});
    Command("ActivateEpisodeLevelSelect", {"episode=3"});
    EXPECT_EQ(gCurrentAreaIndex, 5) << "no such episode, or no id word";
    EXPECT_EQ(world_.episode, -1);

    // Its door is usable once the episode counts a story area.
    AreaRecord areas[2];
    areas[0].flags = kAreaHub;
    areas[1].flags = 0;
    gAreas = areas;
    gAreaCount = 2;
    // An episode lists its areas by their index in gAreas. Entry 0 is the hub, so at first the
    // episode has one area but no story area, and the command refuses it.
    episodes[1].areas[0] = 0;
    episodes[1].areaCount = 1;
    EXPECT_EQ(Episode_DoorUsable(&episodes[1], -1), 0) << "a hub area is no story";
    Command("ActivateEpisodeLevelSelect", {"episodeId=3"});
    EXPECT_EQ(world_.episode, -1);
    // Area 1 has no hub flag, so adding it beside the hub is enough to make the door usable.
    episodes[1].areas[1] = 1;
    episodes[1].areaCount = 2;
    EXPECT_EQ(Episode_DoorUsable(&episodes[1], -1), 1);
    EXPECT_EQ(Episode_DoorUsable(nullptr, -1), 0);
    EpisodeRecord stray;
    EXPECT_EQ(Episode_DoorUsable(&stray, -1), 0) << "not a record of the table";
    Command("ActivateEpisodeLevelSelect", {"episodeId=3"});
    EXPECT_EQ(world_.episode, 3) << "the episode's own index";
    EXPECT_EQ(gCurrentAreaIndex, -1) << "the current area cleared";
    // The tables are locals of this test, so the globals must let go of them before it returns.
    gAreas = nullptr;
    gAreaCount = 0;
    gEpisodes = nullptr;
    gEpisodeCount = 0;
    gCurrentAreaIndex = -1;
}

// Levels without a completion entry must be ignored on both sides of the table: 40 lies past its
// five entries and -1 before them. None of the five real entries may change.
TEST_F(AIGameFlowBoxLevelChanges, MarkCompletedToleratesLevelsWithoutAnEntry)
{
    Level_MarkCompleted(nullptr);
    LevelRecord stray;
    stray.index = 40; // beyond the completion table
    Level_MarkCompleted(&stray);
    stray.index = -1;
    Level_MarkCompleted(&stray);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Flags(i), 0u);
    // A null request is dropped too and leaves no level change pending.
    Level_SetRequested(nullptr);
    EXPECT_EQ(gLevelChangePending, 0);
}

} // namespace
