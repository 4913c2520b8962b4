/*
 * Tests two pieces of the level layer: the extra keywords a level block may hold, and the services
 * that end a level, track its progress and reset the state around it. The keyword fixture builds a
 * block of text, runs it through the level table reader and looks at the record that comes back.
 * The other fixture points the game's global tables at its own six levels, one area and completion
 * entries, and the tests then read results out of those arrays and globals. Because that state is
 * global, whatever a test borrows beyond its fixture must be put back before it ends.
 */
#include "game/front-end/LevelEnd.h"

#include "game/front-end/AreaLoading.h"
#include "game/front-end/LevelExtraKeywords.h"

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/DovanConfig.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayModes.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "ry2api/rycore/ryparse.h"

#include "ry2api/rycore/rymemorymanager.h"

#include "game/hud/GameTimers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;

// Reads level blocks through the level table reader with the game's keywords.
class LevelKeywordsTest : public ::testing::Test {
protected:
    void SetUp() override { LevelExtraKeywords_Install(); }
    void TearDown() override
    {
        LevelTable_SetExtraKeywords(nullptr);
        // These level pointers are global while the records Read makes live in the fixture's
        // arena, so none may stay set once the arena is gone.
        gTitlesLevel = gNewGameLevel = gNextStoryLevel = gLoadGameLevel = gIdentLevel = gLevelplayLevel = nullptr;
    }
    LevelRecord* Read(const std::string& body)
    {
        // The block is kept in a member because the parser is handed a pointer to its characters.
        // Each body line needs its own line end, or level_end would join the last keyword's line.
        text_ = "level_start\n dir levels\\a\n file a\n" + body + "level_end\n";
        RyParser* p = RyParOpenMem("levels.txt", text_.data(), static_cast<uint32_t>(text_.size()));
        // Every call starts at the front of the same arena, so a record from an earlier Read must
        // not be used after the next one.
        uint8_t* cursor = arena_.data();
        int32_t count = 0;
        LevelRecord* first = LevelTable_Read(p, &cursor, arena_.data() + arena_.size(), 4, &count, nullptr);
        RyParCloseFile(p);
        return first;
    }
    std::string text_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(sizeof(LevelRecord) * 4 + 64);
};

TEST_F(LevelKeywordsTest, LimitsAndSlideValues)
{
    // The first two keywords write the same field. Values outside a field's range are held at its
    // nearest end: 300 zipups become 255, while -4 shards and a slide scale of -2 become 0. The
    // antinode limit has a wider field and keeps 1000.
    LevelRecord* r = Read(" max_dynamic_flock_antinodes 7\n flock_extras 3\n lsv_scale -2\n max_zipups 300\n"
                          " max_gameantinodes 1000\n max_shards -4\n slide_speed 2.5\n Sound_Volume_Scale 0.5\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->maxDynamicFlockAntinodes, 3); // the later line wins
    EXPECT_EQ(r->slideScale, 0.0f);
    EXPECT_EQ(r->maxZipups, 255); // held at the field's range
    EXPECT_EQ(r->maxShards, 0);
    EXPECT_EQ(r->maxGameAntinodes, 1000);
    EXPECT_EQ(r->slideSpeed, 2.5f);
    EXPECT_EQ(r->soundVolumeScale, 0.5f);

    // The same two keywords in the other order now give 7, so the order of the lines decides and
    // not the keyword or the smaller value.
    r = Read(" flock_extras 3\n max_dynamic_flock_antinodes 7\n lsv_scale 1.5\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->maxDynamicFlockAntinodes, 7);
    EXPECT_EQ(r->slideScale, 1.5f);
}

TEST_F(LevelKeywordsTest, SoundSettingAndPackLinesArePassedOverAndTheNextLineIsRead)
{
    // The sound lines carry different numbers of words. Reading 9 from the last line shows that
    // each was passed over to its end and that none of its words was taken for a keyword.
    LevelRecord* r = Read(" Sound_PAK PC a b c d e f g\n Sound_PAK other x\n Sound_FallOff near 2\n SampleOverride x y\n"
                          " GroupOverride g 1\n SampleUngroup s\n SampleDisable s\n GlobalReverb hall\n"
                          " max_tightropes 9\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->maxTightropes, 9);
}

TEST_F(LevelKeywordsTest, AGlobalReverbLineGivesTheLevelItsReverbAndALaterLineReplacesIt)
{
    LevelRecord* r = Read(" max_zipups 4\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->globalReverb.present, 0);

    // Only three values are named here, so gain and density show the defaults, 0 and 100, that any
    // unnamed value takes.
    r = Read(" GlobalReverb WetMix 0.35 Decay 2.5 RoomSize 60\n max_zipups 4\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->globalReverb.present, 1);
    EXPECT_FLOAT_EQ(r->globalReverb.wetMix, 0.35f);
    EXPECT_FLOAT_EQ(r->globalReverb.decay, 2.5f);
    EXPECT_FLOAT_EQ(r->globalReverb.roomSize, 60.0f);
    EXPECT_FLOAT_EQ(r->globalReverb.gain, 0.0f);
    EXPECT_FLOAT_EQ(r->globalReverb.density, 100.0f);
    EXPECT_EQ(r->maxZipups, 4) << "the reverb reads only its own line";

    // A second line starts again from the defaults; an empty one gives only them.
    r = Read(" GlobalReverb gain -0.5 density 7\n GlobalReverb\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->globalReverb.present, 1);
    EXPECT_FLOAT_EQ(r->globalReverb.gain, 0.0f);
    EXPECT_FLOAT_EQ(r->globalReverb.density, 100.0f);
    // Without the empty second line the same values do arrive, which proves that it was that line
    // which brought the defaults back above.
    r = Read(" GlobalReverb gain -0.5 density 7\n");
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->globalReverb.gain, -0.5f);
    EXPECT_FLOAT_EQ(r->globalReverb.density, 7.0f);
}

// Level services over a small level table, two areas and the completion table.
class LevelEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each level's index equals its place in the array and in the completion table, so
        // times_[n] is the entry of the level named "Ln".
        for (int i = 0; i < 6; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = static_cast<int16_t>(i);
            snprintf(levels_[i].name, sizeof levels_[i].name, "L%d", i);
            levels_[i].areaIndex = 0;
        }
        gLevels = levels_;
        gLevelCount = 6;
        area_ = AreaRecord{};
        // The area lists levels 2 and 3 only. The world's level, 1, belongs to the area by its
        // areaIndex but is not in the list, so a result of 2 or 3 can only come from the list.
        area_.levels[0] = 2;
        area_.levels[1] = 3;
        area_.levelCount = 2;
        gAreas = &area_;
        gAreaCount = 1;
        gLevelBestTimes = times_;
        gLevelBestTimeCount = 6;
        world_.level = &levels_[1];
        world_.levelIndex = 1;
        world_.area = &area_;
        gCurrentWorld = &world_;
        calls_.clear();
        gCalls = &calls_;
    }
    void TearDown() override
    {
        LevelsTest_ClearCatalogues();
        // From here on the globals are taken off the fixture's members, which are destroyed right
        // after, and set to the values the next test expects to start from.
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        gCurrentWorld = nullptr;
        gCurrentLevelIndex = -1;
        gCurrentAreaIndex = -1;
        gPlayState = PlayState{};
        gLevelEnd = LevelEndState{};
        gSpecialRun = SpecialRunState{};
        gLevelCounters = LevelCounters{};
        gSpecialRunPairs = nullptr;
        gSpecialRunPairCount = 0;
        gAreaLoadedData.areaSceneSlot = -1;
        memset(gAIGameEffectSwitch, 0, sizeof gAIGameEffectSwitch);
    }
    LevelRecord levels_[6];
    AreaRecord area_;
    LevelBestTime times_[6];
    WorldInfo world_;
    std::vector<std::string> calls_;
};

TEST_F(LevelEndTest, SwitchMaskAndEffectSwitches)
{
    // Zeroed first so that the ones checked below must have been written by Switches_Apply.
    memset(gAIGameEffectSwitch, 0, sizeof gAIGameEffectSwitch);
    Switches_Apply(nullptr);
    for (int n = 0; n < kLevelSwitches; ++n)
        ASSERT_EQ(gAIGameEffectSwitch[n], 1) << n;

    LevelProgressRecord record;
    // A set bit turns its effect switch off. Switch 5 is bit 5 of word 0, and switch 127 is bit 31
    // of word 3, the last bit of the mask.
    EXPECT_EQ(LevelProgress_SetSwitch(&record, 5, 0), 1);
    EXPECT_EQ(LevelProgress_SetSwitch(&record, 127, 0), 1);
    Switches_Apply(&record);
    for (int n = 0; n < kLevelSwitches; ++n)
        EXPECT_EQ(gAIGameEffectSwitch[n], n == 5 || n == 127 ? 0 : 1) << n;
    EXPECT_EQ(record.switches[0], 1u << 5);

    const LevelProgressRecord before = record;
    // 128 is the first number past the mask. A refused number returns 0 before any word is
    // touched, whether it was to be set or cleared.
    for (int32_t bad : {128, 200, -1}) {
        EXPECT_EQ(LevelProgress_SetSwitch(&record, bad, 0), 0);
        EXPECT_EQ(LevelProgress_SetSwitch(&record, bad, 1), 0);
    }
    EXPECT_EQ(memcmp(record.switches, before.switches, sizeof record.switches), 0);
    EXPECT_EQ(LevelProgress_SetSwitch(nullptr, 3, 0), 0);
    EXPECT_EQ(LevelProgress_SetSwitch(&record, 5, 7), 1); // any non-zero clear flag clears
    EXPECT_EQ(record.switches[0], 0u);
}

TEST_F(LevelEndTest, OnlyTheFirstCompletionClearsTheExitFlag)
{
    // The chosen level is 4 but the world is still on level 1. The completion goes by the world's
    // level, so entry 1 gets bit 24.
    gCurrentLevelIndex = 4;
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(gLevelEnd.exitFlag, 0);
    EXPECT_TRUE(times_[1].flags & (1u << 24));
    // Bit 24 is already set by now, so this is no first completion and the exit flag raised at the
    // start of Level_Exit stays up.
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(gLevelEnd.exitFlag, 1);

    // In free play the completion is marked with bit 25 and never counts as a first one.
    gPlayState.freePlay = 1;
    // Only the level pointer moves; world_.levelIndex still says 1. The pointer is asked first, so
    // entry 5 is the one marked.
    world_.level = &levels_[5];
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(times_[5].flags, 1u << 25);
    EXPECT_EQ(gLevelEnd.exitFlag, 1);
}

// A completed level keeps the fastest time its level clock showed at the finish; a level without
// a clock has no time to keep.
TEST_F(LevelEndTest, ACompletionKeepsTheFastestTimeOfTheLevelsClock)
{
    const GameTimerSet savedTimers = gGameTimers;
    levels_[1].flags |= kLevelFlagLevelClock;
    struct Case {
        float clock, best;
    } cases[] = {{42.5f, 42.5f}, {50.0f, 42.5f}, {30.0f, 30.0f}};
    // The cases build on one another through the same entry: 42.5 is the first time kept, 50 is
    // slower and leaves it, and 30 is faster and replaces it.
    for (const Case& c : cases) {
        GameTimer_Set(&gGameTimers.levelClock, c.clock);
        Level_Exit(nullptr, nullptr, 1);
        EXPECT_FLOAT_EQ(times_[1].bestTime, c.best) << c.clock;
    }
    levels_[1].flags &= ~kLevelFlagLevelClock;
    times_[1].bestTime = 0.0f;
    GameTimer_Set(&gGameTimers.levelClock, 12.0f);
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(times_[1].bestTime, 0.0f);
    gGameTimers = savedTimers;
    // Each completion also leaves its finishing time in this global, so it is cleared along with
    // the timers.
    gLevelSelection.currentTime = 0.0f;
}

TEST_F(LevelEndTest, ACompletionRecordsTheCharactersInThePlayersSlots)
{
    // The player slots as the game fills them; an empty second slot stores nothing for it.
    CharacterInstance* const kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    auto first = std::make_unique<CharacterInstance>();
    first->typeId = 17;
    PlayerSlots[0] = first.get();
    PlayerSlots[1] = nullptr;
    // A value no character here has: it would be overwritten if an empty slot stored anything.
    times_[1].freePlayChars[1] = 99;
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(times_[1].freePlayChars[0], 17);
    EXPECT_EQ(times_[1].freePlayChars[1], 99);

    auto second = std::make_unique<CharacterInstance>();
    second->typeId = 23;
    PlayerSlots[1] = second.get();
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(times_[1].freePlayChars[0], 17);
    EXPECT_EQ(times_[1].freePlayChars[1], 23);
    // The slots are global and the characters die with this scope, so the kept pointers must go
    // back first.
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
}

TEST_F(LevelEndTest, CompletionStoresThePlayersAndTheSpecialRunBits)
{
    CharacterInstance* const kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance players[2];
    players[0].typeId = 10;
    players[1].typeId = 11;
    PlayerSlots[0] = &players[0];
    PlayerSlots[1] = &players[1];
    gCurrentLevelIndex = 3;
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_EQ(times_[1].freePlayChars[0], 10);
    EXPECT_EQ(times_[1].freePlayChars[1], 11);
    EXPECT_EQ(times_[3].freePlayChars[0], -1) << "the level table pairs no level: no partner";

    static const LevelNamePair pairs[] = {{"L1", "L4"}, {"L0", "L5"}};
    gSpecialRunPairs = pairs;
    gSpecialRunPairCount = 2;
    gSpecialRun.active = 1;
    // A fresh entry drops the characters 10 and 11 stored above, so a -1 below shows that the
    // special run stored none.
    times_[1] = LevelBestTime{};
    // With subFlag at 0 the run goes through the name pairs. The world's level is L1, so the first
    // pair marks L4 at entry 4; the second pair starts with L0 and leaves entry 5 alone.
    Level_Exit(nullptr, nullptr, 1);
    EXPECT_TRUE(times_[1].flags & (1u << 27));
    EXPECT_TRUE(times_[4].flags & (1u << 27));
    EXPECT_FALSE(times_[5].flags & (1u << 27));
    EXPECT_EQ(times_[1].freePlayChars[0], -1); // a special run keeps the characters
    EXPECT_EQ(gSpecialRun.completed, 1);
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
}

TEST_F(LevelEndTest, LeavingUnfinished)
{
    // Free play with a chosen level of flag bit 6: back to the area's level.
    gPlayState.freePlay = 1;
    levels_[4].flags = kLevelMidtro;
    gCurrentLevelIndex = 4;
    // Free play passes over the target, so level 5 is not taken. Level_MarkFinishedAndChooseNext
    // settles on level 2, the first in the area's list, and marks the world's level with bit 25.
    Level_Exit(nullptr, &levels_[5], 0);
    EXPECT_EQ(gCurrentLevelIndex, 2);
    EXPECT_EQ(gLevelEnd.exitFlag, 1);
    EXPECT_EQ(gLevelEnd.leaving, 1);
    EXPECT_EQ(times_[1].flags, 1u << 25);
    EXPECT_TRUE(calls_.empty()); // never through the door network

    // A plain chosen level stays; none chosen takes the area's level too.
    levels_[4].flags = 0;
    gCurrentLevelIndex = 4;
    Level_Exit(nullptr, nullptr, 0);
    EXPECT_EQ(gCurrentLevelIndex, 4);
    gCurrentLevelIndex = -1;
    Level_Exit(nullptr, nullptr, 0);
    EXPECT_EQ(gCurrentLevelIndex, 2);

    // Story play: a target is gone to at once; without one the level is marked with bit 24.
    gPlayState.freePlay = 0;
    // The free play part left leaving at 1 and bit 25 in the entry; both are wiped so that the
    // checks below see only what story play does.
    gLevelEnd = LevelEndState{};
    times_[1] = LevelBestTime{};
    // The name is in no cutscene table, so nothing is queued and the exit falls through to the
    // target. It returns before leaving is set.
    Level_Exit("no such cutscene", &levels_[5], 0);
    EXPECT_EQ(gCurrentLevelIndex, 5);
    EXPECT_EQ(gLevelEnd.leaving, 0);
    Level_Exit(nullptr, nullptr, 0);
    EXPECT_EQ(times_[1].flags, 1u << 24);
    EXPECT_EQ(gCurrentLevelIndex, 5);
}

TEST_F(LevelEndTest, ProgressSelectCarriesHeldItemsAndSwitches)
{
    // The game progress's own records of the level table's levels.
    LevelProgressRecord* records = gLevelProgressRecords;
    // The records last for the whole program, so they are blank before and after. Without the
    // second pass they would keep a pointer to the local item.
    for (int i = 0; i < 6; ++i)
        records[i] = LevelProgressRecord{};
    EXPECT_EQ(LevelProgress_Record(5), &records[5]);
    EXPECT_EQ(LevelProgress_Record(6), nullptr); // past the level table
    EXPECT_EQ(LevelProgress_Record(-1), nullptr);
    uint8_t item[4] = {1};
    records[1].held[3] = item;
    records[1].switches[2] = 0x10;
    // Bit 1 of a record's flags becomes bit 0 of worldFlags when the record is selected: 2 >> 1
    // gives 1.
    records[1].flags = 2;
    LevelProgress_Select(&world_, 1);
    EXPECT_EQ(gLevelEnd.worldProgress, &records[1]);
    EXPECT_EQ(gLevelEnd.worldFlags & 1u, 1u);
    // Held items and switches are copied from record 1, but its flags are not. Record 0 has no bit
    // 1, so worldFlags bit 0 drops to 0, and index 0 gets bit 0 of its own flags.
    LevelProgress_Select(&world_, 0);
    EXPECT_EQ(records[0].held[3], item);
    EXPECT_EQ(records[0].switches[2], 0x10u);
    EXPECT_EQ(records[0].flags & 1u, 1u);
    EXPECT_EQ(gLevelEnd.worldFlags & 1u, 0u);
    // An index past the table detaches both pointers, so a later selection would have no earlier
    // record to carry items from.
    LevelProgress_Select(&world_, 9);
    EXPECT_EQ(gLevelEnd.worldProgress, nullptr);
    EXPECT_EQ(gLevelEnd.tableProgress, nullptr);
    for (int i = 0; i < 6; ++i)
        records[i] = LevelProgressRecord{};

    // Nothing releases a held item: the references and their bytes stay.
    uint8_t a[2] = {1, 1};
    LevelProgressRecord held;
    held.held[0] = a;
    LevelProgress_ReleaseHeld(&held);
    LevelProgress_ReleaseHeld(nullptr);
    EXPECT_EQ(held.held[0], a);
    EXPECT_EQ(a[0], 1);
}

TEST_F(LevelEndTest, ResetsAndTheReturnHub)
{
    gLevelCounters.counts[1] = 5;
    gLevelCounters.flags = 0xFF;
    gCurrentAreaIndex = 0;
    gLevelCounters.paired[0] = gLevelCounters.paired[1] = 7;
    Scoring_ResetForLevel();
    EXPECT_EQ(gLevelCounters.counts[1], 0);
    // Only the low five bits are cleared: 0xFF without 0x1F leaves 0xE0.
    EXPECT_EQ(gLevelCounters.flags, 0xE0u);
    EXPECT_EQ(gLevelCounters.ids[2], 0xFFFF);
    EXPECT_EQ(gLevelCounters.paired[0], 0) << "no area progress byte is kept";
    gLevelCounters.paired[1] = 7;
    // Area -1 stands for no area here, and the word stays even with the flag given.
    Items_ResetForArea(-1, 1);
    EXPECT_EQ(gLevelCounters.paired[1], 7);
    Items_ResetForArea(0, 1);
    EXPECT_EQ(gLevelCounters.paired[1], 0);
    EXPECT_EQ(gLevelCounters.paired[0], 0);

    LevelRecord titles;
    gTitlesLevel = &titles;
    gCurrentLevelIndex = -1;
    Level_FindReturnHub();
    EXPECT_EQ(gLevelEnd.returnHub, &titles);
    // Level 1 leads to the area, whose list is searched in order: level 2 lacks bit 6 of the
    // second flag word, so level 3 is taken.
    gCurrentLevelIndex = 1;
    levels_[3].flags2 = 1u << 6;
    Level_FindReturnHub();
    EXPECT_EQ(gLevelEnd.returnHub, &levels_[3]);
    levels_[3].flags2 = 0;
    Level_FindReturnHub(); // the area lists none: unchanged
    EXPECT_EQ(gLevelEnd.returnHub, &levels_[3]);
}

TEST_F(LevelEndTest, AreaReleaseKeepsASameAreaReentryAndPopsOnlyTheContextTheLoadPushed)
{
    // The area's scene table entry stands for the area's scenes: a change of area gives it up.
    const auto release = [this] {
        const size_t before = calls_.size();
        // Any slot other than -1 will do. Releasing the scenes sets it back to -1, and the helper
        // notes that as one "area" entry.
        gAreaLoadedData.areaSceneSlot = 7;
        Area_ReleaseBeforeChange();
        if (gAreaLoadedData.areaSceneSlot == -1)
            calls_.insert(calls_.begin() + static_cast<std::ptrdiff_t>(before), "area");
    };
    RyMemInit(); // the global heap, whose contexts the game pushes and pops
    RyMemHeap* heap = RyMemGlobalHeap();
    ASSERT_NE(heap, nullptr);
    const int32_t keptDoor = gDoorDestination;
    LevelRecord* const keptPending = gPendingLevel;
    const int32_t keptPushed = gAreaLoad.contextsPushed;
    // Context depths are compared with this one, as the heap may already hold contexts from
    // elsewhere.
    const uint32_t depth = heap->m_currentContext;
    gDoorDestination = -1;
    gAreaLoad.contextsPushed = 0;

    // The change heads for a level of the current area: a re-entry keeps it all.
    gCurrentAreaIndex = 0;
    gPendingLevel = &levels_[2];
    release();
    EXPECT_TRUE(calls_.empty());

    // Another area with no context pushed for this one (the background
    // setting on): the game's own contexts stay.
    levels_[4].areaIndex = 1;
    gPendingLevel = &levels_[4];
    RyMemPushContext("Game");
    release();
    EXPECT_EQ(calls_, (std::vector<std::string>{"area"}));
    EXPECT_EQ(heap->m_currentContext, depth + 1);
    calls_.clear();

    // The area's own context goes with it, once.
    RyMemPushContext("forest");
    // The depth is now two above the start. The counter of 1 lets one pop through and falls to 0,
    // so the second release leaves the "Game" context in place.
    gAreaLoad.contextsPushed = 1;
    release();
    EXPECT_EQ(heap->m_currentContext, depth + 1);
    EXPECT_EQ(gAreaLoad.contextsPushed, 0);
    release();
    EXPECT_EQ(heap->m_currentContext, depth + 1);
    calls_.clear();

    // A special run always starts the area afresh, even a re-entry.
    gSpecialRun.active = 1;
    gPendingLevel = &levels_[2];
    release();
    EXPECT_EQ(calls_, (std::vector<std::string>{"area"}));
    calls_.clear();
    gSpecialRun.active = 0;

    RyMemPopContext();
    EXPECT_EQ(heap->m_currentContext, depth);
    gAreaLoad.contextsPushed = keptPushed;
    gDoorDestination = keptDoor;
    gPendingLevel = keptPending;

    // The game object answers; without one there is none.
    IKuboGame* const keptGame = gKuboGame;
    cKuboApiConfig* const keptConfig = gGameConfigObject;
    // Put aside before either game object is built, and restored once both are destroyed at the
    // end of the block.
    gGameConfigObject = nullptr;
    {
        DovanGame dovan;
        DefaultGame plain;
        gKuboGame = &dovan;
        // The answer is the first word of the second budget the game object fills in, so it
        // changes with the class behind gKuboGame.
        EXPECT_EQ(Game_GetFirstMemorySize(), 0x2200000u);
        gKuboGame = &plain;
        EXPECT_EQ(Game_GetFirstMemorySize(), 0x2900000u);
        gKuboGame = nullptr;
        EXPECT_EQ(Game_GetFirstMemorySize(), 0u);
    }
    gKuboGame = keptGame;
    gGameConfigObject = keptConfig;
}

} // namespace

// Leaving unfinished in story play with a cutscene of the level: the world's
// cutscene of that name joins the play queue and no level is chosen.
TEST_F(LevelEndTest, LeavingWithALevelCutsceneQueuesItInTheWorldsSet)
{
    char name[] = "outro";
    CutsceneDef def;
    def.name = name;
    CutsceneDef* const savedDefs = gCutsceneDefs;
    const int32_t savedCount = gCutsceneDefCount;
    // Two lookups have to succeed: the name is found in this definition table, then the world's
    // own set must hold an object for that definition.
    gCutsceneDefs = &def;
    gCutsceneDefCount = 1;
    SceneAnimInstance instance{};
    LevelCutscene outro;
    outro.def = &def;
    outro.instance = &instance;
    LevelCutscene* objects[1] = {&outro};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 1;
    world_.cutscenes = &set;
    const CutsceneState saved = gCutscenes;
    // Starting from an empty queue makes a count of 1 mean this cutscene alone.
    gCutscenes = CutsceneState{};

    gCurrentLevelIndex = 4;
    // A target is given as well, but the queued cutscene is tried first and ends the exit, so
    // level 5 is never chosen.
    Level_Exit("outro", &levels_[5], 0);
    EXPECT_EQ(gCutscenes.queueCount, 1);
    EXPECT_EQ(gCutscenes.queue[0], &outro);
    EXPECT_EQ(gCurrentLevelIndex, 4) << "the cutscene takes over";
    EXPECT_EQ(gLevelEnd.leaving, 0);

    // The queue, the world and the definition table all point at locals of this test, so each is
    // restored before they go.
    gCutscenes = saved;
    world_.cutscenes = nullptr;
    gCutsceneDefs = savedDefs;
    gCutsceneDefCount = savedCount;
}
