// Script rows that end and change levels, count super counters, fade the
// screen, complete lessons and tasks, buy characters and drop coins, run on
// a small level world with real characters, world text, screen fades and
// stud parts.

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/actions/CharControl.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/characters/TagHints.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/ContentUnlockedMenu.h"
#include "game/front-end/SpellTable.h"
#include "game/hud/BossHud.h"
#include "game/hud/PricePanel.h"
#include "game/hud/WorldText.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/progress/AreaTasks.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/SuperCounterDisplays.h"
#include "game/pickups/PickupTestSupport_test.h"
#include "game/shop/ShopSales.h"
#include "game/chartypes/CharCollection.h"
#include "game/controls/GamePads.h"
#include "game/levels/GameSwitches.h"
#include "game/levels/LevelExit.h"
#include "game/app/RulesTestSupport_test.h"
#include "game/spells/SpellSelect.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include "game/hud/GamePanel.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs one script row by name through AIGameTest_RunRowAs and hands back its result, which the
// tests read as 1 for a finished row and 0 for one that wants to be called again. first is 1 for
// the opening call of a row and 0 for a repeat. A row that spans several calls needs the same
// instance passed each time.
int32_t Row(const char* row, std::vector<std::string> words, AIScriptInstance* instance = nullptr,
            CharacterInstance* self = nullptr, int32_t first = 1)
{
    return AIGameTest_RunRowAs(row, std::move(words), instance, self, first);
}

// Levels Hub (0), Tower (1), Intro (2, an intro level) and Bonus (3); the
// area Castle holds Tower and Intro and its task "FindKey" belongs to Tower;
// the world plays Tower. The game-wide values the rows touch come back at the
// end.
class LevelProgressRows : public RulesWorld {
protected:
    // The base world is built first, then the globals are copied into the kept members, and they
    // are overwritten only after that. A global that a new row changes needs a copy here before
    // the reset block and a matching restore in TearDown, or its value leaks into later tests.
    void SetUp() override
    {
        RulesWorld::SetUp();
        keptSwitches_ = gGameSwitches;
        keptBoss_ = gBossHud;
        keptBest_ = gLevelBestTimes;
        keptBestCount_ = gLevelBestTimeCount;
        keptHandle_ = gCurrentLevelIndex;
        keptPending_ = gLevelChangePending;
        keptSelection_ = gLevelSelection;
        keptReturnSet_ = gAreaLoad.hubReturnSet;
        keptReturnLevel_ = gAreaLoad.hubReturnLevel;
        keptGuide_ = gGuideManager;
        keptCutscenes_ = gCutscenes;
        // The copy length comes from the kept array, so keptTaskBits_ must have the same element
        // type and count as gAreaTaskDone. The same holds for keptDisplays_ and
        // gSuperCounterDisplays on the next line.
        std::memcpy(keptTaskBits_, gAreaTaskDone, sizeof keptTaskBits_);
        std::memcpy(keptDisplays_, gSuperCounterDisplays, sizeof keptDisplays_);
        gGameSwitches = GameSwitches{};
        gBossHud = BossHudDisplay{};
        gGuideManager = nullptr;
        gCutscenes = CutsceneState{};
        std::memset(gAreaTaskDone, 0, sizeof gAreaTaskDone);
        // Runs after the displays were copied into keptDisplays_, because it drops the counter
        // that each display points at.
        SuperCounters_InitDisplays();
        gAreaLoad.hubReturnSet = 0;
        // -1 stands for no level, both here and in gCurrentLevelIndex. Level 0 is Hub, a valid
        // target, so 0 could not be used to mean that nothing was chosen.
        gAreaLoad.hubReturnLevel = -1;
        gCurrentLevelIndex = -1;

        MakeLevels({{"Hub", ""}, {"Tower", ""}, {"Intro", ""}, {"Bonus", ""}});
        levels_[2].flags |= kLevelIntro | kLevelStatus; // Castle's status level
        castle_ = MakeArea("Castle", {1, 2});
        forest_ = MakeArea("Forest", {3});
        // Taken again after the second MakeArea call, so castle_ is right even if adding Forest
        // moved the area storage. The task and the world below keep this pointer.
        castle_ = &areas_[0];
        // The task sits in slot 0 of its area, so completing it shows up as bit 0, the value 1, in
        // that area's gAreaTaskDone entry. OpenGate in Forest is set up the same way, which lets a
        // test tell the two areas apart by index alone.
        AreaTask& key = castle_->tasks[0];
        std::strcpy(key.name, "FindKey");
        key.level = 1;
        key.area = castle_;
        castle_->taskCount = 1;
        AreaTask& gate = forest_->tasks[0];
        std::strcpy(gate.name, "OpenGate");
        gate.level = 3;
        gate.area = forest_;
        forest_->taskCount = 1;
        // The best times point at the fixture's own four records, one for each level made above,
        // so completion marks land in best_ and can be read back through Done.
        gLevelBestTimes = best_;
        gLevelBestTimeCount = 4;
        world_.level = &levels_[1];
        world_.area = castle_;
        gCurrentWorld = &world_;

        // Builds a set with a single cut scene named Outro. Rows that name Outro find it, while a
        // name such as Credits finds nothing and lets a test check the fallback.
        outroDef_.name = outroName_;
        outro_.def = &outroDef_;
        outro_.instance = &outroAnim_;
        outroList_[0] = &outro_;
        cutscenes_.objects = outroList_;
        cutscenes_.count = 1;
        world_.cutscenes = &cutscenes_;
    }
    void TearDown() override
    {
        Game_SetLoading(0); // a level change asked the running load to stop
        // The set is a member of this fixture, so the world lets go of it before the base class
        // takes the world down.
        world_.cutscenes = nullptr;
        std::memcpy(gSuperCounterDisplays, keptDisplays_, sizeof keptDisplays_);
        std::memcpy(gAreaTaskDone, keptTaskBits_, sizeof keptTaskBits_);
        gCutscenes = keptCutscenes_;
        gGuideManager = keptGuide_;
        gAreaLoad.hubReturnSet = keptReturnSet_;
        gAreaLoad.hubReturnLevel = keptReturnLevel_;
        gCurrentLevelIndex = keptHandle_;
        gLevelSelection = keptSelection_;
        gLevelChangePending = keptPending_;
        gLevelBestTimeCount = keptBestCount_;
        gLevelBestTimes = keptBest_;
        gBossHud = keptBoss_;
        gGameSwitches = keptSwitches_;
        RulesWorld::TearDown();
    }

    // Masks out everything except the two completion bits, so that other flags in the record
    // cannot disturb a comparison.
    uint32_t Done(int level) const { return best_[level].flags & (kLevelDoneBits); }
    // The tests expect bit 24 after a level is completed in story play and bit 25 after free play.
    // Done returns the bits in place, so results are compared with kStory or kOther and not with
    // 1.
    static constexpr uint32_t kStory = 1u << 24, kOther = 1u << 25, kLevelDoneBits = kStory | kOther;

    AreaRecord* castle_ = nullptr;
    AreaRecord* forest_ = nullptr;
    LevelBestTime best_[4];
    char outroName_[8] = "Outro";
    CutsceneDef outroDef_;
    SceneAnimInstance outroAnim_{};
    LevelCutscene outro_;
    LevelCutscene* outroList_[1] = {};
    LevelCutsceneSet cutscenes_;

private:
    GameSwitches keptSwitches_;
    BossHudDisplay keptBoss_;
    LevelBestTime* keptBest_ = nullptr;
    int32_t keptBestCount_ = 0;
    int32_t keptHandle_ = -1;
    uint8_t keptPending_ = 0;
    LevelSelectionState keptSelection_;
    uint8_t keptReturnSet_ = 0;
    int32_t keptReturnLevel_ = -1;
    GuideManager* keptGuide_ = nullptr;
    CutsceneState keptCutscenes_;
    uint16_t keptTaskBits_[kAreaProgressRecords] = {};
    SuperCounterDisplay keptDisplays_[kSuperCounterDisplays];
};

// The table walks the order of choice. In story play a known cut scene comes first, then a known
// newlevel, then the hub return, then the area's status level. In free play freeplay_level comes
// before newlevel, and the cut scene is passed over.
TEST_F(LevelProgressRows, CompleteLevelMarksOnEveryCallAndPicksTheNextLevelOnce)
{
    struct Case {
        const char* name;
        bool freePlay;
        std::vector<std::string> words;
        int32_t hubReturn; // -1 none
        int32_t next;      // the next-level handle afterwards, -1 none
        bool queued;       // the cut scene took over
    };
    // Expected handles follow the order in MakeLevels: Hub 0, Tower 1, Intro 2, Bonus 3. For
    // example, newlevel=Intro in free play names level 2, which carries the intro flag, so the
    // answer is level 1, the other level of Castle.
    const Case cases[] = {
        {"a named level", false, {"newlevel=Bonus"}, -1, 3, false},
        {"no words: the area's status level", false, {}, -1, 2, false},
        {"an unknown level: the area's status level", false, {"newlevel=Nowhere"}, -1, 2, false},
        {"the hub return", false, {}, 0, 0, false},
        {"a named level beats the hub return", false, {"newlevel=Bonus"}, 0, 3, false},
        {"a cut scene takes over", false, {"cutscene=Outro", "newlevel=Bonus"}, -1, -1, true},
        {"a missing cut scene does not", false, {"cutscene=Credits", "newlevel=Bonus"}, -1, 3, false},
        {"free play: its own level", true, {"newlevel=Hub", "freeplay_level=Bonus"}, -1, 3, false},
        {"free play: a plain new level", true, {"newlevel=Bonus"}, -1, 3, false},
        {"free play: an intro is replaced by the area's level", true, {"newlevel=Intro"}, -1, 1, false},
        {"free play ignores the cut scene", true, {"cutscene=Outro", "newlevel=Bonus"}, -1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (LevelBestTime& b : best_)
            b = LevelBestTime{};
        gPlayState.freePlay = c.freePlay ? 1 : 0;
        gCurrentLevelIndex = -1;
        // An Outro queued by an earlier case would still be counted in queueCount, so the
        // cut-scene state starts empty for each case.
        gCutscenes = CutsceneState{};
        gAreaLoad.hubReturnSet = c.hubReturn >= 0 ? 1 : 0;
        gAreaLoad.hubReturnLevel = c.hubReturn;
        // A fresh instance for each case keeps whatever the row stored during the previous case
        // from reaching this one.
        AIScriptInstance line{};
        gLevelSelection.levelCompleted = 0;
        EXPECT_EQ(Row("CompleteLevel", c.words, &line), 1);
        EXPECT_EQ(gCurrentLevelIndex, c.next);
        // Only the level's own completion step, run when no next level is named, sets the switch.
        const bool ownCompletion =
            !c.queued && c.hubReturn < 0 && (c.words.empty() || c.words[0] == "newlevel=Nowhere");
        // With no words and no hub return the expected switch is 1. With newlevel=Bonus it stays
        // 0, although the level is marked as done in both cases.
        EXPECT_EQ(gLevelSelection.levelCompleted, ownCompletion ? 1 : 0);
        EXPECT_EQ(gCutscenes.queueCount, c.queued ? 1 : 0);
        // The world plays Tower, so the mark belongs to record 1 whichever level comes next. It is
        // expected even when the cut scene takes over and no next level is chosen.
        EXPECT_EQ(Done(1), c.freePlay ? kOther : kStory);
        EXPECT_EQ(Done(3), 0u) << "only the current level is marked";
    }

    // A later call only repeats the marking.
    gPlayState.freePlay = 0;
    // Both the handle and the record are cleared, so the next call shows its two effects
    // separately: the mark comes back, while the handle stays at -1 even though Bonus is named.
    gCurrentLevelIndex = -1;
    best_[1] = LevelBestTime{};
    AIScriptInstance line{};
    EXPECT_EQ(Row("CompleteLevel", {"newlevel=Bonus"}, &line, nullptr, 0), 1);
    EXPECT_EQ(Done(1), kStory);
    EXPECT_EQ(gCurrentLevelIndex, -1);

    // Outside the playing state nothing is marked.
    gGameSwitches.levelState = 0;
    best_[1] = LevelBestTime{};
    Row("CompleteLevel", {"newlevel=Bonus"}, &line);
    EXPECT_EQ(Done(1), 0u);
    // The level state stops only the marking. The choice of the next level still goes through and
    // gives Bonus, index 3.
    EXPECT_EQ(gCurrentLevelIndex, 3);
}

// Each word must match its whole key. In the second case freeplay_level=Tower ends in level=Tower,
// and a search inside the word would pick level 1 in story play instead of Bonus, level 3.
TEST_F(LevelProgressRows, GoToNewLevelReadsItsLevelWordsApart)
{
    struct Case {
        const char* name;
        bool freePlay;
        std::vector<std::string> words;
        int32_t first;
        int32_t next;
    };
    const Case cases[] = {
        {"story play", false, {"level=Bonus"}, 1, 3},
        {"\"level=\" is not \"freeplay_level=\"", false, {"freeplay_level=Tower", "level=Bonus"}, 1, 3},
        {"free play takes its own level", true, {"level=Bonus", "freeplay_level=Tower"}, 1, 1},
        {"free play without one takes \"level=\"", true, {"level=Bonus"}, 1, 3},
        {"no words", false, {}, 1, -1},
        {"an unknown level", false, {"level=Nowhere"}, 1, -1},
        {"a cut scene takes over", false, {"cutscene=Outro", "level=Bonus"}, 1, -1},
        {"a missing cut scene does not", false, {"cutscene=Credits", "level=Bonus"}, 1, 3},
        {"first call only", false, {"level=Bonus"}, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gPlayState.freePlay = c.freePlay ? 1 : 0;
        gCurrentLevelIndex = -1;
        // The result is 1 in every case, including those that choose no level, so a script does
        // not get stuck on a wrong level name. Success shows only in gCurrentLevelIndex.
        EXPECT_EQ(Row("GoToNewLevel", c.words, nullptr, nullptr, c.first), 1);
        EXPECT_EQ(gCurrentLevelIndex, c.next);
    }
    EXPECT_EQ(Done(1), 0u) << "going elsewhere completes nothing";
}

// Without an area word the task is looked up in the area of the current world, here Castle. An
// area word replaces that area, so OpenGate is found only once Forest is named.
TEST_F(LevelProgressRows, CompleteTaskSetsTheTaskBitOfItsArea)
{
    EXPECT_EQ(Row("CompleteTask", {"task=findkey"}), 1);
    EXPECT_EQ(gAreaTaskDone[castle_->index], 1u) << "found in the world's area, case ignored";
    Row("CompleteTask", {"task=OpenGate"});
    EXPECT_EQ(gAreaTaskDone[forest_->index], 0u) << "not a task of the world's area";
    Row("CompleteTask", {"task=OpenGate", "area=Forest"});
    EXPECT_EQ(gAreaTaskDone[forest_->index], 1u);
    // Three calls that must change nothing: an unknown area, no task word, and a task name the
    // area does not have. Both areas already have their bit set, so the check that follows looks
    // for extra bits as well as lost ones.
    Row("CompleteTask", {"task=OpenGate", "area=Nowhere"});
    Row("CompleteTask", {"area=Forest"});
    Row("CompleteTask", {"task=Unknown"});
    EXPECT_EQ(gAreaTaskDone[castle_->index], 1u);
    EXPECT_EQ(gAreaTaskDone[forest_->index], 1u);
    // Both arguments are one past the last valid index, an area record first and a task second.
    // The function refuses them with false, so a caller can pass an index it has not checked.
    EXPECT_FALSE(AreaProgress_SetTaskDone(kAreaProgressRecords, 0));
    EXPECT_FALSE(AreaProgress_SetTaskDone(0, kAreaTasks));
}

TEST_F(LevelProgressRows, BossDisplayWords)
{
    AIGameTestCharacterPool characters(true);
    CharacterInstance* boss = characters.Add("Dragon", kCharInUse | kCharActive);
    CharacterInstance* minion = characters.Add("Imp", kCharInUse | kCharActive);
    ASSERT_NE(minion, nullptr);
    struct Case {
        std::vector<std::string> words;
        CharacterInstance* boss1;
        CharacterInstance* boss2;
        uint32_t flags;
    };
    // Names that resolve fill boss1 and then boss2. Nobody resolves to nothing and uses up no
    // place, so Imp lands in boss1. The word reset empties both places even when a character is
    // named beside it, and fades and resets show that these two words must match whole.
    const Case cases[] = {
        {{"character=Dragon"}, boss, nullptr, 0},
        {{"character=Dragon", "character=Imp", "fade"}, boss, minion, kBossHudFade},
        {{"character=Nobody", "character=Imp"}, minion, nullptr, 0},
        {{"character=Dragon", "reset"}, nullptr, nullptr, 0},
        {{"fades", "resets"}, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        gBossHud = BossHudDisplay{};
        EXPECT_EQ(Row("DrawBossHitPoints", c.words), 1);
        EXPECT_EQ(gBossHud.shown, 1);
        EXPECT_EQ(gBossHud.boss1, c.boss1);
        EXPECT_EQ(gBossHud.boss2, c.boss2);
        EXPECT_EQ(gBossHud.flags, c.flags);
    }
    // Cleared again so that the shown value of 1 from the last case cannot hide a wrong repeat
    // call. It also gives the AlwaysDraw checks below a flag word of 0 to start from.
    gBossHud = BossHudDisplay{};
    Row("DrawBossHitPoints", {"character=Dragon"}, nullptr, nullptr, 0);
    EXPECT_EQ(gBossHud.shown, 0) << "first call only";

    Row("AlwaysDrawBossHitPoints", {});
    EXPECT_EQ(gBossHud.flags, kBossHudAlwaysDraw);
    // FALSE takes the flag away on a first call. That leaves it clear, so the repeat call with the
    // same word below can be seen to set it.
    Row("AlwaysDrawBossHitPoints", {"FALSE"});
    EXPECT_EQ(gBossHud.flags, 0u);
    Row("AlwaysDrawBossHitPoints", {"FALSE"}, nullptr, nullptr, 0);
    EXPECT_EQ(gBossHud.flags, kBossHudAlwaysDraw) << "later calls set it again";
}

TEST_F(LevelProgressRows, SwitchRowsAndTheNavigationIcon)
{
    Row("PlayOtherMusic", {});
    EXPECT_EQ(gGameSwitches.otherMusic, 1);
    Row("PlayOtherMusic", {"FALSE"});
    EXPECT_EQ(gGameSwitches.otherMusic, 0);
    // The switch was just turned off, and a row without words would turn it on, so the value
    // staying 0 proves that the repeat call does nothing.
    Row("PlayOtherMusic", {}, nullptr, nullptr, 0);
    EXPECT_EQ(gGameSwitches.otherMusic, 0) << "first call only";
    Row("EnableCollectionManager", {});
    EXPECT_EQ(gGameSwitches.collectionSwitches, kCollectionManagerEnabled);

    // gGuideManager is null at this point, set so by the fixture, and the row has to return
    // without touching an icon.
    Row("ShowNavigationIcon", {}); // no guide: nothing
    GuideManager guide;
    gGuideManager = &guide;
    auto& icon = guide.navigationIcon;
    // Starts the mode at 1, the value EXPLAIN gives, so that a row naming no mode can be seen to
    // leave it alone.
    icon.mode = 1;
    Row("ShowNavigationIcon", {});
    EXPECT_EQ(icon.show, 1);
    EXPECT_EQ(icon.mode, 1) << "the mode is kept";
    EXPECT_EQ(icon.blink, 0);
    // ATTRACT selects mode 0 and EXPLAIN mode 1. Show and blink are decided afresh by each call:
    // without FALSE the icon shows, and without BLINK it stops blinking, as the next call
    // demonstrates.
    Row("ShowNavigationIcon", {"ATTRACT", "BLINK"});
    EXPECT_EQ(icon.mode, 0);
    EXPECT_EQ(icon.blink, 1);
    Row("ShowNavigationIcon", {"EXPLAIN", "FALSE"});
    EXPECT_EQ(icon.show, 0);
    EXPECT_EQ(icon.mode, 1);
    EXPECT_EQ(icon.blink, 0);
    Row("ShowNavigationIcon", {"BLINKING"});
    EXPECT_EQ(icon.blink, 0) << "whole words";
    // The guide lives on this test's stack, so the global must stop pointing at it before the
    // function returns.
    gGuideManager = nullptr;
}

// A counter is found through the name of any of its entries, but only when that entry belongs to
// the level being played, here Tower with index 1.
TEST_F(LevelProgressRows, ShowAndResetSuperCountersByAPickupName)
{
    SuperCounterRecord counters[2];
    // The records are cleared through their own function before the fields are filled in, so
    // entries and level slots the test does not set hold the cleared value.
    for (SuperCounterRecord& r : counters)
        SuperCounter_Clear(&r);
    std::strcpy(counters[0].entries[0].name, "gem1");
    std::strcpy(counters[0].entries[1].name, "gem2");
    // Both gems lie in level 1, Tower, so either name leads to counters[0]. The coin below lies in
    // level 3 and must not be found from Tower, although Castle owns its counter.
    counters[0].entries[0].levels[0] = counters[0].entries[1].levels[0] = 1;
    counters[0].entryCount = 2;
    counters[0].collected = 2;
    std::strcpy(counters[1].entries[0].name, "coin");
    counters[1].entries[0].levels[0] = 3; // another level's
    counters[1].entryCount = 1;
    counters[1].collected = 1;
    castle_->superCounters = counters;
    castle_->superCounterCount = 2;


    SuperCounterDisplay& hud = gSuperCounterDisplays[kSuperCounterHudDisplay];
    Row("ShowSuperCounter", {"name=coin"});
    EXPECT_EQ(hud.shown, 0) << "not a counter of this level";
    // The name matches in another case and sits in the second entry, which shows that the search
    // goes past entry 0. The display then points at the whole counter, not at the entry.
    Row("ShowSuperCounter", {"name=GEM2"});
    EXPECT_EQ(hud.counter, &counters[0]);
    EXPECT_EQ(hud.shown, 1);
    // A reset hides the display but keeps its counter, while SuperCounters_InitDisplays also drops
    // the counter. Code that runs after a reset can therefore still read which counter was last
    // shown.
    SuperCounters_ResetDisplays();
    EXPECT_EQ(hud.shown, 0);
    EXPECT_EQ(hud.counter, &counters[0]);
    SuperCounters_InitDisplays();
    EXPECT_EQ(hud.counter, nullptr);

    // The coin belongs to another level, so its count of 1 survives. The gem1 call that follows
    // takes counters[0] from 2 to 0.
    Row("ResetSuperCounter", {"name=coin"});
    EXPECT_EQ(counters[1].collected, 1);
    Row("ResetSuperCounter", {"name=gem1"});
    EXPECT_EQ(counters[0].collected, 0);
    // The counters are local to this test, so the area must let go of them before they disappear.
    castle_->superCounters = nullptr;
    castle_->superCounterCount = 0;
}

TEST_F(LevelProgressRows, ContentUnlockedMenuShowsTheFirstEightMatches)
{
    const ContentUnlockedMenu keptMenu = gContentUnlockedMenu;
    const UnlockMessage* keptTable = gUnlockMessages;
    const int32_t keptCount = gUnlockMessageCount;
    std::vector<std::string> names;
    std::vector<UnlockMessage> table;
    // All the names are stored before the table takes any c_str pointer. Filling both vectors in
    // one loop could move the strings while names grows and leave earlier table rows pointing at
    // freed or moved text.
    for (int i = 0; i < 12; ++i)
        names.push_back("Unlock" + std::to_string(i));
    for (int i = 0; i < 12; ++i)
        table.push_back({uint16_t(500 + i), names[size_t(i)].c_str()});
    gUnlockMessages = table.data();
    gUnlockMessageCount = int32_t(table.size());

    // Eleven words go in. unlock0 matches in another case, Nothing is skipped without using a
    // place, and Unlock1 to Unlock7 bring the count to eight. Unlock8 and Unlock9 are known but
    // find the menu full.
    Row("ShowContentUnlockedMenu", {"unlock0", "Nothing", "Unlock1", "Unlock2", "Unlock3", "Unlock4", "Unlock5",
                                    "Unlock6", "Unlock7", "Unlock8", "Unlock9"});
    EXPECT_EQ(gContentUnlockedMenu.shown, 1);
    ASSERT_EQ(gContentUnlockedMenu.count, 8);
    // The text ids run from 500 to 507 without a gap, which shows that the order of the words is
    // kept and that the unknown word left no hole.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(gContentUnlockedMenu.textIds[i], 500 + i);
    gContentUnlockedMenu = ContentUnlockedMenu{};
    // Unlock is only the beginning of the table's names, so it matches none of them: a name has to
    // match in full.
    Row("ShowContentUnlockedMenu", {"Unlock"});
    EXPECT_EQ(gContentUnlockedMenu.shown, 1) << "shown also with none";
    EXPECT_EQ(gContentUnlockedMenu.count, 0);

    gUnlockMessages = keptTable;
    gUnlockMessageCount = keptCount;
    gContentUnlockedMenu = keptMenu;
}

// The lessons are the spell table's: a test lesson named in its record.
class LessonRows : public LevelProgressRows {
protected:
    void SetUp() override
    {
        LevelProgressRows::SetUp();
        // The whole spell table is saved because the tests rename records in it. keptSpells_ has
        // one record more than kSpellCount, and its size decides how much is copied, so it must
        // keep the same length as gSpells.
        std::memcpy(static_cast<void*>(keptSpells_), static_cast<const void*>(gSpells), sizeof keptSpells_);
        keptPending_ = gPendingLessonSpell;
        keptSelect_ = gSpellSelect;
        // Lesson A has chooser slot 3 and lesson B has none, which covers both paths of the unlock
        // row. Both have alwaysKnown cleared, so they do not count as known from the start.
        std::strcpy(gSpells[5].name, "TestLessonA");
        gSpells[5].alwaysKnown = 0;
        gSpells[5].wheelSlot = 3;
        std::strcpy(gSpells[6].name, "TestLessonB");
        gSpells[6].alwaysKnown = 0;
        gSpells[6].wheelSlot = kSpellNoSlot;
        // Points the global at the fixture's own state, so throb marks land in select_ and nothing
        // outside is changed.
        gSpellSelect = &select_;
    }
    void TearDown() override
    {
        gSpellSelect = keptSelect_;
        gPendingLessonSpell = keptPending_;
        std::memcpy(static_cast<void*>(gSpells), static_cast<const void*>(keptSpells_), sizeof keptSpells_);
        LevelProgressRows::TearDown();
    }
    SpellSelectState select_;

private:
    SpellRecord keptSpells_[kSpellCount + 1];
    int32_t keptPending_ = -1;
    SpellSelectState* keptSelect_ = nullptr;
};

TEST_F(LessonRows, LessonCompleteWaitsForAKnownLessonAndTheLastNameCounts)
{
    // Known names are 5 and 6 in the spell table. With both given the row stores 6, the last one,
    // and finishes even on a repeat call, so its words are read on every call.
    gPendingLessonSpell = -1;
    EXPECT_EQ(Row("LessonComplete", {}), 0);
    EXPECT_EQ(Row("LessonComplete", {"name=Juggling"}, nullptr, nullptr, 0), 0);
    EXPECT_EQ(gPendingLessonSpell, -1);
    EXPECT_EQ(Row("LessonComplete", {"name=TestLessonA", "name=TestLessonB"}, nullptr, nullptr, 0), 1);
    EXPECT_EQ(gPendingLessonSpell, 6);
}

TEST_F(LessonRows, LevelUnlockAbilitySetsTheLessonAndItsChooserSlot)
{
    AIGameTestCharacterPool characters;
    CharacterInstance* a = characters.Add("A", kCharInUse);
    CharacterInstance* b = characters.Add("B", kCharInUse);
    CharacterInstance* kept[kMaxPlayers];
    std::memcpy(kept, PlayerSlots, sizeof kept);
    // All player slots are emptied first, so the row meets only the characters placed below and
    // none left over from elsewhere.
    for (CharacterInstance*& p : PlayerSlots)
        p = nullptr;
    // Slots 0 and 3 are filled with a gap between them, so the row has to pass over empty slots
    // and go on to the later player.
    PlayerSlots[0] = a;
    PlayerSlots[3] = b;

    EXPECT_EQ(Row("LevelUnlockAbility", {"name=Juggling"}), 0);
    EXPECT_EQ(gShopRules.lesson, -1);
    // Juggling is not a known lesson and is passed over, so the next name is taken. TestLessonA is
    // spell 5 with wheel slot 3, which gives lesson 5, chooser 3 for both players and a throb on
    // slot 3.
    EXPECT_EQ(Row("LevelUnlockAbility", {"name=Juggling", "name=TestLessonA"}), 1);
    EXPECT_EQ(gShopRules.lesson, 5);
    EXPECT_EQ(a->chooserIndex, 3);
    EXPECT_EQ(b->chooserIndex, 3);
    EXPECT_EQ(select_.throb[3], 1);

    // The lesson now in progress counts as known: done at once, nothing changes.
    a->chooserIndex = -1;
    EXPECT_EQ(Row("LevelUnlockAbility", {"name=TestLessonA"}), 1);
    // If the row had set the lesson again, the chooser would have gone back to 3.
    EXPECT_EQ(a->chooserIndex, -1);

    // A lesson without a chooser slot leaves the choosers alone.
    EXPECT_EQ(Row("LevelUnlockAbility", {"name=TestLessonB"}), 1);
    EXPECT_EQ(gShopRules.lesson, 6);
    EXPECT_EQ(a->chooserIndex, -1);
    std::memcpy(PlayerSlots, kept, sizeof kept);
}

TEST_F(LessonRows, SetAnimLessonCompleteWaitsWithoutATruthWord)
{
    AIGameTestCharacterPool characters;
    CharacterInstance* a = characters.Add("A", kCharInUse);
    CharacterInstance* kept[kMaxPlayers];
    std::memcpy(kept, PlayerSlots, sizeof kept);
    for (CharacterInstance*& p : PlayerSlots)
        p = nullptr;
    // Only slot 2 is filled, so the row must look past empty slots to reach the character.
    PlayerSlots[2] = a;
    constexpr uint32_t kBit = 1u << 8;
    // Without a word containing true or false, in any case, the row returns 0 and waits. isTrue
    // contains one and sets bit 8 of behaviourFlags[4], and FALSE clears the same bit.
    EXPECT_EQ(Row("SetAnimLessonComplete", {}), 0);
    EXPECT_EQ(Row("SetAnimLessonComplete", {"maybe"}, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Row("SetAnimLessonComplete", {"isTrue"}, nullptr, nullptr, 0), 1);
    EXPECT_EQ(a->behaviourFlags[4] & kBit, kBit) << "anywhere in a word, on any call";
    EXPECT_EQ(Row("SetAnimLessonComplete", {"FALSE"}, nullptr, nullptr, 0), 1);
    EXPECT_EQ(a->behaviourFlags[4] & kBit, 0u);
    std::memcpy(PlayerSlots, kept, sizeof kept);
}

// A world-text pool, the players' slots and the default camera of the test.
class HintAndPurchaseRows : public LevelProgressRows {
protected:
    void SetUp() override
    {
        LevelProgressRows::SetUp();
        keptPool_ = gWorldTextPool;
        keptCursor_ = gWorldTextCursor;
        keptCamera_ = gGameCamDefault;
        keptClock_ = gPadPulseClock;
        keptPanel_ = gPricePanel;
        keptGame_ = gPickupGame;
        keptTakeOvers_ = gAIGameTakeOvers;
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        for (CharacterInstance*& p : PlayerSlots)
            p = nullptr;
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        // Carves the text pool out of buffer_ between cursor and end, passed by address so that
        // the function can move them. The buffer holds kWorldTextEntries entries plus 64 spare
        // bytes.
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        camera_ = GameCamera{};
        gGameCamDefault = &camera_;
        // A clock that always gives 0.25 keeps anything that pulses with it the same from run to
        // run.
        gPadPulseClock = [] { return 0.25f; };
        gPricePanel = PricePanel{};
        gPickupGame = PickupGameState{};
        gAIGameTakeOvers = AIGameTakeOverServices{};
    }
    void TearDown() override
    {
        gAIGameTakeOvers = keptTakeOvers_;
        gPickupGame = keptGame_;
        gPricePanel = keptPanel_;
        gPadPulseClock = keptClock_;
        gGameCamDefault = keptCamera_;
        // The pool lies in buffer_, which goes away with the fixture, so the old pool pointer and
        // its cursor return together.
        gWorldTextPool = keptPool_;
        gWorldTextCursor = keptCursor_;
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        LevelProgressRows::TearDown();
    }
    // Collects the entries in use whose text matches exactly. The pointers lead into the pool
    // itself, so read them before ClearText or another row overwrites the entries.
    std::vector<const WorldTextEntry*> Shown(const char* text) const
    {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse && std::strcmp(gWorldTextPool[i].text, text) == 0)
                out.push_back(&gWorldTextPool[i]);
        return out;
    }
    void ClearText()
    {
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            gWorldTextPool[i] = WorldTextEntry{};
    }
    // Sets the position and the centre together, because a row may measure from either one. The
    // centre is 0.5 above the ground, which is the height the tag hint is expected to float
    // around.
    static void Place(CharacterInstance* c, float x, float z)
    {
        c->position[0] = c->centre[0] = x;
        c->position[2] = c->centre[2] = z;
        c->position[1] = 0.0f;
        c->centre[1] = 0.5f;
    }

    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    GameCamera camera_{};

private:
    WorldTextEntry* keptPool_ = nullptr;
    int32_t keptCursor_ = 0;
    GameCamera* keptCamera_ = nullptr;
    float (*keptClock_)() = nullptr;
    PricePanel keptPanel_;
    PickupGameState keptGame_;
    AIGameTakeOverServices keptTakeOvers_;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
};

// The row returns 0 on every call, so a script stays on this line for as long as the hint is
// wanted.
TEST_F(HintAndPurchaseRows, TagHintFloatsThePoundSignNearTheCharacterAndNeverFinishes)
{
    AIGameTestCharacterPool characters(true);
    CharacterInstance* self = characters.Add("Hero", kCharInUse | kCharActive);
    CharacterInstance* friendly = characters.Add("Friend", kCharInUse | kCharActive);
    ASSERT_NE(friendly, nullptr);
    // This is the index that Character_TagToIndex is expected to give for the hero once the row
    // has named Friend.
    friendly->playerIndex = 4;
    self->scaledRadius = 2.0f;
    Place(self, 10.0f, -3.0f);

    AIScriptInstance line{};
    // The null character must be caught before anything is drawn, and the row still returns 0, the
    // same as when it works.
    EXPECT_EQ(Row("TagHint", {"tagto=Friend"}, &line, nullptr), 0) << "no character: nothing";
    // The two bytes are the UTF-8 form of the pound sign.
    EXPECT_TRUE(Shown("\xC2\xA3").empty());

    EXPECT_EQ(Row("TagHint", {"tagto=Friend"}, &line, self), 0);
    ASSERT_NE(Character_TagToIndex(self), nullptr);
    EXPECT_EQ(*Character_TagToIndex(self), 4);
    EXPECT_EQ(camera_.mode, 2);
    auto shown = Shown("\xC2\xA3");
    ASSERT_EQ(shown.size(), 1u);
    // The text may drift around the centre. With a radius of 2.0, r is 0.1, so x may lie from 9.9
    // to 10.1 and z from -3.1 to -2.9. The height gets three quarters of that, from 0.425 to
    // 0.575.
    const float r = 0.05f * self->scaledRadius;
    EXPECT_NEAR(shown[0]->start[0], 10.0f, r + 1e-4f);
    EXPECT_NEAR(shown[0]->start[1], 0.5f, 0.75f * r + 1e-4f);
    EXPECT_NEAR(shown[0]->start[2], -3.0f, r + 1e-4f);
    EXPECT_FLOAT_EQ(shown[0]->size, 0.7f);
    EXPECT_GE(shown[0]->alpha, 80);
    EXPECT_LE(shown[0]->alpha, 128);
    EXPECT_EQ(shown[0]->flags, 0x1083u);

    // Two players on screen: hidden unless it may show to two players.
    PlayerSlots[0] = self;
    PlayerSlots[1] = friendly;
    // The hint from the earlier call is still in the pool and would be counted as new.
    ClearText();
    EXPECT_EQ(Row("TagHint", {}, &line, self, 0), 0);
    EXPECT_TRUE(Shown("\xC2\xA3").empty());
    // This is a first call again because it brings new words. use_in_two_player lets the hint show
    // with two players, and dont_use_two_player_cam gives camera mode 0 where the first hint gave
    // mode 2.
    EXPECT_EQ(Row("TagHint", {"use_in_two_player", "dont_use_two_player_cam"}, &line, self), 0);
    EXPECT_EQ(Shown("\xC2\xA3").size(), 1u);
    EXPECT_EQ(camera_.mode, 0);
}

// Follows one purchase through its gates in order: in reach, panel fully in, action button asked
// for, enough studs. The row returns 0 at each closed gate and takes nothing until all of them are
// open.
TEST_F(HintAndPurchaseRows, PurchaseWaitsForThePanelTheButtonAndTheStuds)
{
    // Keeps a copy of the collection because the global is about to point at a record on this
    // test's stack. The copy goes back at the end, before that record is gone.
    CollectionState* keptCollection = new CollectionState(gCollection);
    CollectionRecord priced{};
    // The record's type 7 is also the vendor's typeId, and that match is how the row arrives at
    // the price of 500.
    priced.type = 7;
    priced.price = 500;
    gCollection.records = &priced;
    gCollection.count = 1;

    AIGameTestCharacterPool characters(true);
    CharacterInstance* buyer = characters.Add("Hero", kCharInUse | kCharActive | kCharPlayerControlled);
    CharacterInstance* vendor = characters.Add("Vendor", kCharInUse | kCharActive);
    ASSERT_NE(vendor, nullptr);
    vendor->typeId = 7;
    // The tag byte starts at 2 and the action at 12, so that both changes can be seen after the
    // sale: the tag byte becomes 0 and the action -1.
    vendor->tagByte = 2;
    vendor->typeBlock.action.id = 12;
    GamePadState pad;
    buyer->typeBlock.control = &pad;
    // The word is 0x1000D, with bits 0, 2, 3 and 16 set. After the purchase the vendor is expected
    // to hold all of it and the buyer 0.
    buyer->controlWord = 0x10005u | 0x8u;
    PlayerSlots[0] = buyer;
    Place(buyer, 5.0f, 0.0f);
    Place(vendor, 0.0f, 0.0f);
    buyer->playerIndex = 0;
    // The marker number is looked for again below as the objectId of the icon in the text pool.
    gGameSwitches.purchaseMarker = 2;
    // Only its address matters, as a non-null stand for the icon's data. Being static, it stays
    // valid for as long as the switches hold that address.
    static int icon;
    gGameSwitches.purchaseIcon = WorldTextObject{&icon, &icon};

    // The game panel's character prompt follows the buyer coming within reach and leaving it.
    GamePanel* const keptPanel = gGamePanels[0];
    auto panel = std::make_unique<GamePanel>();
    gGamePanels[0] = panel.get();
    // The panel starts as if the prompt for character 7 were already up, so the call from too far
    // away has to take it down for the check to pass.
    panel->promptCharacter = 7;
    panel->promptValue = 1.0f;

    AIScriptInstance line{};
    // The buyer stands 5.0 from the vendor, a squared distance of 25, which is out of reach. The
    // question mark and the icon are still expected, so they do not depend on reach.
    EXPECT_EQ(Row("ProcCharacterPurchase", {"character=Vendor"}, &line, buyer), 0);
    EXPECT_EQ(gPricePanel.shown, 0.0f) << "too far away";
    EXPECT_EQ(panel->promptValue, 0.0f);
    ASSERT_EQ(Shown("?").size(), 1u);
    EXPECT_EQ(Shown("?")[0]->green, 200);
    int32_t icons = 0;
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        icons += gWorldTextPool[i].inUse && gWorldTextPool[i].objectId == 2;
    EXPECT_EQ(icons, 1);

    Place(buyer, 1.0f, 0.0f); // squared distance 1.0
    // A repeat call without words still finds the vendor, so the target named on the first call is
    // kept in line.
    EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 0);
    EXPECT_EQ(gPricePanel.shown, 1.0f);
    EXPECT_EQ(gPricePanel.characterId, 7);
    EXPECT_EQ(gPricePanel.price, 500);
    EXPECT_EQ(panel->promptValue, 1.0f);
    EXPECT_EQ(panel->promptCharacter, 7);
    EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 0) << "the panel is still sliding in";
    // The panel slides by the time passed in and stops at 1.0: 0.5 gives 0.5, and a further 0.75
    // would give 1.25 but is held at 1.0. A purchase can go through only from there.
    EXPECT_FLOAT_EQ(PricePanel_Update(&gPricePanel, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(PricePanel_Update(&gPricePanel, 0.75f), 1.0f);
    EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 0) << "no button";
    pad.requested = gCharButtons.action;
    // One stud short of the price. The button stays pressed for three calls, and the count must
    // still be 499 afterwards, so a refused purchase costs nothing.
    gPickupGame.sharedStuds = 499;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 0) << "too few studs";
    EXPECT_EQ(gPricePanel.shown, 1.0f);
    EXPECT_EQ(gPickupGame.sharedStuds, 499u);

    // 600 studs less the price of 500 leaves 100.
    gPickupGame.sharedStuds = 600;
    EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 1);
    EXPECT_EQ(gPickupGame.sharedStuds, 100u);
    EXPECT_EQ(vendor->tagByte, 0) << "taggable now";
    EXPECT_EQ(gPricePanel.shown, 0.0f);
    EXPECT_EQ(gPricePanel.purchased, 1);
    EXPECT_EQ(panel->promptValue, 0.0f) << "bought: the prompt goes";
    // The global pointer goes back before the panel is freed, so it never points at a deleted
    // object.
    gGamePanels[0] = keptPanel;
    panel.reset();
    EXPECT_EQ(vendor->typeBlock.action.id, -1) << "the reset switch clears its action";
    // The buyer's player steers the bought character now: the pad and the control word went with it,
    // and what the buyer keeps has bits 0, 2 and 16 cleared.
    EXPECT_EQ(vendor->playerIndex, 0);
    EXPECT_TRUE(vendor->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(buyer->stateFlags & kCharPlayerControlled);
    EXPECT_EQ(vendor->typeBlock.control, &pad);
    EXPECT_EQ(vendor->controlWord, 0x10005u | 0x8u);
    EXPECT_EQ(buyer->controlWord, 0u);

    // "DontResetContext" keeps the target's action; no target waits forever. The player steps back
    // into the buyer first.
    ASSERT_EQ(TakeOver_TagTo(vendor, buyer, 0), 1);
    ASSERT_TRUE(buyer->stateFlags & kCharPlayerControlled);
    // The first sale set the action to -1, so it is given a value again for the word
    // DontResetContext to preserve.
    vendor->typeBlock.action.id = 12;
    // Exactly the price is enough. PricePanel_Update has not run since the first sale and the pad
    // still asks for the action, so the next purchase can finish within a single call.
    gPickupGame.sharedStuds = 500;
    EXPECT_EQ(Row("ProcCharacterPurchase", {"character=Vendor", "DontResetContext"}, &line, buyer), 1);
    EXPECT_EQ(vendor->typeBlock.action.id, 12);
    EXPECT_EQ(Row("ProcCharacterPurchase", {"character=Nobody"}, &line, buyer), 0);
    // The repeat call after a name that was not found also returns 0, so the vendor from the
    // earlier purchase is not picked up again.
    EXPECT_EQ(Row("ProcCharacterPurchase", {}, &line, buyer, 0), 0);

    gCollection = *keptCollection;
    delete keptCollection;
}

TEST_F(LevelProgressRows, FadeCoverHoldsTheScreenBlackThenUncovers)
{
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    FadeBase* kept = gScreenFadeCurrent;
    const float keptFrame = Game_FrameTime;
    // A fixed frame of 0.25 seconds makes the hold countable: a BlackDuration of 0.5 lasts two
    // frames.
    Game_FrameTime = 0.25f;
    AIScriptInstance line{};
    EXPECT_EQ(Row("FadeCover", {"BlackDuration=0.5"}, &line), 0);
    ASSERT_EQ(gScreenFadeCurrent, gScreenFadeTable.kinds[6]);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2);
    EXPECT_EQ(ScreenFade_GetLevel(&gScreenFadeTable), 0.0f);
    // The hold must not begin at 0.99. If it did, the counted calls below would uncover one call
    // too early.
    ScreenFade_SetLevel(&gScreenFadeTable, 0.99f);
    EXPECT_EQ(Row("FadeCover", {}, &line, nullptr, 0), 0) << "not yet covered";
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
    // With the screen covered, this call and the next use up the 0.5 seconds at 0.25 each. The
    // third call finds the time spent, turns the direction from 2 to 1 and finishes.
    EXPECT_EQ(Row("FadeCover", {}, &line, nullptr, 0), 0);
    EXPECT_EQ(Row("FadeCover", {}, &line, nullptr, 0), 0);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2) << "held black for the duration";
    EXPECT_EQ(Row("FadeCover", {}, &line, nullptr, 0), 1);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 1);

    // No duration: uncovers as soon as the screen is covered.
    EXPECT_EQ(Row("FadeCover", {}, &line), 0);
    ScreenFade_SetLevel(&gScreenFadeTable, 1.0f);
    // Finishing on this very call also shows that the 0.5 from the earlier run was not carried
    // over in the same instance.
    EXPECT_EQ(Row("FadeCover", {}, &line, nullptr, 0), 1);
    // Stops the fade this test started before the old pointer returns, so no running fade is left
    // behind in the table.
    if (gScreenFadeCurrent)
        gScreenFadeCurrent->active = 0;
    gScreenFadeCurrent = kept;
    Game_FrameTime = keptFrame;
}

// Stud parts: the super-counter regions' reward and dropped coins.
class CoinRows : public pickup_test::PickupFixture {
protected:
    // Empties the region table after saving it, so a region found by a test was placed by that
    // test. With area 2 and episode 1, the tests expect the episode word to look in set 2, while
    // set 0 holds a level's own regions.
    void SetUp() override
    {
        PickupFixture::SetUp();
        std::memcpy(static_cast<void*>(keptRegions_), static_cast<const void*>(gSuperCounterRegions),
                    sizeof keptRegions_);
        keptValues_ = gPickupValues;
        for (SuperCounterRegion& r : gSuperCounterRegions)
            r = SuperCounterRegion{};
        area.index = 2;
        world.episode = 1;
    }
    void TearDown() override
    {
        gPickupValues = keptValues_;
        std::memcpy(static_cast<void*>(gSuperCounterRegions), static_cast<const void*>(keptRegions_),
                    sizeof keptRegions_);
        PickupFixture::TearDown();
    }

private:
    SuperCounterRegion keptRegions_[kSuperCounterRegions];
    PickupValueTable keptValues_;
};

TEST_F(CoinRows, SetSuperCounterPaysTheCurrentValueInsideARegionOfItsSet)
{
    AIGameTestCharacterPool characters;
    CharacterInstance* self = characters.Add("Hero", kCharInUse | kCharActive);
    Put(self, 4.0f, 0.0f, 4.0f);
    const uint64_t values[2] = {10, 20};
    // The last number is the current index, so the value paid is values[1], 20. An index of -1
    // means there is no current value and nothing is paid.
    gPickupValues = PickupValueTable{values, 2, 1};
    const float far[3] = {40.0f, 0.5f, 40.0f};
    // Both regions use id 3 but lie in different sets, so they exist side by side. The hero stands
    // only in the one of set 2, which is why the row without a word pays nothing.
    ASSERT_TRUE(SuperCounter_PlaceInSet(3, self->centre, 5, 2, 2)); // the episode's set
    ASSERT_TRUE(SuperCounter_PlaceInSet(3, far, 5, 2, 0));

    EXPECT_EQ(Row("SetSuperCounter", {}, nullptr, self), 1);
    EXPECT_EQ(LiveParts(), 0) << "the level's own set has no region here";
    EXPECT_EQ(Row("SetSuperCounter", {"episode"}, nullptr, self, 0), 1);
    EXPECT_EQ(LiveParts(), 0) << "first call only";
    // The word is found inside myEpisode, in any case, unlike the words of the boss row, which
    // must match whole.
    EXPECT_EQ(Row("SetSuperCounter", {"myEpisode"}, nullptr, self), 1);
    EXPECT_EQ(LiveParts(), 2) << "20 studs as two parts";

    // The two parts just paid out are removed, so the following check counts from zero.
    Parts_Reset();
    gPickupValues.current = -1;
    Row("SetSuperCounter", {"episode"}, nullptr, self);
    EXPECT_EQ(LiveParts(), 0) << "no current value";
    EXPECT_EQ(Row("SetSuperCounter", {"episode"}), 1) << "no character";

    // Placing again moves the region; other levels' regions go at the level start.
    ASSERT_TRUE(SuperCounter_PlaceInSet(3, far, 5, 2, 2));
    // The region with id 3 in set 2 moved from the hero to far, so the old place must fail and the
    // new one succeed. If placing had added a second region, the first check would still find the
    // old one.
    EXPECT_EQ(SuperCounter_TestPoint(self->centre, 2, 2, gSuperCounterRegions, kSuperCounterRegions), 0);
    EXPECT_EQ(SuperCounter_TestPoint(far, 2, 2, gSuperCounterRegions, kSuperCounterRegions), 1);
    EXPECT_EQ(SuperCounter_TestPoint(far, 1, 2, gSuperCounterRegions, kSuperCounterRegions), 0) << "another area";
    EXPECT_EQ(SuperCounter_TestPoint(far, 2, 2, gSuperCounterRegions, 0), 0) << "limit";
    // The regions so far were placed for level 5. Making the world play level 6 turns them into
    // another level's regions, so the reset removes them.
    LevelRecord level;
    level.index = 6;
    world.level = &level;
    SuperCounters_LevelReset(&world);
    EXPECT_EQ(SuperCounter_TestPoint(far, 2, 2, gSuperCounterRegions, kSuperCounterRegions), 0);
    SuperCounter_Place(4, far, &world); // the flow graph's placing: the level's own set
    EXPECT_EQ(SuperCounter_TestPoint(far, 2, 0, gSuperCounterRegions, kSuperCounterRegions), 1);
    EXPECT_EQ(Row("SetSuperCounter", {}, nullptr, self), 1);
    EXPECT_EQ(LiveParts(), 0) << "no current value still";
    // The region with id 4 was placed through the world while it played level 6, so a second reset
    // in that level has to keep it.
    SuperCounters_LevelReset(&world);
    EXPECT_EQ(SuperCounter_TestPoint(far, 2, 0, gSuperCounterRegions, kSuperCounterRegions), 1)
        << "the level's own regions stay";
    for (SuperCounterRegion& r : gSuperCounterRegions)
        r = SuperCounterRegion{};
    // The level record is local to this test, so the world must not keep pointing at it.
    world.level = nullptr;
    // Each id is new, so each takes a slot of its own until the table is full. The id 99 that
    // follows is new as well and finds no slot, and placing reports false.
    for (int32_t i = 0; i < kSuperCounterRegions; ++i)
        EXPECT_TRUE(SuperCounter_PlaceInSet(i, far, 5, 2, 0));
    EXPECT_FALSE(SuperCounter_PlaceInSet(99, far, 5, 2, 0)) << "the table is full";
}

// Without a character word the row's own character loses the studs, and with one only the named
// character does. The records are attached to slots 0 and 1, so each loss can be read separately.
TEST_F(CoinRows, LoseCoinsDropsTheTargetsStudsAndFlickers)
{
    AIGameTestCharacterPool characters(true);
    CharacterInstance* self = characters.Add("Hero", kCharInUse | kCharActive);
    CharacterInstance* other = characters.Add("Rival", kCharInUse | kCharActive);
    ASSERT_NE(other, nullptr);
    Put(self, 1.0f, 0.0f, 1.0f);
    Put(other, 3.0f, 0.0f, 3.0f);
    Pickups_AttachStudRecord(self, 0);
    Pickups_AttachStudRecord(other, 1);
    gPlayerStudRecords[0].studs = 1000;
    gPlayerStudRecords[1].studs = 1000;

    EXPECT_EQ(Row("LoseCoins", {"flickerTime=2.5"}, nullptr, self), 1);
    EXPECT_FLOAT_EQ(self->flickerTime, 2.5f);
    // The test asks only for fewer than 1000 studs, with parts lying in the world, and leaves the
    // exact number dropped open.
    EXPECT_LT(Studs(0), 1000u);
    EXPECT_GT(LiveParts(), 0);
    EXPECT_EQ(Studs(1), 1000u);

    // Clears the parts dropped by the hero before the second drop.
    Parts_Reset();
    Row("LoseCoins", {"character=Rival"}, nullptr, self);
    EXPECT_LT(Studs(1), 1000u);
    EXPECT_FLOAT_EQ(other->flickerTime, 1.0f) << "the default flicker";

    // An immune target keeps its studs only when immunity is asked about.
    gPlayerStudRecords[1].studs = 1000;
    // The flicker goes back to 0 because the earlier drop left it at 1.0, which would look the
    // same as a new default flicker.
    other->flickerTime = 0.0f;
    other->typeBlock.protectionTime = 1.0f;
    // With ignoreImmune a target whose protection time is running is left out entirely: it loses
    // no studs and does not flicker. Without the word the same target flickers for the default
    // 1.0.
    Row("LoseCoins", {"character=Rival", "ignoreImmune"}, nullptr, self);
    EXPECT_EQ(Studs(1), 1000u);
    EXPECT_FLOAT_EQ(other->flickerTime, 0.0f);
    Row("LoseCoins", {"character=Rival"}, nullptr, self);
    EXPECT_FLOAT_EQ(other->flickerTime, 1.0f) << "flickers even with nothing to drop";

    other->flickerTime = 0.0f;
    // An unknown name must not fall back to the row's own character or to the last target. The
    // next line repeats a valid name with first at 0, and neither call may start the rival's
    // flicker.
    Row("LoseCoins", {"character=Nobody"}, nullptr, self);
    Row("LoseCoins", {"character=Rival"}, nullptr, self, 0);
    EXPECT_FLOAT_EQ(other->flickerTime, 0.0f) << "nobody, and the first call only";
}

} // namespace
