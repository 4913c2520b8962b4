/*
 * Checks the status screen's rules apart from the running screen: the results of a level go in,
 * and a page sequence, a percentage, a stud step or a page record comes out. These tests need no
 * page handlers or players. Awards are the exception to plain input and output, as they also count
 * up the global gGameRewards, which the award test saves and restores.
 */
#include "game/hud/StatusScreen.h"
#include "game/progress/ProgressCounters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies the codes up to the kStatusEnd entry, so a sequence that lacks this end mark would be
// read past its array.
std::vector<int32_t> Codes(const StatusSequence& s)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; s.codes[i] != kStatusEnd; ++i)
        out.push_back(s.codes[i]);
    return out;
}

TEST(StatusScreenTest, SequencesFollowTheResults)
{
    struct Case {
        const char* what;
        StatusResults results;
        std::vector<int32_t> codes;
    };
    StatusResults story;
    story.firstCompletion = true;
    story.storyLevel = true;
    story.studCount = 120.0f;
    StatusResults timed;
    timed.timedArea = true;
    timed.newBest = true;
    timed.areaCompletes = true;
    StatusResults challenge;
    challenge.mode = 2;
    challenge.challengeFirst = true;
    StatusResults flagged = story;
    flagged.flags = kStatusFlag12;
    flagged.firstCompletion = false;
    flagged.extrasCollected = 2;
    StatusResults nine, other;
    nine.argument = 9;
    other.argument = 40;
    const Case cases[] = {
        {"story, first time, below target", story, {13, 2, 3, 9, 12, 11, 10}},
        {"timed area, first time, new best", timed, {22, 21, 9, 10, 11, 12}},
        {"challenge mode 2, first time", challenge, {23, 25, 9, 10, 11, 12}},
        {"flag 12 with two extras", flagged, {37, 37, 3, 12, 11, 10}},
        {"argument 9", nine, {9, 10}},
        {"another argument", other, {40, 11, 10}},
    };
    for (const Case& c : cases) {
        StatusSequence s;
        StatusScreen_BuildSequence(&c.results, &s);
        EXPECT_EQ(Codes(s), c.codes) << c.what;
    }

    // The sequence starts 22, 21, so award slot 0 belongs to the completion page and slot 1 to the
    // best-time page. The messages come in the other order, best time first: they do not follow
    // the pages.
    StatusSequence s;
    StatusScreen_BuildSequence(&timed, &s);
    EXPECT_EQ(s.awards[0], 1) << "the completion page carries its award";
    EXPECT_EQ(s.awards[1], 1) << "the best-time page carries its award";
    EXPECT_EQ(s.messageCount, 2);
    EXPECT_EQ(s.messages[0], kMsgBestTime);
    EXPECT_EQ(s.messages[1], kMsgLevelComplete);
}

TEST(StatusScreenTest, TheSeventeenthAwardIsGrantedButNotAnnounced)
{
    // Every award, announced or not, counts one more extra in the game's collection.
    const GameRewards saved = gGameRewards;
    gGameRewards.extras = 0;
    StatusSequence s;
    // Ids 100 to 116 are awarded. The message list holds 16, so 115 is the last one kept and 116
    // is counted without a message.
    for (int32_t i = 0; i < 17; ++i)
        StatusScreen_Award(&s, 100 + i);
    EXPECT_EQ(s.awardsGranted, 17);
    EXPECT_EQ(s.messageCount, 16);
    EXPECT_EQ(s.messages[15], 115);
    EXPECT_EQ(gGameRewards.extras, 17);
    gGameRewards = saved;
}

TEST(StatusScreenTest, PercentageAndStudDrain)
{
    // 99.6 percent shows as 99 when cut to a whole number. A target of 0 counts as reached instead
    // of dividing by zero.
    EXPECT_EQ(static_cast<int32_t>(StatusScreen_Percentage(996.0f, 1000.0f)), 99);
    EXPECT_EQ(StatusScreen_Percentage(1000.0f, 1000.0f), 100.0f);
    EXPECT_EQ(StatusScreen_Percentage(5.0f, 0.0f), 100.0f);

    const float dt = 0.1f;
    // The rate rises tenfold with the digits pending: 40 a second below 100, then 400, 4,000 and
    // 40,000 from 10,000 up. At 0.1 s that is 4, 40, 400 and 4,000. The step never exceeds what is
    // pending, so 2 gives 2.
    struct Case {
        uint64_t pending, moved;
    } cases[] = {{50, 4}, {99, 4}, {100, 40}, {999, 40}, {1000, 400}, {1234, 400}, {9999, 400}, {10000, 4000},
                 {2, 2}, {1, 1}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StatusScreen_StudDrainStep(c.pending, dt), c.moved) << c.pending;
    EXPECT_EQ(StatusScreen_StudDrainStep(5, 0.001f), 1u) << "at least one a frame";

    // Draining 1,234 at 60 frames per second: 4,000 per second (66 a frame)
    // until fewer than 1,000 remain, then 400 per second.
    uint64_t pending = 1234;
    int32_t frames = 0;
    while (pending >= 1000) {
        pending -= StatusScreen_StudDrainStep(pending, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    // 1234 falls to 1168, 1102, 1036 and 970, which takes four frames.
    EXPECT_EQ(pending, 1234u - 4 * 66);
    EXPECT_EQ(StatusScreen_StudDrainStep(pending, 1.0f / 60.0f), 6u) << "400 per second below 1,000";
}

TEST(StatusScreenTest, PagesAreFoundByCode)
{
    StatusPage table[4];
    table[0].id = 9;
    // A duplicate id: the lookup must answer the first of the two rows.
    table[1].id = 9;
    table[2].id = 3;
    table[3].id = -1;
    EXPECT_EQ(StatusScreen_FindPage(table, 9), &table[0]);
    EXPECT_EQ(StatusScreen_FindPage(table, 3), &table[2]);
    EXPECT_EQ(StatusScreen_FindPage(table, 4), nullptr);
    EXPECT_EQ(StatusScreen_FindPage(nullptr, 4), nullptr);
    table[2].state = 3;
    table[2].time = 2.0f;
    table[2].done = 1;
    StatusScreen_ResetPage(&table[2]);
    EXPECT_EQ(table[2].state, -1);
    EXPECT_EQ(table[2].duration, 1.0f);
    EXPECT_EQ(table[2].done, 0);
}

} // namespace
