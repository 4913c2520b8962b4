// Two players in the sample level, as the play probe's split walk saw them:
// a second pad plugged in during play joins the computer-driven second
// character as the second player, each pad moves its own player, the screen
// splits once the two stand apart, and pulling the pad out drops its player
// and joins the views again.
#include "sample/SampleHudRow_test.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::SamplePlayRun;

// "split S slots N mode M views V slot views A B weights W0 W1 separation D phase P"
struct SplitState {
    int split = -1, slots = -1, mode = -1, views = -1, view[2] = {-2, -2}, phase = -1;
    float weight[2] = {-2, -2}, separation = -1;
};
bool ReadSplit(const std::string& line, SplitState* s)
{
    return std::sscanf(line.c_str(), "split %d slots %d mode %d views %d slot views %d %d weights %f %f separation %f phase %d",
                       &s->split, &s->slots, &s->mode, &s->views, &s->view[0], &s->view[1], &s->weight[0],
                       &s->weight[1], &s->separation, &s->phase) == 10;
}

bool ReadMoved(const std::string& line, float* first, float* second)
{
    return std::sscanf(line.c_str(), "first %f second %f", first, second) == 2;
}

} // namespace

// Before the join the second character is the computer's, without a view of
// its own; the second pad's A makes it the second player's, reading the new
// pad, and gives it the second view.
TEST(SamplePlay, ASecondPadPluggedInDuringPlayJoinsTheSecondCharacterWithAViewOfItsOwn)
{
    const auto& run = SamplePlayRun();
    const std::string before = run.Saw("split level");
    SplitState s;
    ASSERT_TRUE(ReadSplit(before, &s)) << before << "\n" << run.output;
    EXPECT_EQ(s.mode, 2) << "the two-player mode is on in play";
    EXPECT_EQ(s.views, 2);
    EXPECT_GE(s.view[0], 0);
    EXPECT_EQ(s.view[1], -1) << "the computer's character has no view";
    EXPECT_NE(before.find("/ player 0 pad 1 record -1"), std::string::npos) << before;
    EXPECT_EQ(run.Saw("split pad"), "connected");

    const std::string joined = run.Saw("split joined");
    ASSERT_TRUE(ReadSplit(joined, &s)) << joined;
    EXPECT_EQ(s.slots, 2);
    EXPECT_GE(s.view[1], 0);
    EXPECT_NE(s.view[1], s.view[0]) << "each player has a view of its own";
    EXPECT_EQ(s.split, 0) << "side by side the screen stays whole";
    EXPECT_NE(joined.find("player 1 pad 0 record 0 / player 1 pad 1 record 1"), std::string::npos)
        << "the second player reads the second pad: " << joined;
}

// Each pad moves its own player: pushed for a third of a second, the one
// walks more than a metre and the other stays where it stood.
TEST(SamplePlay, AfterTheJoinEachPadMovesOnlyItsOwnPlayer)
{
    const auto& run = SamplePlayRun();
    float first = -1, second = -1;
    ASSERT_TRUE(ReadMoved(run.Saw("split first pad moves"), &first, &second)) << run.Saw("split first pad moves");
    EXPECT_GT(first, 1.0f);
    EXPECT_LT(second, 0.05f);
    ASSERT_TRUE(ReadMoved(run.Saw("split second pad moves"), &first, &second)) << run.Saw("split second pad moves");
    EXPECT_LT(first, 0.05f);
    EXPECT_GT(second, 1.0f);
}

// Walked apart, the players' screen distance passes the threshold and the
// screen splits; standing apart it stays split, both views weighted alike.
TEST(SamplePlay, TwoPlayersApartSplitTheScreenAndTheSplitHolds)
{
    const auto& run = SamplePlayRun();
    SplitState s;
    ASSERT_TRUE(ReadSplit(run.Saw("split apart"), &s)) << run.Saw("split apart");
    EXPECT_EQ(s.split, 1);
    EXPECT_EQ(s.phase, 2);
    EXPECT_GE(s.separation, 0.94f) << "the split starts at the threshold";
    ASSERT_TRUE(ReadSplit(run.Saw("split held"), &s)) << run.Saw("split held");
    EXPECT_EQ(s.split, 1) << "half a second later the screen is still split";
    EXPECT_GT(s.weight[0], 0.0f);
    EXPECT_FLOAT_EQ(s.weight[0], s.weight[1]);
}

// While split each player has an engine view of its own, and the divider
// they are cut along crosses the whole screen between the two players as
// the camera halfway between them shows them.
TEST(SamplePlay, WhileSplitTheDividerCrossesTheScreenBetweenTheTwoPlayers)
{
    const auto& run = SamplePlayRun();
    const std::string line = run.Saw("split line");
    int views[2] = {}, clipped = -1, side[2] = {};
    float ends[4] = {}, at[4] = {};
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "engine views %d %d clipped %d ends %f %f %f %f players at %f %f side %d / %f %f side %d",
                          &views[0], &views[1], &clipped, &ends[0], &ends[1], &ends[2], &ends[3], &at[0], &at[1],
                          &side[0], &at[2], &at[3], &side[1]),
              13)
        << line;
    EXPECT_EQ(views[0], 1);
    EXPECT_EQ(views[1], 1);
    EXPECT_EQ(clipped, 1) << "the divider meets the screen's edges";
    const auto onEdge = [](float x, float y) {
        const auto at = [](float v, float edge) { return std::fabs(v - edge) < 1e-3f; };
        return at(x, 0.0f) || at(x, 1.0f) || at(y, 0.0f) || at(y, 1.0f);
    };
    EXPECT_TRUE(onEdge(ends[0], ends[1])) << line;
    EXPECT_TRUE(onEdge(ends[2], ends[3])) << line;
    EXPECT_GT(std::hypot(ends[2] - ends[0], ends[3] - ends[1]), 0.9f) << "it crosses the screen: " << line;
    EXPECT_NE(side[0], 0) << "the first player is on the screen: " << line;
    EXPECT_EQ(side[0], -side[1]) << "the players are on either side: " << line;
}

// Walked to the floor's far side the views split wholly, and each draws its
// own half of the frame read back through its own player's camera: a bare
// floor point near that player, projected through the view's camera into
// the half the view keeps, shows the floor there; each player stands in its
// own view's half where that view's camera puts it and is drawn there; and
// the first player is on the first view's side of the divider, the side the
// second view leaves.
TEST(SamplePlay, WhollySplitEachViewDrawsItsOwnHalfOfTheFrame)
{
    const auto& run = SamplePlayRun();
    const std::string cut = run.Saw("split cut");
    SplitState s;
    ASSERT_TRUE(ReadSplit(cut, &s)) << cut;
    EXPECT_EQ(s.split, 1) << cut;
    EXPECT_GT(s.weight[0], 0.5f) << "far apart the views are split off: " << cut;
    const size_t from = cut.find("view 1 floor");
    ASSERT_NE(from, std::string::npos) << cut;
    const char* text = cut.c_str() + from;
    for (int e = 1; e <= 2; ++e) {
        int number = 0, floor = -2, walker = -2, kept = -1, used = 0;
        float at[4] = {};
        ASSERT_EQ(std::sscanf(text, "view %d floor %d at %f %f walker %d of 9 at %f %f kept %d / %n", &number, &floor,
                              &at[0], &at[1], &walker, &at[2], &at[3], &kept, &used),
                  8)
            << cut;
        ASSERT_EQ(number, e) << cut;
        text += used;
        EXPECT_EQ(floor, 1) << "view " << e << "'s half shows the floor its camera puts there: " << cut;
        EXPECT_EQ(kept, 1) << "view " << e << "'s camera puts its player in its own half: " << cut;
        EXPECT_GE(walker, 5) << "player " << e << " is drawn where its view's camera puts it: " << cut;
    }
    int side[2] = {};
    ASSERT_EQ(std::sscanf(text, "first player side %d %d", &side[0], &side[1]), 2) << cut;
    EXPECT_EQ(side[0], 1) << "the first view keeps the first player: " << cut;
    EXPECT_EQ(side[1], -1) << "the second view leaves the first player: " << cut;
}

// While split, the HUD shows both players' rows: each player's icon at its
// own corner, the first's top left and the second's top right, drawn in the
// colours the one-player HUD gives it, and beside it as many hearts as its
// hit points hold and none past them.
TEST(SamplePlay, WhileSplitTheHudShowsBothPlayersRows)
{
    const ry::test::PlayRun& run = SamplePlayRun();
    const sample_test::HeartRow alone = sample_test::ReadHeartRow(run.Saw("hud row after the respawn"));
    ASSERT_TRUE(sample_test::IconColour(alone.icon)) << "the one-player HUD's icon: " << run.Saw("hud row after the respawn");
    ASSERT_GT(alone.iconBlue, 0) << run.Saw("hud row after the respawn");
    const auto channel = [](uint32_t rgb, int shift) { return int(rgb >> shift & 0xFF); };
    for (const char* which : {"split hud first", "split hud second"}) {
        SCOPED_TRACE(which);
        const std::string line = run.Saw(which);
        const sample_test::HeartRow row = sample_test::ReadHeartRow(line);
        ASSERT_GT(row.of, 0) << line << "\n" << run.output;
        EXPECT_TRUE(sample_test::IconColour(row.icon)) << "the icon is drawn at the player's corner: " << line;
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(channel(row.icon, shift), channel(alone.icon, shift), 6)
                << "lit as in the one-player HUD: " << line;
        EXPECT_GE(row.iconBlue, alone.iconBlue * 9 / 10) << "the whole icon is drawn: " << line;
        ASSERT_EQ(int(row.hearts.size()), row.of) << line;
        for (int i = 0; i < row.of; ++i)
            EXPECT_TRUE(sample_test::HeartColour(row.hearts[size_t(i)])) << "heart " << i << ": " << line;
        EXPECT_FALSE(sample_test::HeartColour(row.past)) << line;
    }
}

// The second pad pulled out: its player drops out, the character is the
// computer's again without a view, and the screen is one view.
TEST(SamplePlay, PullingTheSecondPadOutDropsItsPlayerAndJoinsTheViews)
{
    const auto& run = SamplePlayRun();
    const std::string left = run.Saw("split left");
    SplitState s;
    ASSERT_TRUE(ReadSplit(left, &s)) << left;
    EXPECT_EQ(s.split, 0);
    EXPECT_EQ(s.view[1], -1);
    EXPECT_FLOAT_EQ(s.weight[0], 0.0f);
    EXPECT_NE(left.find("/ player 0 pad 1 record -1"), std::string::npos) << left;
    EXPECT_EQ(run.Saw("split unplugged"), "missing");
    EXPECT_NE(left.find("engine views 1 0"), std::string::npos) << "one view again: " << left;
}

namespace {

// "view 1 eye X Y Z player X Y Z at SX SY / view 2 eye ... / "
struct ViewCamera {
    float eye[3] = {}, player[3] = {}, at[2] = {-1, -1};
};
bool ReadViewCameras(const std::string& line, ViewCamera* views)
{
    const char* text = line.c_str();
    for (int k = 0; k < 2; ++k) {
        int used = 0, number = 0;
        ViewCamera& v = views[k];
        if (std::sscanf(text, "view %d eye %f %f %f player %f %f %f at %f %f / %n", &number, &v.eye[0], &v.eye[1],
                        &v.eye[2], &v.player[0], &v.player[1], &v.player[2], &v.at[0], &v.at[1], &used) != 9 ||
            number != k + 1 || used == 0)
            return false;
        text += used;
    }
    return true;
}

} // namespace

// Each player's view has a camera of its own that slides from the shared
// camera to one framing that player alone as the split weight grows: just
// split, both eyes are still the shared one's; far apart, each eye stands
// behind its own player and shows it near the middle of the picture.
TEST(SamplePlay, WhileSplitEachViewsCameraFollowsItsOwnPlayer)
{
    const auto& run = SamplePlayRun();
    ViewCamera held[2], cut[2];
    ASSERT_TRUE(ReadViewCameras(run.Saw("split held cameras"), held)) << run.Saw("split held cameras");
    ASSERT_TRUE(ReadViewCameras(run.Saw("split cut cameras"), cut)) << run.Saw("split cut cameras");
    const auto apart = [](const ViewCamera* v) { return std::hypot(v[0].eye[0] - v[1].eye[0], v[0].eye[2] - v[1].eye[2]); };
    EXPECT_LT(apart(held), 0.5f) << "barely split, the views share the camera: " << run.Saw("split held cameras");
    EXPECT_GT(cut[1].player[0] - held[1].player[0], -10.0f);
    EXPECT_LT(cut[1].player[0] - held[1].player[0], -2.0f) << "the second player walked on, away from the first";
    EXPECT_GT(apart(cut), 0.8f * std::fabs(cut[0].player[0] - cut[1].player[0]))
        << "the eyes went apart with the players: " << run.Saw("split cut cameras");
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(cut[k].eye[0], cut[k].player[0], 1.5f) << "view " << k + 1 << "'s eye is behind its player";
        EXPECT_LT(cut[k].eye[2], cut[k].player[2]) << "and looks towards it";
        EXPECT_NEAR(cut[k].at[0], 0.5f, 0.15f) << "view " << k + 1 << " shows its player near the middle";
        EXPECT_NEAR(cut[k].at[1], 0.5f, 0.2f) << "view " << k + 1 << " shows its player near the middle";
    }
}

// Once the second player has left, the screen is one view again, drawn with
// the level's camera, and the frame read back shows the first player where
// that camera puts it.
TEST(SamplePlay, AfterTheSecondPlayerLeavesTheOneViewShowsTheFirstPlayer)
{
    const auto& run = SamplePlayRun();
    const std::string line = run.Saw("split joined view");
    int views[2] = {-1, -1}, walker = -1;
    float at[2] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "engine views %d %d first player at %f %f walker %d of 9", &views[0], &views[1],
                          &at[0], &at[1], &walker),
              5)
        << line;
    EXPECT_EQ(views[0], 1);
    EXPECT_EQ(views[1], 0) << "one view";
    EXPECT_GE(walker, 5) << "the walker is drawn where the camera puts it: " << line;
}

// With the second player gone, the HUD over the one view is the one-player
// HUD again: the first player's row as it was before the join, and beside it
// the row of the character the computer drives once more, its icon at half
// its alpha as a character no player controls, its hearts full.
TEST(SamplePlay, AfterTheSecondPlayerLeavesTheHudShowsTheComputersCharacterFaint)
{
    const ry::test::PlayRun& run = SamplePlayRun();
    const sample_test::HeartRow alone = sample_test::ReadHeartRow(run.Saw("hud row after the respawn"));
    ASSERT_TRUE(sample_test::IconColour(alone.icon)) << run.Saw("hud row after the respawn");
    const std::string firstLine = run.Saw("split joined hud first"), secondLine = run.Saw("split joined hud second");
    const sample_test::HeartRow first = sample_test::ReadHeartRow(firstLine);
    const sample_test::HeartRow second = sample_test::ReadHeartRow(secondLine);
    ASSERT_GT(first.of, 0) << firstLine << "\n" << run.output;
    ASSERT_GT(second.of, 0) << secondLine;
    const auto channel = [](uint32_t rgb, int shift) { return int(rgb >> shift & 0xFF); };
    EXPECT_TRUE(sample_test::IconColour(first.icon)) << firstLine;
    EXPECT_TRUE(sample_test::IconColour(second.icon)) << secondLine;
    for (int shift : {16, 8, 0}) {
        EXPECT_NEAR(channel(first.icon, shift), channel(alone.icon, shift), 6) << "the player's own icon: " << firstLine;
        EXPECT_NEAR(channel(second.icon, shift), channel(alone.icon, shift) / 2, 6) << "half faded: " << secondLine;
    }
    EXPECT_GE(second.iconBlue, alone.iconBlue * 9 / 10) << "the whole icon is drawn: " << secondLine;
    for (const sample_test::HeartRow* row : {&first, &second}) {
        ASSERT_EQ(int(row->hearts.size()), row->of);
        EXPECT_EQ(row->hitPoints, row->of);
        for (int i = 0; i < row->of; ++i)
            EXPECT_TRUE(sample_test::HeartColour(row->hearts[size_t(i)])) << "heart " << i;
        EXPECT_FALSE(sample_test::HeartColour(row->past));
    }
}
