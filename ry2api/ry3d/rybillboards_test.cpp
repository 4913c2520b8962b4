#include "ry2api/ry3d/rybillboards.h"

#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The current camera at the origin looking along +z.
void LookAlongZ()
{
    RYCAMERA& cam = ryFrameState.currentCamera;
    cam = RYCAMERA{};
    for (int i = 0; i < 16; ++i) cam.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    cam.fov = 1.5f;
    cam.aspect = 1.0f;
    cam.nearDist = 1.0f;
    cam.farDist = 100.0f;
    RyCameraUpdate(&cam, 0);
    RyViewInit();
}

TEST(Billboards, VisibleOnesAreQueuedUpToTheLimit)
{
    LookAlongZ();
    RyBillboardsInit();
    const float behind[3] = {0, 0, -5};
    EXPECT_NE(RyBillboardAdd(behind, 1.0f, 1, 2, 3, 4), 0);
    EXPECT_EQ(ryRenderQueues.billboardCount, 0);
    const float ahead[3] = {0, 0, 10};
    for (int i = 0; i < 129; ++i) RyBillboardAdd(ahead, 2.0f, 1, 2, static_cast<uint16_t>(i), 4);
    EXPECT_EQ(ryRenderQueues.billboardCount, 128);
    const RyBillboard& last = ryRenderQueues.billboards[127];
    EXPECT_EQ(last.angle, 127);
    EXPECT_EQ(last.size, 2.0f);
    EXPECT_EQ(last.secondAngle, 4);
}

// One list takes every effect instance: the start-up empties it, the seed is
// the generator's first of seven steps, and in seed-reuse mode a slot keeps
// the seed it holds while the generator still moves six steps.
TEST(EffectInstances, SeedsLimitAndReuse)
{
    std::memset(&ryEffectBeams, 0, sizeof(ryEffectBeams));
    const float start[3] = {1, 2, 3}, offset[3] = {4, 0, 0};
    RyEffectInstanceAdd(1, 1.0f, 1.0f, 0.0f, start, offset, 0, 1.0f, 0.0f);
    RyBillboardsInit();
    EXPECT_EQ(ryEffectBeams.count, 0);

    ryEffectJitterState = 0;
    RyEffectInstanceAdd(5, 2.0f, 7.0f, 8.0f, start, offset, 0x10, 6.0f, 9.0f);
    ASSERT_EQ(ryEffectBeams.count, 1);
    const RyEffectInstance& e = ryEffectBeams.records[0];
    EXPECT_EQ(e.seed, 1u);
    EXPECT_EQ(e.end[0], 5.0f);
    EXPECT_EQ(e.taper, 3.0f);
    EXPECT_EQ(e.segmentLength, 7.0f);
    EXPECT_EQ(e.taperDistance, 9.0f);
    EXPECT_EQ(e.colour, 0x10u);
    EXPECT_EQ(e.kind, 5);
    uint16_t x = 0;
    for (int i = 0; i < 7; ++i) x = static_cast<uint16_t>(x * 9421u + 1u);
    EXPECT_EQ(ryEffectJitterState, x); // seven steps per record
    EXPECT_EQ(static_cast<uint16_t>(1u * 9421u + 1u), 9422);

    ryEffectBeams.seedFlags = 1;
    ryEffectBeams.referenceIndex = 0;
    ryEffectBeams.records[1].seed = 555;
    RyEffectInstanceAdd(5, 0.0f, 0.0f, 0.0f, start, offset, 0, 1.0f, 0.0f);
    EXPECT_EQ(ryEffectBeams.records[1].seed, 555u);
    EXPECT_TRUE(std::isfinite(ryEffectBeams.records[1].taper)); // a zero width divides nothing
    for (int i = 0; i < 6; ++i) x = static_cast<uint16_t>(x * 9421u + 1u);
    EXPECT_EQ(ryEffectJitterState, x);

    // An unseeded reference record gives no reuse.
    ryEffectBeams.records[0].seed = 0;
    RyEffectInstanceAdd(5, 1.0f, 1.0f, 0.0f, start, offset, 0, 1.0f, 0.0f);
    EXPECT_EQ(ryEffectBeams.records[2].seed, static_cast<uint16_t>(x * 9421u + 1u));
    ryEffectBeams.seedFlags = 0;
    for (int i = 0; i < 70; ++i) RyEffectInstanceAdd(1, 1.0f, 1.0f, 0.0f, start, offset, 0, 1.0f, 0.0f);
    EXPECT_EQ(ryEffectBeams.count, RY_EFFECT_INSTANCES);
}

} // namespace
