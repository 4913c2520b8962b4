#include "ry2api/ry3d/rydyntarget.h"

#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void ResetPool()
{
    std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
}

TEST(DynTargets, AllocationAndFreeKeepTheListLinked)
{
    ResetPool();
    RyDynTarget* a = RyDynTargetAlloc(1, 100, 60);
    RyDynTarget* b = RyDynTargetAlloc(2, 64, 64);
    RyDynTarget* c = RyDynTargetAlloc(3, 64, 64);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->wantedWidth, 96);
    EXPECT_EQ(a->wantedHeight, 56);
    EXPECT_EQ(a->window[2], 1.0f);
    EXPECT_EQ(ryDynTargets.first, c);
    EXPECT_EQ(ryDynTargets.last, a);
    RyPooledNodeFree(b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->previous, c);
    EXPECT_EQ(ryDynTargets.count, 2);
    EXPECT_EQ(b->next, nullptr);
    // The freed record is the lowest free one again.
    EXPECT_EQ(RyDynTargetAlloc(4, 8, 8), b);
    RyPooledNodeFree(nullptr);
    RyPooledNodeFree(b);
    RyPooledNodeFree(c);
    RyPooledNodeFree(a);
    EXPECT_EQ(ryDynTargets.first, nullptr);
    EXPECT_EQ(ryDynTargets.last, nullptr);
    EXPECT_EQ(ryDynTargets.count, 0);
    for (int i = 0; i < 16; ++i) EXPECT_NE(RyDynTargetAlloc(0, 8, 8), nullptr);
    EXPECT_EQ(RyDynTargetAlloc(0, 8, 8), nullptr); // no seventeenth
}

TEST(DynTargets, QuadSizeOnlyGrowsWithinTheFrame)
{
    ResetPool();
    RyDynTarget* r = RyDynTargetAlloc(0, 512, 512);
    r->wantedWidth = r->wantedHeight = 0; // as the render side resets them each frame
    // An orthographic stand-in: the view-projection scales x and y, w = 1.
    RYCAMERA cam{};
    for (int i = 0; i < 16; ++i) cam.viewProj[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    cam.viewProj[0] = 2.0f * 100.4f / 640.0f; // clip space spans 2 across the screen
    cam.viewProj[5] = 2.0f * 50.0f / 480.0f;
    float quad[4][4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, {-0.5f, 0.5f, 0, 0}};
    EXPECT_EQ(RyViewQuadTexelSize(r, &cam, nullptr, quad, 640, 480, nullptr), 1);
    EXPECT_EQ(quad[2][3], 1.0f);
    EXPECT_EQ(r->wantedWidth, 96);
    EXPECT_EQ(r->wantedHeight, 48);
    cam.viewProj[0] *= 0.5f;
    RyViewQuadTexelSize(r, &cam, nullptr, quad, 640, 480, nullptr);
    EXPECT_EQ(r->wantedWidth, 96);
    // Larger than twice the maximum: limited, then truncated to a multiple of 8.
    RyDynTarget* small = RyDynTargetAlloc(0, 30, 30);
    cam.viewProj[0] = cam.viewProj[5] = 1.0f;
    RyViewQuadTexelSize(small, &cam, nullptr, quad, 640, 480, nullptr);
    EXPECT_EQ(small->wantedWidth, 56);
    EXPECT_EQ(small->wantedHeight, 56);
}

} // namespace
