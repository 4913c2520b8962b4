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

// The pixels of one colour in a frame read back: how many, the box around them and the frame's size.
struct ShotColour {
    int count = -1;
    unsigned box[4] = {}, width = 0, height = 0;
};
// A panel as the probe saw it: the door the hub focused, its fade, the
// panel's title yellow and counter pink in the frame, and the area's name.
struct PanelSeen {
    char focus[16] = {};
    float fade = -1;
    ShotColour title, counter;
    char name[32] = {};
    char done[4] = {};
};
bool ReadPanel(const std::string& line, PanelSeen* p)
{
    ShotColour& t = p->title;
    ShotColour& c = p->counter;
    const int read = std::sscanf(
        line.c_str(),
        "focus %15s fade %f title %d pixels from %u %u to %u %u of %u %u counter %d pixels from %u %u to %u %u of %u "
        "%u name %31s done %3s",
        p->focus, &p->fade, &t.count, &t.box[0], &t.box[1], &t.box[2], &t.box[3], &t.width, &t.height, &c.count,
        &c.box[0], &c.box[1], &c.box[2], &c.box[3], &c.width, &c.height, p->name, p->done);
    return read >= 16;
}
// The frame's row of a line of the HUD's text at y (the HUD's y runs up the screen, from -1 at its foot).
unsigned RowOf(float y, unsigned height) { return unsigned((1.0f - y) * 0.5f * float(height)); }
// The panels' two lines: the name's and, below it on the screen's y, the status's.
constexpr float kTitleLine = -0.745f, kDetailLine = -0.595f;
// How many rows a line's glyphs reach above it.
constexpr unsigned kGlyphRows = 16;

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
    EXPECT_EQ(doors, 7) << "one for each level of the set but the hub";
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

// Play in the hub is in the hub mode, without free play; the level its door
// leads to is played outside it.
TEST(SamplePlay, TheHubIsPlayedInTheHubModeAndItsLevelsOutsideIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("hub mode in hub"), "mode 1 free play 0") << run.output;
    EXPECT_EQ(run.Saw("hub mode in level"), "mode 0 free play 0") << run.output;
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
    // The goal coin's 10 studs, taken in the frame the level ends, are in the
    // total once back in the hub, none left pending.
    unsigned long long before = 0, pendingBefore = 0, after = 0, pendingAfter = 0;
    const std::string seenBefore = run.Saw("studs before hall goal"), seenAfter = run.Saw("studs back from hall");
    ASSERT_EQ(std::sscanf(seenBefore.c_str(), "total %llu pending %llu", &before, &pendingBefore), 2) << run.output;
    ASSERT_EQ(std::sscanf(seenAfter.c_str(), "total %llu pending %llu", &after, &pendingAfter), 2) << run.output;
    EXPECT_EQ(after, before + pendingBefore + 10) << seenBefore << " / " << seenAfter;
    EXPECT_EQ(pendingAfter, 0u) << seenAfter;
}

// Back in the hub after the arena and the hall, the hub's own pickups still
// have their models: its silver stud is drawn where it lies and the walker
// put down on it takes its 10 studs.
TEST(SamplePlay, BackInTheHubAfterItsLevelsItsStudIsDrawnAndTaken)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.Saw("hub stud drawn"), "yes") << run.Saw("hub stud");
    EXPECT_EQ(run.Saw("hub stud taken"), "studs +10");
}

// Standing before each of the hub's doors, the hub focuses that door's area
// and the frame shows its info panel: the area's name in the title yellow,
// centred on the panels' title line. Only the hall, completed and a peril
// area, shows its status on the panels' second line, its rescue counter in
// the counter pink; before its completion the walker passing its door saw it
// not done. The arena, a bonus area, shows the episode's records instead,
// their counter on the second line. Back at the start, away from the doors,
// no panel is drawn.
TEST(SamplePlay, EachHubDoorShowsItsLevelsInfoPanelToAPlayerBeforeItAndNoneAway)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("panel before hall"), "focus hall done no") << run.output;
    const struct {
        const char* level;
        const char* name;
    } doors[] = {{"courtyard", "Courtyard"}, {"sample", "Sample"}, {"cellar", "Cellar"},   {"arena", "Arena"},
                 {"yard", "Yard"},           {"hall", "Hall"},     {"workshop", "Workshop"}};
    for (const auto& door : doors) {
        SCOPED_TRACE(door.level);
        const std::string line = run.Saw(std::string("panel ") + door.level);
        PanelSeen p;
        ASSERT_TRUE(ReadPanel(line, &p)) << line << "\n" << run.output;
        EXPECT_STREQ(p.focus, door.level);
        EXPECT_STREQ(p.name, door.name);
        // Only the hall's story was completed: the levels the walker visited
        // before it (the sample level, the arena and the rest) are not done.
        EXPECT_STREQ(p.done, std::string(door.level) == "hall" ? "yes" : "no") << line;
        EXPECT_FLOAT_EQ(p.fade, 1.0f);
        // The arena drops coins, a bonus area: its panel is the episode's
        // records, their title (the game's text 1) and the gold-brick count.
        const bool bonus = std::string(door.level) == "arena";
        const ShotColour& t = p.title;
        const unsigned titleRow = RowOf(kTitleLine, t.height);
        EXPECT_GT(t.count, bonus ? 10 : 20) << line;
        EXPECT_LE(t.box[3], titleRow + 4) << "on the title line: " << line;
        EXPECT_GE(t.box[1] + kGlyphRows, titleRow) << "on the title line: " << line;
        EXPECT_LT(t.box[0], t.width / 2) << "centred: " << line;
        EXPECT_GT(t.box[2], t.width / 2) << "centred: " << line;
        const ShotColour& c = p.counter;
        if (std::string(door.level) == "hall" || bonus) {
            const unsigned detailRow = RowOf(kDetailLine, c.height);
            EXPECT_GT(c.count, 5) << line;
            EXPECT_LE(c.box[3], detailRow + 4) << "on the second line: " << line;
            EXPECT_GE(c.box[1] + kGlyphRows, detailRow) << "on the second line: " << line;
        } else {
            EXPECT_EQ(c.count, 0) << "a plain area's panel shows its name alone: " << line;
        }
    }
    PanelSeen away;
    const std::string line = run.Saw("panel away");
    ASSERT_TRUE(ReadPanel(line, &away)) << line << "\n" << run.output;
    EXPECT_STREQ(away.focus, "none");
    EXPECT_EQ(away.title.count, 0) << line;
    EXPECT_EQ(away.counter.count, 0) << line;
}

namespace {

// What the hub's shop walk printed of the game's state: the studs, the sold
// character's unlock bit, owned byte and availability in the collection, and
// the completion's points of its maximum.
struct ShopState {
    unsigned long long studs = 0;
    char unlocked[4] = {}, owned[4] = {};
    int available = -1;
    unsigned points = 0, maximum = 0;
};
bool ReadShopState(const std::string& line, ShopState* s)
{
    const size_t at = line.find("studs ");
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at, "studs %llu unlocked %3s owned %3s available %d completion %u of %u",
                       &s->studs, s->unlocked, s->owned, &s->available, &s->points, &s->maximum) == 6;
}

} // namespace

// The hub has the shop: on its first visit the walker takes the token of the
// character it sells, which unlocks it without owning it; standing on the characters
// counter opens the shop page, which draws the character's name and its
// price under it, and Return buys it: the studs fall by its price, it is
// owned and available in the collection, and the completion gains the
// character's two units of 2 points. Leaving the page closes the shop.
TEST(SamplePlay, TheHubsShopSellsACharacterForStudsIntoTheCollectionAndTheCompletion)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    ShopState untaken, token, before, open, bought, closed;
    ASSERT_TRUE(ReadShopState(run.Saw("token before"), &untaken)) << run.output;
    ASSERT_TRUE(ReadShopState(run.Saw("shop ready"), &before)) << run.output;
    ASSERT_TRUE(ReadShopState(run.Saw("token taken"), &token)) << run.Saw("token taken") << "\n" << run.output;
    ASSERT_TRUE(ReadShopState(run.Saw("shop open"), &open)) << run.Saw("shop open") << "\n" << run.output;
    ASSERT_TRUE(ReadShopState(run.Saw("shop bought"), &bought)) << run.Saw("shop bought") << "\n" << run.output;
    ASSERT_TRUE(ReadShopState(run.Saw("shop closed"), &closed)) << run.Saw("shop closed") << "\n" << run.output;

    EXPECT_STREQ(untaken.unlocked, "no");
    EXPECT_STREQ(token.unlocked, "yes") << "the token unlocks the character";
    EXPECT_STREQ(token.owned, "no") << "but the shop still sells it";
    EXPECT_EQ(token.available, 0);

    const std::string opened = run.Saw("shop open");
    EXPECT_EQ(opened.rfind("counter Character Select item prowler price 10 state for-sale", 0), 0u) << opened;
    EXPECT_GE(open.studs, 10u) << "the hall's studs pay for it";

    EXPECT_EQ(bought.studs, open.studs - 10) << run.Saw("shop bought");
    EXPECT_STREQ(bought.owned, "yes");
    EXPECT_EQ(bought.available, 1) << "the bought character is in the collection";
    EXPECT_NE(run.Saw("shop bought").find("state owned"), std::string::npos) << run.Saw("shop bought");

    // Leaving the page recounts the completion: the collection's counted character, two units of 2.
    EXPECT_EQ(closed.points, before.points + 4) << run.Saw("shop ready") << " / " << run.Saw("shop closed");
    EXPECT_GT(closed.maximum, 0u);
    EXPECT_EQ(closed.maximum, before.maximum);
    EXPECT_EQ(closed.studs, bought.studs);
    unsigned menu = 0;
    ASSERT_EQ(std::sscanf(run.Saw("shop closed").c_str(), "menu %u", &menu), 1) << run.Saw("shop closed");
    EXPECT_NE(menu, 17u) << "the shop page is gone: " << run.Saw("shop closed");
    // Leaving after the purchase saved the game, its system pages gone again.
    EXPECT_EQ(run.Saw("shop saved").rfind("after ", 0), 0u) << run.Saw("shop saved");
}

// The shop page is drawn over the hub: the frame read back with it open
// holds the caption's white and the price's gold in their bands, which the
// frame before it opened does not.
TEST(SamplePlay, TheShopPageIsDrawnWithTheCaptionAndThePrice)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int whiteBefore = -1, goldBefore = -1, whiteOpen = -1, goldOpen = -1;
    ASSERT_EQ(std::sscanf(run.Saw("shop shot before").c_str(), "caption white %d price gold %d", &whiteBefore,
                          &goldBefore),
              2)
        << run.output;
    ASSERT_EQ(std::sscanf(run.Saw("shop shot open").c_str(), "caption white %d price gold %d", &whiteOpen, &goldOpen),
              2)
        << run.Saw("shop shot open") << "\n" << run.output;
    EXPECT_GT(whiteOpen, whiteBefore + 10) << run.Saw("shop shot before") << " / " << run.Saw("shop shot open");
    EXPECT_GT(goldOpen, goldBefore + 5) << run.Saw("shop shot before") << " / " << run.Saw("shop shot open");
}
