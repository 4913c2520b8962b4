// The builder level played after the yard, as the play probe saw it: entered
// from the hub through its builder door, it starts in build mode with the builder's
// character as the player's, and its frame shows that character and the
// builder's prompt row.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

} // namespace

// The level's load requested build mode and its start applied it: the mode
// word is 1 with nothing pending, the editor is active in the builder area,
// the terrain stands, and the first player plays the builder's character,
// roaming (state 1) with the four prompts of a player on its own, shown in
// the builder's texts.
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
    EXPECT_STREQ(prompts, "Actions/Raise/Lower/Level") << "the four prompts' keys, in the builder's texts";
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

// Cross held on the raised hill's slope flattens the brush's cells to one
// level, the level of the cell under the player, the shown ground settling
// onto it; the hill's top, outside the brush, keeps its height.
TEST(SamplePlay, TheFlattenButtonLevelsTheSlopeUnderThePlayer)
{
    const PlayRun& run = SamplePlayRun();
    int i = -1, j = -1, ri = -1, rj = -1, heights = -1, lowest = -1, highest = -1;
    ASSERT_EQ(std::sscanf(run.Saw("builder slope").c_str(), "cell %d %d from the raised %d %d heights %d from %d to %d",
                          &i, &j, &ri, &rj, &heights, &lowest, &highest),
              7)
        << run.output;
    EXPECT_GE(std::abs(i - ri) + std::abs(j - rj), 3) << "off the hill's top";
    EXPECT_GT(heights, 1) << "a slope: " << run.Saw("builder slope");
    char flat[16] = {};
    int after = -1, level = -1, shownHeights = -1, shownLevel = -1, top = -1;
    ASSERT_EQ(std::sscanf(run.Saw("builder flatten").c_str(), "%15s heights %d level %d shown %d %d raised cell %d", flat,
                          &after, &level, &shownHeights, &shownLevel, &top),
              6)
        << run.output;
    EXPECT_STREQ(flat, "flat") << run.Saw("builder flatten");
    EXPECT_EQ(after, 1);
    EXPECT_EQ(shownHeights, 1);
    EXPECT_EQ(shownLevel, level);
    EXPECT_GE(level, lowest);
    EXPECT_LE(level, highest);
    int raisedTo = -1;
    ASSERT_EQ(std::sscanf(run.Saw("builder raise").c_str(), "cell %*d %*d from %*d to %d", &raisedTo), 1);
    EXPECT_EQ(top, raisedTo) << "the hill's top is left as it was";
}

// The palette comes from the builder's default set: its pieces file gives
// the brick first, named and priced by its line, on the bricks page (menu 6), and
// the brick's base map gives its two-by-two footprint and its height of
// three plates.
TEST(SamplePlay, TheBuildersSetGivesThePaletteWithItsBaseMap)
{
    const PlayRun& run = SamplePlayRun();
    int count = -1, menu = -1, cost = -1, sx = -1, sz = -1, ox = -1, oz = -1, height = -1;
    char first[32] = {}, shown[32] = {};
    ASSERT_EQ(std::sscanf(run.Saw("builder pieces").c_str(),
                          "count %d first %31s shown %31s menu %d cost %d footprint %d %d %d %d height %d", &count,
                          first, shown, &menu, &cost, &sx, &sz, &ox, &oz, &height),
              10)
        << run.output;
    EXPECT_EQ(count, 2) << "the brick and the base plate";
    EXPECT_STREQ(first, "brick2x2");
    EXPECT_STREQ(shown, "Brick") << "its name key's text";
    EXPECT_EQ(menu, 6);
    EXPECT_EQ(cost, 10);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sz, 2);
    EXPECT_EQ(ox, 1);
    EXPECT_EQ(oz, 1);
    EXPECT_EQ(height, 3);
}

// The terrain finds its grass and rock in the builder's default set and
// draws: the ground about the character is the set's green, shaded by the
// terrain's height, across the lower half of the picture.
TEST(SamplePlay, TheBuilderTerrainDrawsWithTheDefaultSetsGrass)
{
    const PlayRun& run = SamplePlayRun();
    char materials[16] = {};
    int count = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(run.Saw("builder ground").c_str(), "materials %15s grass %d pixels from %d %d to %d %d of %d %d",
                          materials, &count, &x0, &y0, &x1, &y1, &w, &h),
              8)
        << run.output;
    EXPECT_STREQ(materials, "both");
    EXPECT_GT(count, w * h / 8) << "the ground fills a good part of the picture";
    EXPECT_LT(x0, w / 4);
    EXPECT_GT(x1, w * 3 / 4) << "from side to side";
    EXPECT_GT(y1, h * 3 / 4) << "down to the picture's foot";
}

// The palette's brick is a gizmo of the builder's default set: its gizmo
// file's platform named as the piece, one step high, registered as a
// template at the level's start, given the props class of its piece's
// bricks page and bound to the piece both ways, so the palette offers it.
TEST(SamplePlay, TheBuildersSetGivesThePalettesBrickATemplateGizmo)
{
    const PlayRun& run = SamplePlayRun();
    int templates = -1, offered = -1, height = -1;
    unsigned cls = 0;
    char name[32] = {}, type[16] = {}, bound[8] = {};
    ASSERT_EQ(std::sscanf(run.Saw("builder templates").c_str(),
                          "templates %d offered %d template %31s type %15s class %u height %d bound %7s", &templates,
                          &offered, name, type, &cls, &height, bound),
              7)
        << run.output;
    EXPECT_EQ(templates, 2) << "the brick's and the base plate's";
    EXPECT_EQ(offered, 2) << "the palette offers both on every page";
    EXPECT_STREQ(name, "brick2x2");
    EXPECT_STREQ(type, "platform");
    EXPECT_EQ(cls, 0x1000u) << "the props class";
    EXPECT_EQ(height, 1) << "three plates: one platform step";
    EXPECT_STREQ(bound, "yes");
}

// In build mode the right shoulder switches the player to the party's next
// character, the props-only builder character the area lists as a player:
// it stays in build mode and roams, its builder class the props one.
TEST(SamplePlay, TheBuilderPlayerSwitchesToThePropsCharacter)
{
    const PlayRun& run = SamplePlayRun();
    char from[32] = {}, to[32] = {};
    int mode = -1, state = -1;
    unsigned abilities = 0;
    ASSERT_EQ(std::sscanf(run.Saw("builder switch").c_str(), "from %31s to %31s mode %d state %d abilities %u", from,
                          to, &mode, &state, &abilities),
              5)
        << run.output;
    EXPECT_STREQ(from, "kubo_props");
    EXPECT_STREQ(to, "kubo_bricks");
    EXPECT_EQ(mode, 1) << "still building";
    EXPECT_EQ(state, 1) << "roaming";
    EXPECT_EQ(abilities, 0x1000u) << "props only";
}
