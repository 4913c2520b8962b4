#include "game/gizmos/UseRings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A ring is a flat band between 0.85 and 1.0 of its radius, swept clockwise
// from +Z through +X by its fraction of a turn.
TEST(UseRingsTest, ARingIsAFlatBandSweptByItsFraction)
{
    const float centre[3] = {1.0f, 0.5f, -2.0f};
    float points[6 * kRingSegments][3];
    struct Case {
        float fraction;
        int32_t vertices;
        float minX; // the least x offset any vertex may have
    } cases[] = {
        {1.0f, 6 * kRingSegments, -2.0f},
        {0.5f, 6 * kRingSegments / 2, -1e-4f}, // half a turn stays on the +X side
        {2.0f, 6 * kRingSegments, -2.0f},      // more than a full turn is a full ring
        {0.0f, 0, 0.0f},
        {-1.0f, 0, 0.0f},
    };
    for (const Case& k : cases) {
        const int32_t n = Ring_Vertices(centre, 2.0f, k.fraction, points);
        ASSERT_EQ(n, k.vertices) << k.fraction;
        for (int32_t i = 0; i < n; ++i) {
            const float dx = points[i][0] - centre[0], dz = points[i][2] - centre[2];
            const float r = std::sqrt(dx * dx + dz * dz);
            EXPECT_FLOAT_EQ(points[i][1], 0.5f);
            EXPECT_TRUE(std::fabs(r - 2.0f) < 1e-4f || std::fabs(r - 1.7f) < 1e-4f) << r;
            EXPECT_GE(dx, k.minX) << k.fraction << " " << i;
        }
    }
    EXPECT_EQ(Ring_Vertices(centre, 0.0f, 1.0f, points), 0) << "no radius";
    EXPECT_EQ(Ring_Vertices(nullptr, 1.0f, 1.0f, points), 0);
    // A small fraction still has one segment, ending at its angle.
    ASSERT_EQ(Ring_Vertices(centre, 2.0f, 0.01f, points), 6);
    EXPECT_NEAR(points[2][0] - centre[0], 2.0f * std::sin(0.01f * 6.2831853f), 1e-3f);
}

} // namespace
