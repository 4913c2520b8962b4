/*
 * Checks the ability prompts by calling each hint record's condition handler directly and reading
 * the result, the record's state and the global words the handler works on. The fixture swaps the
 * hint system, current world, save entries, brick count and last hub slot for its own plain set,
 * builds the records from the prompt table, and puts the globals back afterwards. A test then
 * changes one input at a time, so the order of its calls matters: some handlers use up the word
 * they read.
 */
#include "game/front-end/AbilityPrompts.h"

#include "game/hub/HubLevels.h"
#include "game/levels/GameWorld.h"
#include "game/progress/ProgressCounters.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {


// Owns everything the globals point at during a test: the world, its level and area, the save
// bytes and the memory for the hint records. Starts outside the hub, outside a lesson and with no
// gold bricks.
class AbilityPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHints_ = gHints;
        savedWorld_ = gCurrentWorld;
        savedProgress_ = gSaveData.levels;
        savedBricks_ = gGameRewards.goldBricks;
        savedHub_ = gHubLevels[kHubLevels - 1];
        savedTags_[0] = gHintTagFirstId;
        savedTags_[1] = gHintTagSecondId;
        // Cleared before the set-up below, so no current hint or count from earlier code carries
        // into the test.
        gHints = HintSystem{};
        // A plain level of a plain area; the fourth hub level is level 3 of the save entries.
        world_.level = &level_;
        world_.area = &area_;
        area_.flags = 0;
        level_.index = 2;
        builderHub_.index = 3;
        gCurrentWorld = &world_;
        progress_.assign(SaveLayout::kLevelCapacity * SaveLayout::kLevelEntryBytes, 0);
        // Taken after the assign, which may move the vector's storage.
        gSaveData.levels = progress_.data();
        gGameRewards.goldBricks = 0;
        gHubLevels[kHubLevels - 1] = &builderHub_;
        gSpellFailedFlag = gLessonResult = gLessonPromptPending = 0;
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        AbilityPrompts_Setup(&cursor, &end);
    }
    void TearDown() override
    {
        // The globals must let go of the fixture's members here, before those are destroyed with
        // it.
        gHints = savedHints_;
        gCurrentWorld = savedWorld_;
        gSaveData.levels = savedProgress_;
        gGameRewards.goldBricks = savedBricks_;
        gHubLevels[kHubLevels - 1] = savedHub_;
        gHintTagFirstId = savedTags_[0];
        gHintTagSecondId = savedTags_[1];
        gSpellFailedFlag = gLessonResult = gLessonPromptPending = 0;
    }
    void SetHub(bool on) { area_.flags = on ? kAreaHub : 0; }
    void SetLesson(bool on) { level_.flags2 = on ? 0x4000u : 0; }
    // Entry 3 matches builderHub_.index, and the flags sit in byte 3 of the entry.
    void MarkBuilderHubVisited() { progress_[3 * SaveLayout::kLevelEntryBytes + 3] |= 0x4u; }
    std::vector<uint8_t> region = std::vector<uint8_t>(64 * 1024);
    WorldInfo world_;
    LevelRecord level_, builderHub_;
    AreaRecord area_;
    std::vector<uint8_t> progress_;

private:
    HintSystem savedHints_;
    WorldInfo* savedWorld_ = nullptr;
    uint8_t* savedProgress_ = nullptr;
    uint8_t savedBricks_ = 0;
    LevelRecord* savedHub_ = nullptr;
    int32_t savedTags_[2] = {};
};

TEST_F(AbilityPromptsTest, TheTableHoldsEachIdOnceAndDisabledRowsNeverShow)
{
    // The set drops duplicates, so 88 distinct ids with lowest 1 and highest 88 can only be 1 to
    // 88 without a gap.
    std::set<int32_t> ids;
    for (const HintPromptRow& row : kAbilityPromptTable)
        ids.insert(row.id);
    EXPECT_EQ(ids.size(), 88u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 88);
    ASSERT_EQ(gHints.count, kAbilityPromptRecords);
    EXPECT_EQ(gHintTagFirstId, 1);
    EXPECT_EQ(gHintTagSecondId, 2);
    for (const HintPromptRow& row : kAbilityPromptTable) {
        HintRecord* record = Hint_FindById(row.id);
        ASSERT_NE(record, nullptr) << row.id;
        EXPECT_EQ(record->state, row.flag ? kHintPending : kHintOff) << row.id;
    }
    EXPECT_EQ(kAbilityPromptTable[3].flag, 0); // row 4
    // Id 4 is switched off in the table, so asking for it leaves no current hint. Id 5 follows to
    // prove that the same call does show an enabled row.
    Hint_ShowById(4, 0, 0);
    EXPECT_EQ(gHints.current, nullptr);
    Hint_ShowById(5, 0, 0);
    ASSERT_NE(gHints.current, nullptr);
    EXPECT_EQ(gHints.current->id, 5);
}

TEST_F(AbilityPromptsTest, TwoFailedCastsBetweenChecksGiveOnePrompt)
{
    HintRecord* record = Hint_FindById(kPromptSpellFailed);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->condition(record), 0);
    gSpellFailedFlag = 1;
    gSpellFailedFlag = 1; // a second failure before the check
    // The check uses the flag up: two failures only leave it at 1, so the first call gives 1 and
    // the next gives 0.
    EXPECT_EQ(record->condition(record), 1);
    EXPECT_EQ(record->condition(record), 0);
    gSpellFailedFlag = 1;
    SetHub(true); // the hub's flag keeps the prompt back
    EXPECT_EQ(record->condition(record), 0);
}

TEST_F(AbilityPromptsTest, TheBuilderPromptShowsAtMostThreeTimes)
{
    HintRecord* record = Hint_FindById(kPromptLevelBuilder);
    ASSERT_NE(record, nullptr);
    // Enough bricks from the start, so the hub alone holds the prompt back; 4 bricks and then the
    // level flag are tried the same way, each with the other conditions met.
    gGameRewards.goldBricks = 5;
    EXPECT_EQ(record->condition(record), 0); // not in the hub
    SetHub(true);
    gGameRewards.goldBricks = 4;
    EXPECT_EQ(record->condition(record), 0);
    gGameRewards.goldBricks = 5;
    level_.flags = 0x400u; // a no-prompts level
    EXPECT_EQ(record->condition(record), 0);
    level_.flags = 0;
    int32_t shown = 0;
    // Six checks against a limit of three: show counts 0, 1 and 2 let the prompt through, and from
    // 3 on it is refused and the record ends up done.
    for (int i = 0; i < 6; ++i)
        if (record->condition(record)) {
            ++shown;
            ++record->showCount; // the hint system counts each showing
        }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(record->state, kHintDone);
}

TEST_F(AbilityPromptsTest, TheBuilderPromptWaitsOnlyForAnUnvisitedBuilderHub)
{
    HintRecord* record = Hint_FindById(kPromptLevelBuilder);
    ASSERT_NE(record, nullptr);
    SetHub(true);
    gGameRewards.goldBricks = 5;
    MarkBuilderHubVisited();
    EXPECT_EQ(record->condition(record), 0);
    // With the slot empty there is no save entry to consult, so the visited bit set above no
    // longer counts.
    gHubLevels[kHubLevels - 1] = nullptr; // no builder hub in this game: the prompt may show
    EXPECT_EQ(record->condition(record), 1);
}

TEST_F(AbilityPromptsTest, LessonResultsPickTheirPrompt)
{
    HintRecord* complete = Hint_FindById(kPromptLessonComplete);
    HintRecord* learnt = Hint_FindById(kPromptLessonLearnt);
    HintRecord* failed = Hint_FindById(kPromptLessonNotLearnt);
    SetLesson(true);
    // In a lesson without a result the handler shows nothing, yet it still sets the pending word
    // to 1.
    EXPECT_EQ(complete->condition(complete), 0);
    EXPECT_EQ(gLessonPromptPending, 1);
    gLessonResult = 2;
    EXPECT_EQ(complete->condition(complete), 1);
    EXPECT_EQ(Hint_GetCurrentId(), kPromptLessonComplete); // requested: it shows
    // Entry 2 belongs to level_, whose index is 2.
    progress_[2 * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
    EXPECT_EQ(complete->condition(complete), 0) << "a completed level gives no lesson prompt";
    progress_[2 * SaveLayout::kLevelEntryBytes + 3] = 0;
    SetLesson(false);
    gLessonPromptPending = 2;
    // The result is still the 2 set earlier, so the failed prompt must refuse and leave the
    // pending word alone for the learnt prompt, which then clears it.
    EXPECT_EQ(failed->condition(failed), 0);
    EXPECT_EQ(learnt->condition(learnt), 1);
    EXPECT_EQ(gLessonPromptPending, 0);
    gLessonResult = 1;
    gLessonPromptPending = 2;
    EXPECT_EQ(learnt->condition(learnt), 0);
    EXPECT_EQ(failed->condition(failed), 1);
    EXPECT_EQ(gLessonPromptPending, 0);
}

} // namespace

namespace {

TEST(GamePromptIdsTest, TheStartUpInstallsThisGamesPromptIds)
{
    const GamePromptIds saved = gGamePromptIds;
    const int32_t savedFirst = gHintTagFirstId, savedSecond = gHintTagSecondId;
    // Everything goes back to -1 first, so the values checked below can only come from
    // Hints_InitGame.
    gGamePromptIds = GamePromptIds{};
    gHintTagFirstId = gHintTagSecondId = -1;
    Hints_InitGame();
    const GamePromptIds& p = gGamePromptIds;
    EXPECT_EQ(gHintTagFirstId, 1);
    EXPECT_EQ(gHintTagSecondId, 2);
    // Each pair holds the installed id and the expected one; the record count is 89, the 88 rows
    // plus the default record.
    const int32_t pairs[][2] = {{p.strength[0], 6},    {p.strength[1], 7},    {p.spellLetter[0], 8},
                                {p.spellLetter[1], 9}, {p.digging[0], 11},    {p.digging[2], 13},
                                {p.objectMove[0], 3},  {p.objectMove[1], 4},  {p.heavyCarry[0], 22},
                                {p.heavyCarry[1], 23}, {p.bookcase[0], 75},   {p.bookcase[1], 76},
                                {p.brewing[0], 20},    {p.brewing[1], 21},    {p.wrongIngredient, 35},
                                {p.freePlayToggle, 87}, {p.recordCount, 89}};
    for (const auto& pair : pairs)
        EXPECT_EQ(pair[0], pair[1]);
    // Each installed id names a row of the prompt table.
    for (int32_t id : {p.tag[0], p.strength[0], p.digging[1], p.brewing[1], p.wrongIngredient, p.freePlayToggle}) {
        bool found = false;
        for (const HintPromptRow& row : kAbilityPromptTable)
            found = found || row.id == id;
        EXPECT_TRUE(found) << id;
    }
    // Reached even when a check above fails, since EXPECT does not leave the test.
    gGamePromptIds = saved;
    gHintTagFirstId = savedFirst;
    gHintTagSecondId = savedSecond;
}

// The set-up hands the hint system its draw and its seen bits: a hint marked
// seen sets its bit, and the default draw shows the current hint.
TEST_F(AbilityPromptsTest, TheSetUpGivesTheHintsTheirDrawAndTheirSeenBits)
{
    EXPECT_EQ(gHints.draw, &Hint_DefaultDraw);
    EXPECT_EQ(gHints.doneBits, gHintSeenWords);
    EXPECT_EQ(gHints.doneWords, kHintSeenWords);
    // The fixture does not save the seen words, so the test keeps its own copy and writes it back
    // at the end.
    uint32_t before[kHintSeenWords];
    std::memcpy(before, gHintSeenWords, sizeof before);
    HintRecord* record = Hint_FindById(5);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->state, kHintPending);
    Hint_MarkSeen(5);
    EXPECT_EQ(record->state, kHintDone);
    // Comparing whole words avoids fixing which bit belongs to id 5.
    bool changed = false;
    for (int32_t i = 0; i < kHintSeenWords; ++i)
        changed |= gHintSeenWords[i] != before[i];
    EXPECT_TRUE(changed) << "the seen hint's bit is set";
    std::memcpy(gHintSeenWords, before, sizeof before);
}

} // namespace
