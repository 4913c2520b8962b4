#include "ry2api/ry3d/rybillboards.h"

#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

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

TEST(EffectInstances, SeedsLimitAndReuse)
{
    RyBillboardsInit();
    ryRenderQueues.effectFlags = 0;
    ryEffectRandom = 0;
    const float start[3] = {1, 2, 3}, offset[3] = {4, 0, 0};
    RyEffectInstanceAdd(5, 2.0f, 7, 8, start, offset, 0x10, 6.0f, 9);
    const RyEffectInstance& e = ryRenderQueues.effects[0];
    EXPECT_EQ(e.seed, 1u);
    EXPECT_EQ(e.end[0], 5.0f);
    EXPECT_EQ(e.rate, 3.0f);
    EXPECT_EQ(e.kind, 5);
    uint16_t x = 0;
    for (int i = 0; i < 7; ++i) x = static_cast<uint16_t>(x * 9421u + 1u);
    EXPECT_EQ(ryEffectRandom, x); // seven steps per record
    EXPECT_EQ(static_cast<uint16_t>(1u * 9421u + 1u), 9422);

    // Seed reuse: the slot keeps what it holds, the state still moves six steps.
    ryRenderQueues.effectFlags = 1;
    ryRenderQueues.referenceIndex = 0;
    ryRenderQueues.effects[1].seed = 555;
    RyEffectInstanceAdd(5, 0.0f, 0, 0, start, offset, 0, 1.0f, 0);
    EXPECT_EQ(ryRenderQueues.effects[1].seed, 555u);
    EXPECT_EQ(ryRenderQueues.effects[1].rate, 0.0f); // a zero size has no rate
    for (int i = 0; i < 6; ++i) x = static_cast<uint16_t>(x * 9421u + 1u);
    EXPECT_EQ(ryEffectRandom, x);
    ryRenderQueues.effectFlags = 0;
    for (int i = 0; i < 70; ++i) RyEffectInstanceAdd(1, 1.0f, 0, 0, start, offset, 0, 1.0f, 0);
    EXPECT_EQ(ryRenderQueues.effectCount, 64);
}

} // namespace
