// The courtyard played after the arena: its torch swings on its bracket and
// its flame, a particle type bound to it by the level's effect links, burns
// where it is, as frames read back from the device show.
#include "sample/SampleData.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// One "torch" line: where the torch stood, where it lands in the picture, the
// pixel there and the flame's pixels in the rows about it.
struct TorchShot {
    float x = 0, y = 0, z = 0;
    unsigned atX = 0, atY = 0, pixel = 0, from = 0, to = 0;
    int flame = 0;
};

bool Read(const std::string& line, TorchShot* s)
{
    return std::sscanf(line.c_str(), "at %f %f %f in the picture %u %u pixel %x flame %d pixels in columns %u to %u",
                       &s->x, &s->y, &s->z, &s->atX, &s->atY, &s->pixel, &s->flame, &s->from, &s->to) == 9;
}

bool FlameColoured(unsigned rgb)
{
    const int r = int(rgb >> 16 & 0xFF), b = int(rgb & 0xFF);
    return r >= 128 && r > b + 60;
}

} // namespace

// The courtyard loads with the effect link of its torch and its own flame
// type; the torch, an animated special of the level's scene, swings out to
// either side of its rest place as the scene's clock runs. In a frame read
// back with the torch out to the right, and in one with it out to the left,
// the flame's colour is at the torch's own pixel and the flame's pixels end
// there: its newest particles burn where the torch is, the older ones behind
// it along its path (the particles age by the frame's time, as the torch
// moves, so the trail is as long at any frame rate), and none lie ahead of it.
TEST(SamplePlay, TheCourtyardsTorchSwingsAndItsFlameIsDrawnWhereTheTorchIs)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int level = -1, links = -1, type = -1, animators = -1;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("courtyard").c_str(), "level %d torch %f %f %f links %d flame type %d animators %d",
                          &level, &x, &y, &z, &links, &type, &animators),
              7)
        << run.output;
    EXPECT_EQ(level, sample::SampleData_LevelIndex("courtyard"));
    EXPECT_EQ(links, 1) << "the torch's link";
    EXPECT_EQ(animators, 1) << "the torch's locator plays through its animator";
    EXPECT_GE(type, 1) << "the level's flame type";
    EXPECT_NEAR(y, 1.2f, 1e-3f);
    EXPECT_NEAR(z, -2.0f, 1e-3f);

    TorchShot right, left;
    ASSERT_TRUE(Read(run.Saw("torch right"), &right)) << run.Saw("torch right") << "\n" << run.output;
    ASSERT_TRUE(Read(run.Saw("torch left"), &left)) << run.Saw("torch left");
    EXPECT_GT(right.x, 1.2f);
    EXPECT_LT(left.x, -1.2f);
    EXPECT_GT(right.atX, left.atX + 100) << "out to either side in the picture";
    for (const TorchShot* s : {&right, &left}) {
        EXPECT_TRUE(FlameColoured(s->pixel)) << std::hex << s->pixel << " at the torch";
        EXPECT_GT(s->flame, 50);
    }
    // Each shot is taken as the torch swings out: moving right, the flame
    // trails to the left of it and ends at it; moving left, the other way.
    EXPECT_LE(std::abs(int(right.to) - int(right.atX)), 12) << right.to << " vs " << right.atX << ": "
                                                            << run.Saw("torch right");
    EXPECT_LT(right.from, right.atX);
    EXPECT_LE(std::abs(int(left.from) - int(left.atX)), 12) << left.from << " vs " << left.atX << ": "
                                                              << run.Saw("torch left");
    EXPECT_GT(left.to, left.atX);
}
