// The game booted as on a renderer it finds without enhanced graphics: its
// settings take the forward path, whose shadows are stencil shadows. The play
// probe walks only the cellar, under its lamp (sample/testdata/probe,
// CellarStencilWalk.cpp), and reads the frames back from the game's window.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SampleForwardPlayRun;

// The walker stands still under the cellar's lamp; the probe reads the view
// back from the game's window with the frame's shadows and again with them
// switched off, the camera still. The game takes the forward path (no
// enhanced graphics, stencil shadows, the forward light pass at quality 1);
// with the shadows the frame handed to the render thread gives the player's
// view the walker's casters and asks its post pass for stencil shadows, and
// with them off it does not. The picture with the shadows shows the floor
// shaded by the casters' feet, on the side the lamp's light goes toward, and
// nowhere else; the picture without them shows the floor nowhere shaded.
TEST(SampleForward, TheForwardFrameShadesTheFloorByTheCastersFeetWithStencilShadowsAndNotWithShadowsOff)
{
    const PlayRun& run = SampleForwardPlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string line = run.Saw("stencil cellar");
    int hires = -1, shadows = -1, method = -1, quality = -1, drawn = -1, casters = -1, drawnWithout = -1,
        castersWithout = -1, darker = -1, outside = -1, even = -1, brighter = -1, byFeet = -1, downwind = -1,
        upwind = -1, elsewhere = -1, unshadowed = -1;
    unsigned floor = 0;
    float moved = -1, kept = -1;
    size_t pixels = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "hires %d shadows %d method %d quality %d drawn %d casters %d unshadowed drawn %d casters %d "
                          "camera moved %f darker %d outside %d kept %f evenly %d brighter %d of %zu "
                          "floor %x shaded by the feet %d downwind %d upwind %d elsewhere %d unshadowed %d",
                          &hires, &shadows, &method, &quality, &drawn, &casters, &drawnWithout, &castersWithout, &moved,
                          &darker, &outside, &kept, &even, &brighter, &pixels, &floor, &byFeet, &downwind, &upwind,
                          &elsewhere, &unshadowed),
              21)
        << line << "\n"
        << run.output;
    EXPECT_EQ(hires, 0) << "no enhanced graphics";
    EXPECT_EQ(shadows, 1);
    EXPECT_EQ(method, 1) << "stencil shadows";
    EXPECT_EQ(quality, 1) << "the forward light pass's quality";
    EXPECT_EQ(drawn, 1) << "the shadowed frame asked for stencil shadows";
    EXPECT_GE(casters, 1) << "with the walker's caster";
    EXPECT_EQ(drawnWithout, 0) << "the frame with the shadows off did not";
    EXPECT_GE(castersWithout, 1) << "though the walker still recorded its caster";
    EXPECT_LT(moved, 1e-2f) << "both frames show the same view";
    EXPECT_GT(pixels, 0u) << "both frames were read back";
    // The floor is lit (the lamp's warm colour, not black) and shaded where
    // the casters stand in the lamp's way.
    EXPECT_GT(floor >> 16 & 0xFF, 100u) << std::hex << floor;
    EXPECT_GT(byFeet, 100) << "the floor by the casters' feet is shaded";
    EXPECT_GT(downwind, 9 * upwind) << "on the side the lamp's light goes toward";
    EXPECT_EQ(elsewhere, 0) << "and nowhere else";
    EXPECT_EQ(unshadowed, 0) << "the frame without shadows shades no floor";
}

} // namespace
