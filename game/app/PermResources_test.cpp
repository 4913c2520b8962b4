/*
 * Checks the path limits, the marker timing and the rotation slerp with small inputs whose results
 * can be worked out by hand. The path tests sit right at the buffer sizes. The marker test works
 * on the real globals, so it sets the frame time itself and puts it back at the end.
 */
#include "game/basics/GameMaths.h"
#include "game/app/PermResources.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(TexAnims, PathsThatDoNotFitAreSkippedAndTheListStopsAt65)
{
    // The long name has 74 characters, more than a whole 64-byte entry even before the folder is
    // added.
    std::string text = "one.ats two.ats\n" + std::string(70, 'x') + ".ats three.ats\n";
    for (int i = 0; i < 80; ++i)
        text += "anim" + std::to_string(i) + " ";
    RyParser* p = RyParOpenMem("ats.txt", text.data(), static_cast<uint32_t>(text.size()));
    ASSERT_NE(p, nullptr);
    static char paths[kTexAnimsMax][kTexAnimPathBytes];
    EXPECT_EQ(TexAnims_CollectPaths(p, "stuff\\ats", paths), kTexAnimsMax);
    RyParCloseFile(p);
    EXPECT_STREQ(paths[0], "stuff\\ats\\one.ats");
    EXPECT_STREQ(paths[2], "stuff\\ats\\three.ats"); // the long name is skipped, not cut
    EXPECT_STREQ(paths[3], "stuff\\ats\\anim0");
    // Three named files fill entries 0 to 2, so anim0 lands in 3 and anim61 in 64, the last; the
    // other 18 words are left unread.
    EXPECT_STREQ(paths[64], "stuff\\ats\\anim61");
}

TEST(RopeTexture, TheNameMustFitWhole)
{
    char path[64];
    EXPECT_TRUE(Rope_TexturePath("rope", path, sizeof path));
    EXPECT_STREQ(path, "stuff\\rope");
    // The prefix takes 6 characters, so 58 more leave no byte for the terminator, while 57 fill
    // the 64 bytes exactly.
    EXPECT_FALSE(Rope_TexturePath(std::string(58, 'r').c_str(), path, sizeof path));
    EXPECT_TRUE(Rope_TexturePath(std::string(57, 'r').c_str(), path, sizeof path));
    EXPECT_FALSE(Rope_TexturePath("", path, sizeof path));
}

TEST(TargetMarkers, APeriodOfZeroDoesNotSpinAndThePulseWraps)
{
    const float savedTime = Game_FrameTime;
    Game_FrameTime = 0.25f;
    gTargetMarkers = TargetMarkers{};
    gTargetMarkers.markers[0].secondsPerTurn = 1.0f;
    gTargetMarkers.markers[1].spin = 100;
    gTargetMarkers.pulsePeriod = 0.5f;
    TargetMarkers_Update();
    EXPECT_EQ(gTargetMarkers.markers[0].spin, 16384);
    EXPECT_EQ(gTargetMarkers.markers[1].spin, 100);
    TargetMarkers_Update();
    TargetMarkers_Update();
    // The timer goes 0.25, 0.5, then 0.75, which wraps to 0.25; at 0.5 it only equals the period
    // and stays.
    EXPECT_NEAR(gTargetMarkers.pulseTimer, 0.25f, 1e-6f);
    gTargetMarkers = TargetMarkers{};
    Game_FrameTime = savedTime;
}

TEST(GameMaths, SlerpRotationHalfwayAboutY)
{
    const float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const float c = std::cos(1.5707964f), s = std::sin(1.5707964f);
    const float b[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    float out[16];
    Matrix_SlerpRotation(out, a, b, 0.5f);
    // Halfway through a quarter turn is 45 degrees, whose cosine is the root of 0.5.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(std::fabs(out[0]), h, 1e-3f); // the slerp is not normalised
    EXPECT_NEAR(out[5], 1.0f, 1e-3f);
    // The translation 5, 6, 7 in the first matrix must not reach the result.
    EXPECT_EQ(out[12], 0.0f);
    EXPECT_EQ(out[14], 0.0f);
}

} // namespace
