/*
 * Checks the geometry routines against values worked out by hand or computed again here by a
 * separate route, often in double precision. Tables cover the plain cases together with the edges:
 * collinear points, equal corners, parallel lines and angles beyond a turn. Where no simple answer
 * exists, a property is tested instead, such as orthonormal rows or a gap perpendicular to both
 * lines. Two tests change engine globals, the SSE2 switch and the game time, and set them again
 * before they end.
 */
#include "ry2api/ry3d/rygeometry.h"

#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Written out here so that the expected normals do not depend on the engine's own cross product.
void Cross(float* out, const float* a, const float* b)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The product of two row-vector matrices, in double precision.
void Mul(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Summing in double and rounding once keeps the reference more exact than the
            // single-precision result it judges.
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += double(a[r * 4 + k]) * b[k * 4 + c];
            out[r * 4 + c] = float(s);
        }
}

} // namespace

TEST(RyPlaneFromPoints, UnitNormalDistanceAndCollinearPoints)
{
    struct Case {
        float a[3], b[3], c[3], plane[4];
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 2}, {3, 0, 2}, {0, 5, 2}, {0, 0, 1, -2}},   // lengths do not matter; d = -(n . a)
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1, 0}},   // the other winding
        {{1, 4, 0}, {1, 4, 1}, {1, 5, 0}, {-1, 0, 0, 1}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0, 0}},    // collinear
        {{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {0, 0, 0, 0}},    // two equal points
    };
    // In the fourth row the edges are (0, 0, 1) and (0, 1, 0), whose cross product is (-1, 0, 0);
    // with a.x = 1 the distance term is -(-1 x 1) = 1.
    for (const Case& t : cases) {
        // The array starts at 9 so that an output left unwritten fails, above all in the rows that
        // expect zeros.
        float plane[4] = {9, 9, 9, 9};
        RyPlaneFromPoints(plane, t.a, t.b, t.c);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(plane[i], t.plane[i], 1e-6f) << i;
    }
}

TEST(RyPointInTriangle, InsideEdgesVerticesAndDegenerateTriangles)
{
    // This is the direction of (b - a) x (c - a) for the corners below; the opposite normal would
    // turn the inside points into outside ones.
    const float n[3] = {0, 0, -1};
    const float a[3] = {0, 0, 0}, b[3] = {0, 1, 0}, c[3] = {1, 0, 0};
    struct Case {
        float p[3];
        uint32_t inside;
    } cases[] = {
        {{0.25f, 0.25f, 0}, 1}, {{1, 1, 0}, 0},      {{0, 0, 0}, 1}, {{0, 1, 0}, 1}, {{1, 0, 0}, 1},
        {{0.5f, 0.5f, 0}, 1},   {{0, 0.5f, 0}, 1},   {{-0.01f, 0.5f, 0}, 0},          {{0.3f, -0.1f, 0}, 0},
        {{0.25f, 0.25f, 9}, 1}, // the dominant axis is projected away
    };
    for (const Case& t : cases)
        EXPECT_EQ(RyPointInTriangle(t.p, a, b, c, n), t.inside) << t.p[0] << "," << t.p[1];
    // Two equal vertices contain nothing, not even the vertices.
    for (const Case& t : cases) {
        // The point equal to a would pass the edge tests, so the 0 depends on the separate check
        // for equal corners.
        EXPECT_EQ(RyPointInTriangle(t.p, a, a, c, n), 0u);
        EXPECT_EQ(RyPointInTriangle(t.p, a, b, b, n), 0u);
    }
}

TEST(RyPointInTriangle, EveryDominantAxisAgreesWithTheTriangleNormal)
{
    // A triangle in each axis plane; its normal (b - a) x (c - a) puts the centroid inside, the opposite
    // normal outside (the edge test has one winding per sign).
    for (int axis = 0; axis < 3; ++axis) {
        // Taking u and v in cyclic order makes the cross product of the edges point along the
        // positive axis.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        float a[3] = {}, b[3] = {}, c[3] = {};
        a[axis] = b[axis] = c[axis] = 2.0f;
        b[u] = 1.0f;
        c[v] = 1.0f;
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3];
        Cross(n, e1, e2);
        // Tilt it a little: the dominant axis stays.
        n[u] += 0.1f;
        // The added 0.1 stays well below the main component of 1, so the projection still drops
        // the same axis.
        const float flip[3] = {-n[0], -n[1], -n[2]};
        float centre[3], outside[3];
        for (int i = 0; i < 3; ++i) {
            centre[i] = (a[i] + b[i] + c[i]) / 3.0f;
            outside[i] = a[i];
        }
        // The long edge runs where u + v = 1, and 0.8 + 0.8 = 1.6 lies beyond it.
        outside[u] = 0.8f;
        outside[v] = 0.8f;
        EXPECT_EQ(RyPointInTriangle(centre, a, b, c, n), 1u) << axis;
        EXPECT_EQ(RyPointInTriangle(b, a, b, c, n), 1u) << axis;
        EXPECT_EQ(RyPointInTriangle(outside, a, b, c, n), 0u) << axis;
        // Reversing the normal alone swaps the projected coordinates and with them the sign of
        // each edge value. Exchanging b and c as well, in the next check, turns the signs back.
        EXPECT_EQ(RyPointInTriangle(centre, a, b, c, flip), 0u) << axis;
        EXPECT_EQ(RyPointInTriangle(centre, a, c, b, flip), 1u) << axis;
    }
}

TEST(RyLineClosestParams, SkewLinesAndParallelLines)
{
    float t1 = 9, t2 = 9;
    const float o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, p2[3] = {0, 1, 5}, y[3] = {0, 1, 0};
    // The cross product of the directions is (0, 0, 1) and the gap is (0, 1, 5). The second line
    // must go back by 1 to reach (0, 0, 5), straight above the origin where t1 = 0.
    EXPECT_EQ(RyLineClosestParams(o, x, p2, y, &t1, &t2), 1u);
    EXPECT_FLOAT_EQ(t1, 0.0f);
    EXPECT_FLOAT_EQ(t2, -1.0f);

    // A general pair: the segment between the two points is perpendicular to both directions.
    const float p1[3] = {1, 2, 3}, d1[3] = {0.3f, -1, 2}, q[3] = {-4, 0.5f, 1}, d2[3] = {2, 1, -0.5f};
    ASSERT_EQ(RyLineClosestParams(p1, d1, q, d2, &t1, &t2), 1u);
    double gap[3];
    for (int i = 0; i < 3; ++i)
        gap[i] = (double(q[i]) + t2 * d2[i]) - (double(p1[i]) + t1 * d1[i]);
    // At the closest approach the joining segment has no part along either line, so both dot
    // products must vanish.
    EXPECT_NEAR(gap[0] * d1[0] + gap[1] * d1[1] + gap[2] * d1[2], 0.0, 1e-4);
    EXPECT_NEAR(gap[0] * d2[0] + gap[1] * d2[1] + gap[2] * d2[2], 0.0, 1e-4);

    const float x2[3] = {-3, 0, 0}, p3[3] = {0, 4, 1};
    t1 = t2 = 9;
    // The directions are opposite and of different lengths, yet still parallel. The parameters
    // were set to 9 first, so the zeros must have been written by the call.
    EXPECT_EQ(RyLineClosestParams(o, x, p3, x2, &t1, &t2), 0u);
    EXPECT_EQ(t1, 0.0f);
    EXPECT_EQ(t2, 0.0f);
}

TEST(RyQuatSlerpFast, EndsOppositeSignsAndWideArcs)
{
    alignas(16) float q0[4] = {0, 0, 0.38268343f, 0.92387953f};     // 45 degrees about z
    // A negated quaternion is the same rotation, so blending q0 towards it must stay at q0 for
    // each t. Without the sign correction the path would pass through zero or take the long way
    // round.
    alignas(16) float neg[4] = {-q0[0], -q0[1], -q0[2], -q0[3]};
    alignas(16) float wide[4] = {0.70710678f, 0, 0, 0.70710678f};   // dot with q0 0.65: the arc branch
    alignas(16) float out[4];
    for (float t : {0.0f, 0.3f, 1.0f}) {
        RyQuatSlerpFast(out, q0, neg, t);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i], q0[i], 1e-5f) << t;
    }
    RyQuatSlerpFast(out, q0, wide, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], q0[i], 1e-3f);
    RyQuatSlerpFast(out, q0, wide, 1.0f);
    // The ends of the wide arc get a looser tolerance, 1e-3, than the 1e-5 used above.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], wide[i], 1e-3f);
}

TEST(RyMtxRotateAxisAngle, HalfTurnQuarterTurnAndAxisKept)
{
    float m[16];
    const float up[3] = {0, 1, 0};
    // The half angle is 16384, so s = 1 and c = 0. With y = 1 the x and z diagonal entries become
    // 1 - 2 = -1, and the y entry stays 1.
    RyMtxRotateAxisAngle(m, 32768, up);
    const float diag[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], diag[i], 1e-5f) << i;

    // A quarter turn about z equals the engine's own z rotation.
    const float z[3] = {0, 0, 1};
    float ref[16];
    RyMtxRotateAxisAngle(m, 16384, z);
    RyMtxSetRotateZ(ref, 16384);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], ref[i], 1e-5f) << i;

    // Any axis: orthonormal rows, the axis itself unmoved, a zero translation.
    const float axis[3] = {0.48f, 0.6f, 0.64f};
    // The axis is of unit length, as the routine requires: 0.2304 + 0.36 + 0.4096 = 1.
    RyMtxRotateAxisAngle(m, 12345, axis);
    for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
            // Each row dotted with itself must give 1 and with another row 0, which rules out
            // scaling and shear.
            const float d = m[r * 4] * m[s * 4] + m[r * 4 + 1] * m[s * 4 + 1] + m[r * 4 + 2] * m[s * 4 + 2];
            EXPECT_NEAR(d, r == s ? 1.0f : 0.0f, 1e-5f);
        }
    float moved[3];
    RyVecMtxRotate(moved, axis, m);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(moved[i], axis[i], 1e-5f);
    // These entries are stored as constants, so they can be compared exactly.
    EXPECT_EQ(m[12], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
}

TEST(RyVecFromAngleXZ, QuarterTurnsAndLow16Bits)
{
    struct Case {
        uint32_t angle;
        float length, v[3];
    } cases[] = {
        {16384, 2, {2, 0, 0}},  {0, 2, {0, 0, 2}},        {32768, 1, {0, 0, -1}},
        {49152, 3, {-3, 0, 0}}, {0x10000 + 16384, 2, {2, 0, 0}}, {8192, 1, {0.70710678f, 0, 0.70710678f}},
    };
    // The angle 0x10000 + 16384 must match plain 16384, because whole turns are masked off. 49152
    // is three quarters of a turn, where the sine is -1 and a length of 3 gives x = -3.
    for (const Case& t : cases) {
        float v[3];
        RyVecFromAngleXZ(v, t.length, t.angle);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], t.v[i], 1e-5f) << t.angle;
    }
}

TEST(RyFloatNear, HundredthTolerance)
{
    struct Case {
        float a, b;
        uint32_t near;
    } cases[] = {{1.0f, 1.005f, 1}, {1.0f, 1.02f, 0}, {-3.0f, -3.009f, 1}, {0.0f, -0.011f, 0}, {5, 5, 1}};
    // The rows stay clear of a difference of exactly 0.01, where float rounding would decide the
    // answer.
    for (const Case& t : cases)
        EXPECT_EQ(RyFloatNear(t.a, t.b), t.near) << t.a << " " << t.b;
}

TEST(RyJointWorldMatrix, BindTimesParentTimesWorld)
{
    RyJointDef joints[2] = {};
    RyMtxSetIdentity(joints[0].bind);
    joints[0].parent = RY_JOINT_NO_PARENT;
    RyMtxSetRotateZ(joints[1].bind, 5000);
    joints[1].bind[12] = 1;
    joints[1].bind[13] = 2;
    joints[1].bind[14] = 3;
    joints[1].parent = 0;
    // Id 3 leads to joint 0 and id 5 to joint 1. The 255 in the other slots is beyond the two
    // joints, so those ids would be refused.
    uint8_t map[8] = {255, 255, 255, 0, 255, 1, 255, 255};
    RySkeleton skeleton{2, joints, 8, map};

    float palette[32];
    // Bind, parent and world turn about z, x and y in that order; such rotations do not commute,
    // so a product in the wrong order would show.
    RyMtxSetRotateX(palette, 3000);
    palette[12] = -4;
    // This slot belongs to joint 1 itself. Using it in place of the parent's matrix would give a
    // different product.
    RyMtxSetIdentity(palette + 16);
    float world[16];
    RyMtxSetRotationY(world, 7000);
    world[13] = 10;

    float out[16], tmp[16], expect[16];
    // The pointer is also returned when the lookup fails, so the comparison of the values below is
    // what proves the product.
    EXPECT_EQ(RyJointWorldMatrix(&skeleton, 5, world, palette, out), out);
    Mul(tmp, joints[1].bind, palette);
    Mul(expect, tmp, world);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], expect[i], 1e-5f) << i;

    // A parentless joint: bind x world.
    RyJointWorldMatrix(&skeleton, 3, world, palette, out);
    Mul(expect, joints[0].bind, world);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(out[i], expect[i], 1e-5f) << i;
}

TEST(RyQuatFromEuler16, AnglesAgainstAProductOfAxisRotations)
{
    float q[4];
    RyQuatFromEuler16(q, 0, 0, 0);
    EXPECT_FLOAT_EQ(q[3], 1.0f);
    EXPECT_NEAR(std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(q[2]), 0.0f, 1e-7f);
    // 32768 halves to 16384, a quarter turn, where the sine is 1 and the cosine 0; this leaves (1,
    // 0, 0, 0).
    RyQuatFromEuler16(q, 32768, 0, 0);
    EXPECT_NEAR(q[0], 1.0f, 1e-6f);
    EXPECT_NEAR(q[1], 0.0f, 1e-6f);
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);
    EXPECT_NEAR(q[3], 0.0f, 1e-6f);

    // Odd angles lose their lowest bit, negative ones toward zero.
    float r[4];
    // The division rounds towards zero, so -3 / 2 and -2 / 2 are both -1. The inputs to the sines
    // are then identical, and the results can be compared exactly.
    for (auto [odd, even] : {std::pair{3, 2}, std::pair{-3, -2}, std::pair{12345, 12344}}) {
        RyQuatFromEuler16(q, odd, odd, odd);
        RyQuatFromEuler16(r, even, even, even);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q[i], r[i]) << odd;
    }

    // q = qz qy qx, against axis quaternions in double precision; both sine paths.
    const int32_t angles[][3] = {{1000, 2000, 3000}, {-20000, 15000, 40000}, {65535, -65535, 7}};
    // The switch picks which sine path runs, and the same angles must agree with the reference on
    // both. It is set to 1 after the loop for the tests that follow.
    for (uint8_t sse : {1, 0}) {
        RyCpuHasSSE2 = sse;
        for (const auto& a : angles) {
            auto axisQuat = [](int axis, int32_t angle, double* out) {
                // The integer halving is repeated here on purpose; halving in floating point would
                // differ from the routine for odd angles such as 65535 and 7.
                const double h = (angle / 2) * 2.0 * M_PI / 65536.0;
                out[0] = out[1] = out[2] = 0;
                out[axis] = std::sin(h);
                out[3] = std::cos(h);
            };
            auto mul = [](const double* p, const double* s, double* out) { // p s
                out[0] = p[3] * s[0] + p[0] * s[3] + p[1] * s[2] - p[2] * s[1];
                out[1] = p[3] * s[1] - p[0] * s[2] + p[1] * s[3] + p[2] * s[0];
                out[2] = p[3] * s[2] + p[0] * s[1] - p[1] * s[0] + p[2] * s[3];
                out[3] = p[3] * s[3] - p[0] * s[0] - p[1] * s[1] - p[2] * s[2];
            };
            double qx[4], qy[4], qz[4], zy[4], ref[4];
            axisQuat(0, a[0], qx);
            axisQuat(1, a[1], qy);
            axisQuat(2, a[2], qz);
            // The right-hand factor acts first, so x is applied before y and y before z.
            mul(qz, qy, zy);
            mul(zy, qx, ref);
            RyQuatFromEuler16(q, a[0], a[1], a[2]);
            // The components are compared directly, so the sign of the quaternion is fixed too,
            // although q and -q are the same rotation.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(q[i], ref[i], 2e-6) << a[0] << " sse " << int(sse);
        }
    }
    RyCpuHasSSE2 = 1;
}

TEST(RySwayOffset, ZeroAmplitudeSeedPhaseAndRunningTime)
{
    float x = 9, y = 9;
    // The two large seeds are negative when read as signed, so both directions of time are
    // covered.
    for (uint32_t seed : {0u, 1u, 0x80000000u, 0xFFFFFFFFu})
        for (float t : {0.0f, 1.5f, 1000.0f}) {
            RySwayOffsetAt(&x, &y, 0, seed, t);
            EXPECT_EQ(x, 0.0f);
            EXPECT_EQ(y, 0.0f);
        }

    // At t = 0 only the seed's phase counts: p = 2 pi' r with r from the seed's generator step.
    const uint32_t seed = 12345;
    // The seed's generator step is repeated here, since the phase cannot be seen from outside.
    const uint32_t bits = ((seed * 1664525u + 1013904223u) & 0x7FFFFF) | 0x3F800000u;
    float r;
    std::memcpy(&r, &bits, 4);
    const double p = 2.0 * ((r - 1.0) * 3.142);
    const double A = 62500.0 / 62500.0;
    // The tolerance below leaves room for cutting the phase down to 16-bit angles, whose step is
    // about 0.0001 radians.
    RySwayOffsetAt(&x, &y, 62500, seed, 0.0f);
    EXPECT_NEAR(x, A * (std::sin(p) + 0.5 * std::sin(2.1 * p) + 0.25 * std::sin(4.2 * p)), 2e-3);
    EXPECT_NEAR(y, A * (std::cos(1.1 * p) + 0.5 * std::cos(2.3 * p) + 0.25 * std::cos(4.4 * p)), 2e-3);

    // The running time moves the wave; the kernel reads the engine's game time.
    const float saved = RySystem.gameTime;
    RySystem.gameTime = 2.0f;
    float x2, y2, x3, y3;
    RySwayOffset(&x2, &y2, 62500, seed);
    RySwayOffsetAt(&x3, &y3, 62500, seed, 2.0f);
    // Both calls run the same computation on the same time, so exact equality is expected.
    EXPECT_EQ(x2, x3);
    EXPECT_EQ(y2, y3);
    // At time 2 the phase has moved by 12345 / 62500 x 30 x 2, about 11.85 radians.
    EXPECT_NE(x2, x);
    float wx, wy;
    RyWindSway(&wx, &wy, 62500, seed);
    EXPECT_EQ(wx, x2);
    RySystem.gameTime = saved;
    // 1.75 is the sum of the three wave weights at amplitude 1; the small addition allows for
    // rounding in the sines.
    EXPECT_LE(std::fabs(x2), 1.75f + 1e-3f);
    EXPECT_LE(std::fabs(y2), 1.75f + 1e-3f);
}
