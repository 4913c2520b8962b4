// The builder level played after the yard, as the play probe saw it: asked for as the
// front end asks for a level, it starts in build mode with the builder's
// character as the player's, and its frame shows that character and the
// builder's prompt row.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

} // namespace

// The level's load requested build mode and its start applied it: the mode
// word is 1 with nothing pending, the editor is active in the builder area,
// the terrain stands, and the first player plays the builder's character,
// roaming (state 1) with the four prompts of a player on its own.
TEST(SamplePlay, TheBuilderLevelStartsInBuildModeWithTheBuildersCharacter)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int mode = -1, pending = -1, running = -1, editor = -1, state = -1;
    char terrain[8] = {}, listed[32] = {}, player[32] = {}, prompts[200] = {};
    ASSERT_EQ(std::sscanf(run.Saw("builder level").c_str(),
                          "mode %d pending %d running %d editor %d terrain %7s builder character %31s player %31s "
                          "state %d prompts %199s",
                          &mode, &pending, &running, &editor, terrain, listed, player, &state, prompts),
              9)
        << run.output;
    EXPECT_EQ(mode, 1) << "build mode";
    EXPECT_EQ(pending, 0) << "the level's start took the request";
    EXPECT_EQ(running, 1);
    EXPECT_EQ(editor, 1);
    EXPECT_STREQ(terrain, "yes");
    EXPECT_STREQ(listed, "kubo_props") << "the character list's entry of the builder's character";
    EXPECT_STREQ(player, "kubo_props") << "the player was put into it";
    EXPECT_EQ(state, 1) << "roaming";
    EXPECT_STREQ(prompts, "BUILDER_ACTIONS/BUILDER_RAISE/BUILDER_LOWER/BUILDER_LEVEL");
}

// The frame read back in build mode: the builder's character, the camera's
// subject, stands about the picture's middle, and the prompt row's text is
// drawn at the first player's side of the HUD.
TEST(SamplePlay, TheBuilderFrameShowsTheCharacterAndThePromptRow)
{
    const PlayRun& run = SamplePlayRun();
    int count = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, w = 0, h = 0, prompt = 0;
    ASSERT_EQ(std::sscanf(run.Saw("builder frame").c_str(),
                          "character %d pixels from %d %d to %d %d of %d %d prompt pixels %d", &count, &x0, &y0, &x1,
                          &y1, &w, &h, &prompt),
              8)
        << run.output;
    EXPECT_GT(count, 1000) << "the character's body fills a good part of the picture";
    EXPECT_LT(x0, w / 2);
    EXPECT_GT(x1, w / 2) << "it stands across the picture's middle";
    EXPECT_GT(prompt, 100) << "the prompts' text is drawn";
}

// The raise button held where the player stands: the terrain's cell there
// is raised three steps, the shown ground settles onto it a step a frame,
// and the player, standing, rides up to the new ground.
TEST(SamplePlay, TheRaiseButtonLiftsTheTerrainUnderThePlayer)
{
    const PlayRun& run = SamplePlayRun();
    int i = -1, j = -1, from = -1, to = -1, shown = -1;
    float height = 0, ground = 0;
    ASSERT_EQ(std::sscanf(run.Saw("builder raise").c_str(), "cell %d %d from %d to %d shown %d player height %f ground %f",
                          &i, &j, &from, &to, &shown, &height, &ground),
              7)
        << run.output;
    EXPECT_EQ(from, 0) << "the terrain starts flat";
    EXPECT_GE(to, from + 3);
    EXPECT_EQ(shown, to) << "the shown ground reached its target";
    EXPECT_NEAR(ground, float(to) * 0.03048f, 1e-3f) << "printed to a millimetre";
    EXPECT_NEAR(height, ground, 0.02f) << "the player stands on the raised ground";
}
