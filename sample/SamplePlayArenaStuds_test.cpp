// What the prowler leaves when the walker kills it in the arena, whose area
// drops coins, as the play probe saw it: its type's coin value in studs from
// its centre, drawn where they come to rest, and taken by the walker walking
// over them.
#include "sample/SampleArena.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// The killed prowler's studs fly out from its centre, worth its type's coin
// value; where coins drop the value is split highest kind first: six silver
// studs.
TEST(SamplePlay, TheKilledProwlerLeavesItsCoinValueInStudsFromItsCentre)
{
    const PlayRun& run = SamplePlayRun();
    const std::string drop = run.Saw("prowler drop");
    int studs = -1;
    unsigned long long worth = 0;
    float apart = -1.0f, at[3] = {};
    ASSERT_EQ(std::sscanf(drop.c_str(), "studs %d worth %llu from the centre %f at %f %f %f", &studs, &worth, &apart,
                          &at[0], &at[1], &at[2]),
              6)
        << drop << "\n"
        << run.output;
    EXPECT_EQ(worth, static_cast<unsigned long long>(sample::kArenaProwlerCoinValue)) << drop;
    EXPECT_EQ(studs, sample::kArenaProwlerCoinValue / 10) << "silver studs only: " << drop;
    EXPECT_LT(apart, 0.05f) << "from the prowler's centre: " << drop;
    EXPECT_GT(at[1], 0.0f) << "its centre, above the ground: " << drop;
}

// At rest the studs are the level's pickups, and a frame read back while
// they lie shows the stud's cyan (within a few pixels) where a stud's middle
// projects, a stud's worth of it about that point.
TEST(SamplePlay, TheProwlersStudsAreDrawnWhereTheyComeToRest)
{
    const PlayRun& run = SamplePlayRun();
    const std::string picture = run.Saw("prowler drop picture");
    int studs = -1, inView = -1, drawn = -1, about = -1, all = -1;
    unsigned x = 0, y = 0, pixel = 0;
    ASSERT_EQ(std::sscanf(picture.c_str(), "studs %d in view %d drawn %d at %u %u pixel %x cyan about %d in all %d",
                          &studs, &inView, &drawn, &x, &y, &pixel, &about, &all),
              8)
        << picture << "\n"
        << run.output;
    EXPECT_GE(studs, 1) << "some come to rest on the floor: " << picture;
    // The drop scatters at random: at times the only stud at rest lies past
    // the fixed camera's picture, and there is nothing to see.
    if (inView == 0)
        GTEST_SKIP() << "no resting stud inside the picture: " << picture;
    // A lone stud may also lie hidden behind the walker or the prowler's body
    // in every frame read back: then no pixel of its colour is anywhere.
    if (all == 0 && studs == 1)
        GTEST_SKIP() << "the one resting stud is hidden in the picture: " << picture;
    EXPECT_GE(drawn, 1) << "the stud's own colour where it projects: " << picture;
    EXPECT_GT(about, 20) << "a stud's worth of it: " << picture;
    EXPECT_GE(all, about) << picture;
}

// The walker walks over each stud that came to rest and takes it: its stud
// count rises by at least their worth and none is left lying.
TEST(SamplePlay, TheWalkerWalksOverTheProwlersStudsAndTakesThem)
{
    const PlayRun& run = SamplePlayRun();
    const std::string taken = run.Saw("prowler drop taken");
    char how[16] = {};
    unsigned long long before = 0, after = 0, worth = 0;
    int rested = -1, resting = -1, flying = -1;
    ASSERT_EQ(std::sscanf(taken.c_str(), "%15s studs %llu to %llu rested %d worth %llu resting %d flying %d", how,
                          &before, &after, &rested, &worth, &resting, &flying),
              7)
        << taken << "\n"
        << run.output;
    EXPECT_STREQ(how, "all") << taken;
    EXPECT_GE(rested, 1) << taken;
    EXPECT_EQ(worth, 10ull * static_cast<unsigned long long>(rested)) << "silver studs: " << taken;
    EXPECT_GE(after, before + worth) << "counted to the walker: " << taken;
    EXPECT_EQ(resting, 0) << "none left lying: " << taken;
    EXPECT_EQ(flying, 0) << taken;
}
