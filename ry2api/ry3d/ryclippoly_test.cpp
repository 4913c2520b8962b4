#include "ry2api/ry3d/ryclippoly.h"

#include "ry2api/rycore/rycamera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

// The camera's view-relative matrix is the identity: clip = (x, y, z, 1).
RYCAMERA Camera()
{
    RYCAMERA camera{};
    for (int i = 0; i < 4; ++i)
        camera.viewProj2[i * 5] = 1.0f;
    return camera;
}

using Points = std::vector<std::array<float, 4>>;

Points Quad(float x0, float x1, float z = 0.0f)
{
    return {{x0, -0.5f, z, 1}, {x1, -0.5f, z, 1}, {x1, 0.5f, z, 1}, {x0, 0.5f, z, 1}};
}

struct Result {
    uint32_t visible;
    Points points;
};

// The same polygon: the same points in the same turn, from any start.
bool SamePolygon(const Points& a, const Points& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t start = 0; start < a.size(); ++start) {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = a[(start + i) % a.size()] == b[i];
        if (same)
            return true;
    }
    return a.empty();
}

Result ToScreen(const Points& in, const float* offset = nullptr)
{
    const RYCAMERA camera = Camera();
    float input[40][4] = {};
    for (size_t i = 0; i < in.size() && i < 40; ++i)
        for (int k = 0; k < 4; ++k)
            input[i][k] = in[i][k];
    float output[RY_CLIP_WORK_POINTS][4];
    int32_t count = -1;
    Result r;
    r.visible = RyClipPolygonToScreen(int32_t(in.size()), input, &count, output, &camera, offset);
    for (int32_t i = 0; i < count; ++i)
        r.points.push_back({output[i][0], output[i][1], output[i][2], output[i][3]});
    return r;
}

TEST(PolygonClip, InsideQuadComesBackUnchanged)
{
    const Result r = ToScreen(Quad(-0.5f, 0.5f));
    EXPECT_EQ(r.visible, 2u);
    EXPECT_TRUE(SamePolygon(r.points, Quad(-0.5f, 0.5f)));
}

TEST(PolygonClip, QuadBehindTheNearPlaneIsOffScreen)
{
    const Result r = ToScreen(Quad(-0.5f, 0.5f, -2.0f));
    EXPECT_EQ(r.visible, 0u);
    EXPECT_TRUE(r.points.empty());
}

TEST(PolygonClip, StraddlingTheLeftEdgeGainsTwoCornersOnIt)
{
    const Result r = ToScreen(Quad(-1.5f, 0.5f));
    ASSERT_EQ(r.visible, 2u);
    ASSERT_EQ(r.points.size(), 4u);
    int onEdge = 0;
    for (const auto& p : r.points) {
        EXPECT_GE(p[0], -1.0f);
        onEdge += p[0] == -1.0f;
    }
    EXPECT_EQ(onEdge, 2);
}

TEST(PolygonClip, PointsOnAPlaneAreInsideAndOffsetsShiftTheScreen)
{
    const Result onEdge = ToScreen(Quad(0.0f, 1.0f));
    EXPECT_TRUE(SamePolygon(onEdge.points, Quad(0.0f, 1.0f)));
    // (0.5, 0) moves every x right by 1.0: the quad from -0.5 to 0.5 becomes
    // 0.5 to 1.5 and is cut at x = 1.
    const float offset[2] = {0.5f, 0.0f};
    const Result shifted = ToScreen(Quad(-0.5f, 0.5f), offset);
    ASSERT_EQ(shifted.visible, 2u);
    float least = 10, most = -10;
    for (const auto& p : shifted.points)
        least = std::fmin(least, p[0]), most = std::fmax(most, p[0]);
    EXPECT_FLOAT_EQ(least, 0.5f);
    EXPECT_FLOAT_EQ(most, 1.0f);
}

TEST(PolygonClip, OnePlanePass)
{
    // A triangle with one corner past x = 1: two crossings replace it.
    const float input[3][4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 1, 0, 1}};
    float output[8][4];
    int32_t count = 0;
    EXPECT_EQ(RyClipPolygonToPlane(3, input, &count, output, RY_CLIP_RIGHT), 4);
    EXPECT_EQ(count, 4);
    EXPECT_FLOAT_EQ(output[0][0], 1.0f);
    EXPECT_FLOAT_EQ(output[1][0], 1.0f);
    EXPECT_FLOAT_EQ(output[1][1], 0.5f);
    // Near plane: t = -(w/2 + z/2) / dz from the edge's start, so the edge
    // from z 0 to -3 crosses at t 1/6 (z -0.5) and the way back at t 1/3.
    const float behind[2][4] = {{0, 0, 0, 1}, {0, 0, -3, 1}};
    EXPECT_EQ(RyClipPolygonToPlane(2, behind, &count, output, RY_CLIP_NEAR), 3);
    EXPECT_FLOAT_EQ(output[0][2], -0.5f);
    EXPECT_FLOAT_EQ(output[1][2], -2.0f);
    EXPECT_FLOAT_EQ(output[2][2], 0.0f);
}

TEST(PolygonClip, TooManyPointsOrANonConvexOverflowIsRefused)
{
    Points many(28, {0.1f, 0.1f, 0.0f, 1.0f});
    EXPECT_EQ(ToScreen(many).visible, 0u);
    // A zigzag of 27 points in and out of the right edge: the pass would
    // need more than the 32 points a work list holds.
    Points zigzag;
    for (int i = 0; i < 27; ++i)
        zigzag.push_back({i % 2 ? 2.0f : 0.0f, -0.9f + 0.06f * float(i), 0.0f, 1.0f});
    const Result r = ToScreen(zigzag);
    EXPECT_EQ(r.visible, 0u);
    EXPECT_TRUE(r.points.empty());
}

} // namespace
