// The wand light in play, as the play probe saw it in the workshop: the
// walker, given a wand of the level's type, holds the action button; the
// wand-light action lights it and the light hangs at the wand's tip, the
// floor about the tip lit blue in the frame read back; let go, the light
// fades and is destroyed.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

struct Mean {
    int r = 0, g = 0, b = 0;
};

} // namespace

TEST(SamplePlay, HoldingTheActionButtonLightsTheWalkersWandAndTheFloorAboutItsTipTurnsBlue)
{
    const PlayRun& run = SamplePlayRun();
    ASSERT_EQ(run.Saw("wand given"), "the best light item");
    EXPECT_EQ(run.Saw("wand light on"), "action LightUp attached 1 level 1.00 object made shining 1");

    float tip[3] = {}, light[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("wand light at").c_str(), "tip %f %f %f light %f %f %f", &tip[0], &tip[1], &tip[2],
                          &light[0], &light[1], &light[2]),
              6)
        << run.Saw("wand light at");
    // The light sits at the tip, or a little towards the camera in front of it.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(light[i], tip[i], 0.05f) << i;

    Mean dark, lit;
    ASSERT_EQ(std::sscanf(run.Saw("wand light picture").c_str(), "dark %d %d %d lit %d %d %d", &dark.r, &dark.g,
                          &dark.b, &lit.r, &lit.g, &lit.b),
              6)
        << run.Saw("wand light picture");
    // The light's colour is mostly blue, then green, little red; a light of the simplified model
    // adds its ambient term only, a fifth of that colour over the floor's own (a brown floor gains
    // a few steps of blue, fewer of red).
    EXPECT_GT(lit.b, dark.b + 4) << run.Saw("wand light picture");
    EXPECT_GT(lit.b - dark.b, lit.r - dark.r) << run.Saw("wand light picture");

    int frames = -1;
    ASSERT_EQ(std::sscanf(run.Saw("wand light off").c_str(), "action over after %d frames", &frames), 1)
        << run.Saw("wand light off");
    // 0.3 s of hold and a second's fade, at the game's frame rate.
    EXPECT_GT(frames, 30);
}
