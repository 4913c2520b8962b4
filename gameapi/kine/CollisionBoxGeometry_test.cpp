/*
 * Checks the box test with a cube moved to x = 10, once out of reach, once within the margin, and
 * with input it must refuse.
 */
#include "gameapi/kine/CollisionBoxGeometry.h"

#include <gtest/gtest.h>

namespace {

// A unit cube (half size 1) in its own space, two triangles per face.
const float kCube[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
const uint16_t kCubeFaces[] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                               3, 2, 6, 3, 6, 7, 0, 3, 7, 0, 7, 4, 1, 5, 6, 1, 6, 2};

TEST(CollisionBoxGeometry, TheBoxTestFindsTheNearestFacePointInTheGeometrysSpace)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const CollisionGeometry g{kCube, 8, kCubeFaces, 12};
    // The cube's face stands at x = 11 and the box begins at 11.2, so it misses. A margin of 0.25
    // moves the box side to 10.95 and the face is touched.
    const float lo[3] = {11.2f, -0.2f, -0.2f}, hi[3] = {11.6f, 0.2f, 0.2f};
    float contact[3];
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &g, m, 0.0f, contact), 0);
    ASSERT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &g, m, 0.25f, contact), 1);
    EXPECT_FLOAT_EQ(contact[0], 1.0f);
    EXPECT_NEAR(contact[1], 0.0f, 1e-6f);
    // An index past the vertices is refused.
    const uint16_t bad[] = {0, 1, 9};
    // Index 9 is past the 8 vertices; the margin of 1 makes sure that only the index can cause the
    // 0.
    const CollisionGeometry broken{kCube, 8, bad, 1};
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, &broken, m, 1.0f, contact), 0);
    EXPECT_EQ(Collision_TestBoxAgainstGeometry(lo, hi, nullptr, m, 1.0f, contact), 0);
}

} // namespace
