#include "game/front-end/AbilityPrompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

int32_t gHub = 0, gBricks = 0, gVisited = 0, gLesson = 0;
std::vector<int32_t> gRequests;

class AbilityPromptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gPromptServices;
        savedHints_ = gHints;
        savedTags_[0] = gHintTagFirstId;
        savedTags_[1] = gHintTagSecondId;
        gHints = HintSystem{};
        gHub = gBricks = gVisited = gLesson = 0;
        gRequests.clear();
        gPromptServices = PromptServices{};
        gPromptServices.hubArea = [] { return gHub; };
        gPromptServices.goldBricks = [] { return gBricks; };
        gPromptServices.builderHubVisited = [] { return gVisited; };
        gPromptServices.lessonLevel = [] { return gLesson; };
        gPromptServices.request = [](int32_t id) { gRequests.push_back(id); };
        gSpellFailedFlag = gLessonResult = gLessonPromptPending = 0;
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        AbilityPrompts_Setup(&cursor, &end);
    }
    void TearDown() override
    {
        gPromptServices = savedServices_;
        gHints = savedHints_;
        gHintTagFirstId = savedTags_[0];
        gHintTagSecondId = savedTags_[1];
        gSpellFailedFlag = gLessonResult = gLessonPromptPending = 0;
    }
    std::vector<uint8_t> region = std::vector<uint8_t>(64 * 1024);

private:
    PromptServices savedServices_;
    HintSystem savedHints_;
    int32_t savedTags_[2] = {};
};

TEST_F(AbilityPromptsTest, TheTableHoldsEachIdOnceAndDisabledRowsNeverShow)
{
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
    EXPECT_EQ(record->condition(record), 1);
    EXPECT_EQ(record->condition(record), 0);
    gSpellFailedFlag = 1;
    gHub = 1; // the hub's flag keeps the prompt back
    EXPECT_EQ(record->condition(record), 0);
}

TEST_F(AbilityPromptsTest, TheBuilderPromptShowsAtMostThreeTimes)
{
    HintRecord* record = Hint_FindById(kPromptLevelBuilder);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->condition(record), 0); // not in the hub
    gHub = 1;
    gBricks = 4;
    EXPECT_EQ(record->condition(record), 0);
    gBricks = 5;
    gVisited = 1;
    EXPECT_EQ(record->condition(record), 0);
    gVisited = 0;
    int32_t shown = 0;
    for (int i = 0; i < 6; ++i)
        if (record->condition(record)) {
            ++shown;
            ++record->showCount; // the hint system counts each showing
        }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(record->state, kHintDone);
}

TEST_F(AbilityPromptsTest, LessonResultsPickTheirPrompt)
{
    HintRecord* complete = Hint_FindById(kPromptLessonComplete);
    HintRecord* learnt = Hint_FindById(kPromptLessonLearnt);
    HintRecord* failed = Hint_FindById(kPromptLessonNotLearnt);
    gLesson = 1;
    EXPECT_EQ(complete->condition(complete), 0);
    EXPECT_EQ(gLessonPromptPending, 1);
    gLessonResult = 2;
    EXPECT_EQ(complete->condition(complete), 1);
    EXPECT_EQ(gRequests, std::vector<int32_t>{kPromptLessonComplete});
    gLesson = 0;
    gLessonPromptPending = 2;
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
    gGamePromptIds = GamePromptIds{};
    gHintTagFirstId = gHintTagSecondId = -1;
    Hints_InitGame();
    const GamePromptIds& p = gGamePromptIds;
    EXPECT_EQ(gHintTagFirstId, 1);
    EXPECT_EQ(gHintTagSecondId, 2);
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
    uint32_t before[kHintSeenWords];
    std::memcpy(before, gHintSeenWords, sizeof before);
    HintRecord* record = Hint_FindById(5);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->state, kHintPending);
    Hint_MarkSeen(5);
    EXPECT_EQ(record->state, kHintDone);
    bool changed = false;
    for (int32_t i = 0; i < kHintSeenWords; ++i)
        changed |= gHintSeenWords[i] != before[i];
    EXPECT_TRUE(changed) << "the seen hint's bit is set";
    std::memcpy(gHintSeenWords, before, sizeof before);
}

} // namespace
