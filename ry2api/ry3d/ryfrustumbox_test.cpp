/*
 * Checks the box classification with a simple camera whose limits can be worked out by hand. The
 * first test runs a table of boxes through the near, far and side planes and repeats each row with
 * two identity matrices, which must change nothing. The second moves the box by an object matrix
 * and then by the camera's view, and reads the effect from both the result and the nearest depth.
 */
#include "ry2api/ry3d/ryfrustumbox.h"

#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

namespace {

// Looking down +z from the origin: near 1, far 100, side slopes 1 and the
// wider second slopes 2.
RYCAMERA Camera()
{
    RYCAMERA c{};
    RyMtxSetIdentity(c.view);
    c.nearDist = 1.0f;
    c.farDist = 100.0f;
    c.tangents[0] = c.tangents[1] = 1.0f;
    c.tangents[2] = c.tangents[3] = 2.0f;
    return c;
}

} // namespace

TEST(RyFrustumClassifyBox, OutsideInsideAndCrossingBoxes)
{
    const RYCAMERA camera = Camera();
    // With flags 1 the first slopes decide alone; with 0 a crossing box goes on to the second. The
    // box with x from 8 to 12 at z 10 to 11 crosses slope 1, since 8 < 10 but 12 > 11, yet lies
    // within slope 2, where the limit at z 10 is 20. Flags 3 also drop the near test.
    struct Case {
        const char* what;
        float min[3], max[3];
        float farOverride;
        uint32_t flags, result;
        float nearest;
    } cases[] = {
        {"beyond far", {-1, -1, 150}, {1, 1, 160}, 0, 1, 0, 150},
        {"inside", {-1, -1, 10}, {1, 1, 20}, 0, 1, 1, 10},
        {"straddles x = z, stop at crossing", {8, -1, 10}, {12, -1, 11}, 0, 1, 2, 10},
        {"straddles x = z, inside the second slopes", {8, -1, 10}, {12, -1, 11}, 0, 0, 1, 10},
        {"crosses the second slopes too", {5, -1, 10}, {30, -1, 11}, 0, 0, 2, 10},
        {"outside the second slopes", {25, -1, 10}, {30, -1, 11}, 0, 0, 0, 10},
        {"straddles y = -z", {-1, -12, 10}, {1, -8, 11}, 0, 1, 2, 10},
        {"behind the near plane", {-0.1f, -0.1f, 0.2f}, {0.1f, 0.1f, 0.5f}, 0, 1, 0, 0.2f},
        {"near test off", {-0.1f, -0.1f, 0.2f}, {0.1f, 0.1f, 0.5f}, 0, 3, 1, 0.2f},
        {"far pulled in", {-1, -1, 60}, {1, 1, 70}, 50, 1, 0, 60},
        {"far pushed out", {-1, -1, 150}, {1, 1, 160}, 200, 1, 1, 150},
    };
    for (const Case& t : cases) {
        float nearest = 0;
        EXPECT_EQ(RyFrustumClassifyBox(&camera, t.min, t.max, &nearest, t.farOverride, nullptr, t.flags), t.result)
            << t.what;
        EXPECT_FLOAT_EQ(nearest, t.nearest) << t.what;
        // The identity matrix, the engine's one or another copy, gives the same result.
        float identity[16];
        RyMtxSetIdentity(identity);
        float n2 = 0, n3 = 0;
        EXPECT_EQ(RyFrustumClassifyBox(&camera, t.min, t.max, &n2, t.farOverride, RyMtxIdentity, t.flags), t.result);
        EXPECT_EQ(RyFrustumClassifyBox(&camera, t.min, t.max, &n3, t.farOverride, identity, t.flags), t.result);
        // The depths are compared exactly, because a product with the identity must not disturb
        // the view matrix.
        EXPECT_EQ(n2, nearest);
        EXPECT_EQ(n3, nearest);
    }
}

TEST(RyFrustumClassifyBox, ObjectMatrixAndCameraViewPlaceTheBox)
{
    RYCAMERA camera = Camera();
    const float min[3] = {-1, -1, -1}, max[3] = {1, 1, 1};
    float object[16];
    RyMtxSetIdentity(object);
    object[14] = 40; // 40 ahead
    float nearest = 0;
    // The box's z range becomes 39 to 41, well inside the slopes and the far distance.
    EXPECT_EQ(RyFrustumClassifyBox(&camera, min, max, &nearest, 0, object, 1), 1u);
    EXPECT_FLOAT_EQ(nearest, 39.0f);
    // The corners at z = 1 lie exactly on the near and side planes and count as in, because the
    // comparisons are strict. Those at z = -1 are out, so the result is crossing.
    EXPECT_EQ(RyFrustumClassifyBox(&camera, min, max, &nearest, 0, nullptr, 1), 2u); // around the eye

    // The camera moved 50 along +z: the same box at 40 is now behind it.
    camera.view[14] = -50;
    EXPECT_EQ(RyFrustumClassifyBox(&camera, min, max, &nearest, 0, object, 1), 0u);
    // The nearest corner is at -1 + 40 - 50 = -11.
    EXPECT_FLOAT_EQ(nearest, -11.0f);
}
