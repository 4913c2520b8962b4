// The hub played after the other levels: the game's clocks in play and
// under the pause page, and the hub's level door, as the play probe saw them.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// How far each clock moved over a second of play frames, as the probe printed it.
struct ClocksMoved {
    float play = -1, player = -1, free = -1, pause = -1, hud = -1;
};
bool ReadClocks(const std::string& line, ClocksMoved* c)
{
    return std::sscanf(line.c_str(), "play %f player %f free %f pause %f hud %f", &c->play, &c->player, &c->free,
                       &c->pause, &c->hud) == 5;
}

} // namespace

// The hub is a level of its own in the set's level table, flagged as a hub,
// with a door for each of the other levels; it plays with the walker at its start.
TEST(SamplePlay, TheHubLevelPlaysWithADoorForEachLevel)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int doors = -1;
    char level[16] = {}, hub[8] = {};
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("hub").c_str(), "level %15s hub %7s doors %d player %f %f %f", level, hub, &doors,
                          &x, &y, &z),
              6)
        << run.output;
    EXPECT_STREQ(level, "hub");
    EXPECT_STREQ(hub, "yes");
    EXPECT_EQ(doors, 3) << "the sample level's, the arena's and the hall's";
    EXPECT_NEAR(x, 0.0f, 0.25f) << "at the hub's start";
    EXPECT_NEAR(z, -5.0f, 0.25f);
}

// A second of play frames moves the play clock, the players' clocks and the
// free clock by a second each and leaves the pause clock still; under the
// pause page the game's clocks stand and the pause clock runs; resumed, the
// game's clocks run again. The HUD clock runs throughout.
TEST(SamplePlay, TheGameClocksRunInPlayStandUnderThePausePageAndRunAgainOnResuming)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    struct Case {
        const char* span;
        bool gameRuns;
    };
    for (const Case& c : {Case{"clocks in play", true}, Case{"clocks paused", false}, Case{"clocks resumed", true}}) {
        SCOPED_TRACE(c.span);
        ClocksMoved moved;
        ASSERT_TRUE(ReadClocks(run.Saw(c.span), &moved)) << run.Saw(c.span) << "\n" << run.output;
        const float game = c.gameRuns ? 1.0f : 0.0f;
        EXPECT_NEAR(moved.play, game, 0.02f);
        EXPECT_NEAR(moved.player, game, 0.02f);
        EXPECT_NEAR(moved.free, game, 0.02f);
        EXPECT_NEAR(moved.pause, 1.0f - game, 0.02f);
        EXPECT_NEAR(moved.hud, 1.0f, 0.02f);
    }
}

// Walked into the hub's door to the arena, the walker goes through it into
// the arena, which plays with the walker at its start.
TEST(SamplePlay, TheHubsLevelDoorTakesTheWalkerIntoItsLevel)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    char level[16] = {};
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("hub door").c_str(), "into %15s at %f %f %f", level, &x, &y, &z), 4) << run.output;
    EXPECT_STREQ(level, "arena");
    EXPECT_NEAR(z, -6.0f, 0.25f) << "at the arena's start";
}

// The pause page in the hub offers resume, options, extras and the leave
// line (in a hub, the plain leave); its options line, chosen with the arrow
// keys and Return, opens the options page over it, and the pad's back button
// there comes back to the pause page; its resume line resumes play (the
// clocks run again, above).
TEST(SamplePlay, ThePausePageOffersResumeOptionsAndLeaveAndItsOptionsLineOpensTheOptionsPage)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("hub paused"), "Resume / Options / Extras / Leave") << run.output;
    EXPECT_EQ(run.Saw("pause options"), "page 4 menus 2") << run.output;
    EXPECT_EQ(run.Saw("options back"), "page 2 menus 1") << run.output;
}

// In the level the hub's door led to, the pause page's leave line and the
// leave question's yes take the player back to the hub, where play goes on.
TEST(SamplePlay, LeavingALevelEnteredFromTheHubThroughThePausePageTakesThePlayerBackToTheHub)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("level paused"), "Resume / Options / Extras / Quit story") << run.output;
    EXPECT_EQ(run.Saw("leave question"), "row 1") << "the question starts on its no";
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("quit to").c_str(), "hub at %f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_NEAR(z, -5.0f, 0.25f) << "at the hub's start";
}

// Through the hub's door to the hall, the walker takes the hall's goal coin:
// the hall's flow completes the level, which is marked done, and its exit
// door takes the walker back to the hub.
TEST(SamplePlay, TheHallsEndTakesThePlayerBackToTheHubWithTheLevelMarkedDone)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("hall"), "goal there done no") << run.output;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("hall done").c_str(), "back in hub done yes at %f %f %f", &x, &y, &z), 3)
        << run.Saw("hall done") << "\n" << run.output;
}
