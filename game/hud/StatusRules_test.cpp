// The game rules behind the status screen's begin, over a real save data
// block, area and level tables and the pickup code's stud counters; and the
// progress record's counters and reward operations.
#include "game/hud/StatusRules.h"
#include "game/hud/StatusRulesTestSupport_test.h"

#include "game/hud/GameTimers.h"
#include "game/hud/StatusPages.h"
#include "game/hud/StatusScreen.h"
#include "game/hud/StatusScreenRun.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/progress/ProgressCounters.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"

#include "game/levels/LevelSelection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Copies just the first count codes, so whatever lies in the unused slots of the sequence cannot
// affect a comparison.
std::vector<int32_t> Codes(const StatusSequence& s)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < s.count; ++i)
        out.push_back(s.codes[i]);
    return out;
}

// Works on the global counters without the fixture below, so it saves them first and puts them
// back itself. It uses EXPECT checks throughout, which carry on after a failure, so the restoring
// lines at the end are still reached.
TEST(GameProgressTest, StudsBankIntoTheTotalWithoutWrappingAndRewardsStopAtTheirCaps)
{
    const PickupGameState savedPickups = gPickupGame;
    PlayerStudRecord savedRecords[2] = {gPlayerStudRecords[0], gPlayerStudRecords[1]};
    const GameRewards savedRewards = gGameRewards;

    gPickupGame.sharedStuds = 1000;
    gPlayerStudRecords[0].studs = 250;
    gPlayerStudRecords[1].studs = 5;
    // Player -1 asks for both players together, 250 + 5 = 255, and a player index past the second
    // gives 0.
    EXPECT_EQ(Progress_PendingStuds(-1), 255u);
    EXPECT_EQ(Progress_PendingStuds(1), 5u);
    EXPECT_EQ(Progress_PendingStuds(2), 0u);
    // Banking adds the 255 pending studs to the shared 1000 and empties both records.
    Progress_BankPendingStuds();
    EXPECT_EQ(Progress_StudTotal(), 1255u);
    EXPECT_EQ(gPlayerStudRecords[0].studs, 0u);
    EXPECT_EQ(gPlayerStudRecords[1].studs, 0u);
    // Only 10 below the limit, so a plain addition of 100 would wrap round to 89.
    gPickupGame.sharedStuds = UINT64_MAX - 10;
    AddStudsStudTotal(100); // a total past the counter's range stays at its largest value
    EXPECT_EQ(Progress_StudTotal(), UINT64_MAX);

    gGameRewards = GameRewards{};
    // With a cap of 5 the count goes to 3, ignores the negative amount, is cut from 7 to 5, and
    // then stays there.
    gGameRewards.goldBrickCap = 5;
    Reward_AddGoldBricks(3);
    Reward_AddGoldBricks(-2);
    EXPECT_EQ(gGameRewards.goldBricks, 3);
    Reward_AddGoldBricks(4);
    EXPECT_EQ(gGameRewards.goldBricks, 5);
    Reward_AddGoldBricks(1);
    EXPECT_EQ(gGameRewards.goldBricks, 5);
    gGameRewards.goldBrickAmounts[kRewardBonus] = 0;
    // Four counts against a cap of 2 must leave 2.
    gGameRewards.extraCap = 2;
    for (int i = 0; i < 4; ++i)
        Reward_CountExtra();
    EXPECT_EQ(gGameRewards.extras, 2);

    // An empty queue answers -1. Three unlocks fit, the fourth is refused, and they come out in
    // the order they went in.
    EXPECT_EQ(Reward_TakeUnlock(), -1);
    EXPECT_TRUE(Reward_QueueUnlock(7));
    EXPECT_TRUE(Reward_QueueUnlock(9));
    EXPECT_TRUE(Reward_QueueUnlock(11));
    EXPECT_FALSE(Reward_QueueUnlock(13));
    EXPECT_FALSE(Reward_QueueUnlock(-1));
    EXPECT_EQ(Reward_TakeUnlock(), 7);
    EXPECT_EQ(Reward_TakeUnlock(), 9);
    EXPECT_EQ(Reward_TakeUnlock(), 11);
    EXPECT_EQ(Reward_TakeUnlock(), -1);

    gGameRewards = savedRewards;
    gPlayerStudRecords[0] = savedRecords[0];
    gPlayerStudRecords[1] = savedRecords[1];
    gPickupGame = savedPickups;
}

// Two areas (0 a story area, 1 a timed bonus area), three levels and a save block.
class StatusRulesTest : public ::testing::Test {
protected:
    // Without a save block the rules find no entries to write, so the assertion stops the test
    // early. The target of 1000 lies above the studs most tests hand in, which keeps the target
    // reward out of their sequences.
    void SetUp() override
    {
        ASSERT_TRUE(rules_.allocated());
        gPickupGame.studTarget = 1000;
    }
    // The rules for a world on the level in the area, then the sequence the screen builds.
    StatusSequence Finish(int32_t level, int32_t area, StatusState* state, StatusResults* results)
    {
        WorldInfo world;
        world.level = &levels_[level];
        world.levelIndex = level;
        world.areaIndex = area;
        world.area = &areas_[area];
        *state = StatusState{};
        // Noted before the rules run, because goldBrickGained compares the count after the awards
        // with this one.
        state->goldBricksAtBegin = gGameRewards.goldBricks;
        *results = StatusResults{};
        StatusRules_Results(&world, state, results);
        // The rules write the mode to the state alone, while the sequence is built from the
        // results, so it is carried over here.
        results->mode = state->mode;
        StatusSequence s;
        StatusScreen_BuildSequence(results, &s);
        return s;
    }
    // These readers spell out the entry sizes, 20 bytes for an area and 12 for a level, and must
    // agree with SaveLayout. An area's flags lie at byte 8 and its best time at byte 16.
    uint32_t AreaFlags(int32_t area) const { return gSaveData.block.U32(SaveLayout::kAreas + 20u * area + 8); }
    uint32_t LevelWord(int32_t level) const { return gSaveData.block.U32(SaveLayout::kLevels + 12u * level); }
    float Best(int32_t area) const { return gSaveData.block.F32(SaveLayout::kAreas + 20u * area + 16); }
    void SetBest(int32_t area, float t)
    {
        uint32_t bits;
        // Copies the float's bits unchanged, so a value that is no number also reaches the save
        // block as it is.
        std::memcpy(&bits, &t, sizeof bits);
        gSaveData.block.SetU32(SaveLayout::kAreas + 20u * area + 16, bits);
    }

    // Must stay declared before the two references below: members are initialised in declaration
    // order, and both references come from this object. Its destruction restores the globals it
    // keeps.
    StatusRulesWorld rules_;
    std::vector<AreaRecord>& areas_ = rules_.areas();
    std::vector<LevelRecord>& levels_ = rules_.levels();
};

TEST_F(StatusRulesTest, AStoryLevelFinishedTheFirstTimeCompletesItsAreaAndMovesThePendingStuds)
{
    gPlayerStudRecords[0].studs = 120;
    gPlayerStudRecords[1].studs = 30;
    gPickupGame.bonusStuds = 50;
    StatusState state;
    StatusResults results;
    StatusSequence s = Finish(0, 0, &state, &results);
    // Code 13 appears for the first completion and is gone from the replay's sequence further
    // down.
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{13, 2, 3, 9, 12, 11, 10}));
    EXPECT_TRUE(results.firstCompletion);
    EXPECT_EQ(state.firstCompletion, 1);
    EXPECT_TRUE(AreaFlags(0) & kAreaStoryCompleted);
    EXPECT_EQ(LevelWord(0) & (kLevelFirstMark | kLevelSecondMark), kLevelFirstMark);
    EXPECT_EQ(state.studWords[0], 120u);
    EXPECT_EQ(state.studWords[1], 30u);
    EXPECT_EQ(gPlayerStudRecords[0].studs, 0u); // the screen banks them now
    // The count is 120 + 30, while the total also takes in the 50 bonus studs.
    EXPECT_FLOAT_EQ(results.studCount, 150.0f);
    EXPECT_FLOAT_EQ(state.studTotal, 200.0f);
    EXPECT_FLOAT_EQ(state.studTarget, 1000.0f);

    // Played again: the area is completed already, nothing is awarded.
    gPlayerStudRecords[0].studs = 10;
    // The save block still holds the first finish, so the completed area blocks a second
    // completion.
    s = Finish(0, 0, &state, &results);
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{2, 3, 9, 12, 11, 10}));
    EXPECT_FALSE(results.firstCompletion);
}

// Each case finishes one level in area 0 under its own play flags, then checks the completion, the
// level's marks and the story-level result together.
TEST_F(StatusRulesTest, WhatAPlayCompletesFollowsThePlayModeAndTheLevelKind)
{
    struct Case {
        int32_t level;
        int32_t freePlay, freePlay2;
        bool first;
        uint32_t marks;
    };
    const Case cases[] = {
        {0, 0, 0, true, kLevelFirstMark},
        {0, 1, 0, false, kLevelSecondMark}, // free play sets only the second mark
        {0, 0, 1, false, 0},                // the second free-play flag holds completion off
        {2, 0, 0, false, 0},                // an intro level never completes its area
        {1, 0, 0, true, kLevelFirstMark},   // not a story level: no stud target pages
    };
    for (const Case& c : cases) {
        // Each case needs an empty save. Otherwise the area completed by the first case would keep
        // the later ones from setting any mark.
        std::memset(gSaveData.block.data, 0, kSaveDataBytes);
        gPlayState.freePlay = c.freePlay;
        gPlayState.freePlay2 = c.freePlay2;
        StatusState state;
        StatusResults results;
        Finish(c.level, 0, &state, &results);
        EXPECT_EQ(results.firstCompletion, c.first) << c.level << c.freePlay << c.freePlay2;
        EXPECT_EQ(LevelWord(c.level) & (kLevelFirstMark | kLevelSecondMark), c.marks) << c.level;
        // Level 0 alone carries the story-level flag in the fixture's tables.
        EXPECT_EQ(results.storyLevel, c.level == 0);
        EXPECT_EQ((state.flags & kStatusFreePlay) != 0, c.freePlay != 0);
    }
}

TEST_F(StatusRulesTest, TheStudTargetIsRewardedOncePerPlayModeWithItsGoldBricks)
{
    gGameRewards.goldBrickAmounts[kRewardStudTarget] = 1;
    // Exactly the target, which is enough because the rule accepts an equal count.
    gPlayerStudRecords[0].studs = 1000;
    StatusState state;
    StatusResults results;
    StatusSequence s = Finish(0, 0, &state, &results);
    EXPECT_TRUE(results.targetRewarded);
    EXPECT_TRUE(results.goldBrickGained);
    // Compared with a finish short of the target, code 1 stands in place of 2, and 19 joins for
    // the gained gold brick.
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{13, 1, 3, 19, 9, 12, 11, 10}));
    EXPECT_EQ(gGameRewards.goldBricks, 1);

    // Every finish empties the pending studs, so they are set again. Even 1500 earns nothing now,
    // since the level's story byte is already set.
    gPlayerStudRecords[0].studs = 1500;
    Finish(0, 0, &state, &results);
    EXPECT_FALSE(results.targetRewarded);
    EXPECT_FALSE(results.goldBrickGained);

    // Free play checks the other target byte, still 0, so the same level pays a second brick.
    gPlayState.freePlay = 1; // free play has its own reward
    gPlayerStudRecords[0].studs = 1000;
    Finish(0, 0, &state, &results);
    EXPECT_TRUE(results.targetRewarded);
    EXPECT_EQ(gGameRewards.goldBricks, 2);
}

TEST_F(StatusRulesTest, TheNextLevelNamesTheNextSlotAndAnotherChaptersAreaIsAnnounced)
{
    std::strcpy(levels_[1].name, "Next");
    // The continue level takes precedence over the area's own order, so level 1 is next although
    // it belongs to area 1.
    levels_[0].continueLevel = 1;
    levels_[1].areaIndex = 1;
    areas_[0].episodeNumber = 1;
    areas_[1].episodeNumber = 2;
    StatusState state;
    StatusResults results;
    StatusSequence s = Finish(0, 0, &state, &results);
    EXPECT_EQ(state.nextLevel, 1);
    EXPECT_EQ(state.nextArea, 1);
    EXPECT_STREQ(StatusScreen_GetNameSlot()->next, "Next");
    EXPECT_TRUE(state.flags & kStatusNewChapter);
    EXPECT_TRUE(results.chapterChanges);
    // Code 29 is here because the finish both completes the area and leads from chapter 1 into
    // chapter 2.
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{13, 29, 9, 12, 11, 10}));

    // The same chapter, and a level with nothing after it in its area.
    areas_[1].episodeNumber = 1;
    // The area is completed by now, but the flag is worked out apart from completion, so its
    // absence comes from the equal chapters.
    Finish(0, 0, &state, &results);
    EXPECT_FALSE(state.flags & kStatusNewChapter);
    areas_[0].levels[0] = 1;
    areas_[0].levels[1] = 2;
    areas_[0].levelCount = 2;
    Finish(1, 0, &state, &results);
    EXPECT_EQ(state.nextLevel, -1);
}

TEST_F(StatusRulesTest, ARescueFromPerilIsAwardedWithItsPage)
{
    gPickupGame.perilState = 1; // the rescued character still on its way
    StatusState state;
    StatusResults results;
    // Peril state 1 gives no award, yet this finish does complete the area. That is why code 13 is
    // missing from the sequence checked below.
    Finish(1, 0, &state, &results);
    EXPECT_FALSE(results.perilRescued);
    // Set after the first finish; the two bricks at the end therefore come from the second one
    // alone.
    gGameRewards.goldBrickAmounts[kRewardRescue] = 2;
    gPickupGame.perilState = kPerilRescued;
    const StatusSequence s = Finish(1, 0, &state, &results);
    EXPECT_TRUE(results.perilRescued);
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{39, 19, 9, 12, 11, 10}));
    EXPECT_EQ(s.messages[0], kMsgPeril);
    EXPECT_EQ(gGameRewards.goldBricks, 2);
}

// Follows one stored best through several finishes, each starting from what the one before left in
// the save: 60, 45, 40, and then a replaced value.
TEST_F(StatusRulesTest, ATimedAreaBeatenTheFirstTimeKeepsTheNewBestAndCompletesTheArea)
{
    // Adds the flag that lets a timed finish complete its area. With no episodes loaded the rules
    // read the area's flags, so level 0 being a plain story level does not matter.
    areas_[1].flags |= kAreaSuperBonus;
    // Equal to the target of 60, which still counts as not yet beaten, so the 45 that follows
    // earns the reward.
    SetBest(1, 60.0f); // a new game starts the best at the area's limit
    GameTimer_Set(&gGameTimers.areaChallenge, 45.0f);
    gGameRewards.goldBrickAmounts[kRewardBestTime] = 1;
    StatusState state;
    StatusResults results;
    StatusSequence s = Finish(0, 1, &state, &results);
    EXPECT_TRUE(results.timedArea);
    EXPECT_TRUE(results.newBest);
    EXPECT_TRUE(results.areaCompletes);
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{22, 21, 19, 9, 10, 11, 12}));
    EXPECT_FLOAT_EQ(state.oldBest, 60.0f);
    EXPECT_FLOAT_EQ(Best(1), 45.0f);
    EXPECT_TRUE(AreaFlags(1) & kAreaStoryCompleted);

    // Slower than the best: nothing new; faster again, but the best was already under the target.
    GameTimer_Set(&gGameTimers.areaChallenge, 50.0f);
    s = Finish(0, 1, &state, &results);
    EXPECT_FALSE(results.newBest);
    EXPECT_FALSE(results.areaCompletes);
    // Without a new best, code 20 stands where 22 stood, and 19 is gone because no brick was
    // gained.
    EXPECT_EQ(Codes(s), (std::vector<int32_t>{20, 21, 9, 10, 11, 12}));
    EXPECT_FLOAT_EQ(Best(1), 45.0f);
    GameTimer_Set(&gGameTimers.areaChallenge, 40.0f);
    // 40 beats the stored 45 and is kept, but 45 was already under 60, so the brick count stays at
    // 1.
    Finish(0, 1, &state, &results);
    EXPECT_FALSE(results.newBest);
    EXPECT_FLOAT_EQ(Best(1), 40.0f);
    EXPECT_EQ(gGameRewards.goldBricks, 1);

    // While the builder's mode word is set no best time is kept.
    gLevelSelection.builderMode = 1;
    GameTimer_Set(&gGameTimers.areaChallenge, 35.0f);
    // 35 would beat the stored 40, so an unchanged 40 shows that the mode word held the write
    // back.
    Finish(0, 1, &state, &results);
    EXPECT_FLOAT_EQ(Best(1), 40.0f);
    // The fixture does not keep gLevelSelection, so the word is cleared by hand for the finishes
    // that follow.
    gLevelSelection.builderMode = 0;

    // A stored best that is no number counts as none: the next time replaces it.
    SetBest(1, std::numeric_limits<float>::quiet_NaN());
    GameTimer_Set(&gGameTimers.areaChallenge, 70.0f);
    // Comparisons with such a value are false: the old best is not above 0, so 70 is stored, and
    // it is not at or above the target, so no reward follows.
    Finish(0, 1, &state, &results);
    EXPECT_FLOAT_EQ(Best(1), 70.0f);
    EXPECT_FALSE(results.newBest);
}

// Places area 1 in an episode to switch the source of the flags from the area to the level, then
// tries worlds that name no area.
TEST_F(StatusRulesTest, AnEpisodesAreaTakesItsBitsFromTheLevelAndAWorldWithoutAreaGivesNone)
{
    EpisodeRecord episodes[1];
    episodes[0].areas[0] = 1;
    episodes[0].areaCount = 1;
    gEpisodes = episodes;
    gEpisodeCount = 1;
    areas_[1].episodeNumber = 2;
    StatusState state;
    StatusResults results;
    Finish(0, 1, &state, &results); // the bonus bit is the area's, the level has none
    EXPECT_FALSE(results.timedArea);
    EXPECT_EQ(state.chapterRecord, &episodes[0]);
    // The chapter number comes from the area's episodeNumber, not from the episode's place in the
    // table.
    EXPECT_EQ(state.chapter, 2);
    EXPECT_EQ(state.area, 1);

    WorldInfo none;
    // The rules leave areaRecord alone when there is no area, so the pointer from the finish above
    // would remain without this reset.
    state = StatusState{};
    results = StatusResults{};
    StatusRules_Results(&none, &state, &results);
    EXPECT_EQ(state.area, -1);
    EXPECT_EQ(state.areaRecord, nullptr);
    // A null world takes the same route as one without an area: no save entry is found, and
    // nothing is completed.
    StatusRules_Results(nullptr, &state, &results);
    EXPECT_FALSE(results.firstCompletion);
}

} // namespace
