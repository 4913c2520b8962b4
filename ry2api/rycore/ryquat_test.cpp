/*
 * Checks the quaternion functions against exact small cases, the matrix functions of rymaths.h and
 * random unit quaternions. The generators have fixed seeds, so a failure repeats. Where a
 * conversion may return either q or -q, the comparison ignores the sign; in-place calls are
 * compared bit for bit with calls that use a separate output.
 */
#include "ry2api/rycore/ryquat.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using Mtx = float[16];

// Four independent normal values, once normalised, favour no direction, so the rotations are
// spread evenly.
void RandomUnitQuat(std::mt19937& rng, float* q)
{
    std::normal_distribution<float> d;
    for (int i = 0; i < 4; ++i)
        q[i] = d(rng);
    RyQuatNormalise(q, q);
}

void ExpectSameUpToSign(const float* a, const float* b, float tol)
{
    // Both signs describe the same rotation, so b is flipped when it points away from a.
    const float sign = RyQuatDot(a, b) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(a[i], sign * b[i], tol) << i;
}

TEST(RyMtxToQuat, IdentityAndHalfTurnAboutY)
{
    float q[4];
    RyMtxToQuat(RyMtxIdentity, q);
    const float identity[4] = {0, 0, 0, 1};
    // A bitwise match is possible because each step is exact for the identity; it also demands +0
    // and not -0.
    EXPECT_EQ(std::memcmp(q, identity, sizeof q), 0);

    Mtx m;
    RyMtxSetRotationY(m, 0x8000);
    // The trace is about -1, so this takes the branch that solves for the largest diagonal entry,
    // here y.
    RyMtxToQuat(m, q);
    EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q[1], 1.0f, 1e-6f);
    EXPECT_NEAR(q[2], 0.0f, 1e-6f);
    EXPECT_NEAR(q[3], 0.0f, 1e-6f);
}

TEST(RyQuatToMtx, NonUnitQuaternionScales)
{
    const float q[4] = {0, 0, 0, 2};
    Mtx m;
    RyQuatToMtx(q, m);
    // w² = 4 lands on the diagonal, while the last row and column stay those of an unscaled
    // matrix.
    EXPECT_EQ(m[0], 4.0f);
    EXPECT_EQ(m[5], 4.0f);
    EXPECT_EQ(m[10], 4.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(m[12], 0.0f);
}

TEST(RyQuat, MatrixRoundTripsUpToSign)
{
    std::mt19937 rng(21);
    for (int i = 0; i < 500; ++i) {
        float q[4], back[4];
        Mtx m, m2;
        RandomUnitQuat(rng, q);
        RyQuatToMtx(q, m);
        RyMtxToQuat(m, back);
        ExpectSameUpToSign(q, back, 1e-4f);
        // Matrices have no sign ambiguity, so the second conversion can be compared entry by
        // entry.
        RyQuatToMtx(back, m2);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(m[k], m2[k], 1e-4f);
    }
}

TEST(RyQuat, QuaternionMatchesRowVectorRotation)
{
    // (n sin h, cos h) turns by 2h about n the way RyMtxSetRotationAxis does.
    const float axis[3] = {0, 1, 0};
    // The quaternion holds the half angle, so the matrix it is compared with turns by 0.6.
    const float h = 0.3f;
    const float q[4] = {0, std::sin(h), 0, std::cos(h)};
    Mtx a, b;
    RyQuatToMtx(q, a);
    RyMtxSetRotationAxis(b, 2.0f * h, axis);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-5f);
}

TEST(RyQuatMul, AppliesAThenB)
{
    std::mt19937 rng(22);
    for (int i = 0; i < 100; ++i) {
        float a[4], b[4], ab[4];
        RandomUnitQuat(rng, a);
        RandomUnitQuat(rng, b);
        RyQuatMul(ab, a, b);
        Mtx ma, mb, mab, expect;
        RyQuatToMtx(a, ma);
        RyQuatToMtx(b, mb);
        RyQuatToMtx(ab, mab);
        // With row vectors the matrix applied first stands on the left, matching the order of
        // RyQuatMul.
        RyMtxMul(expect, ma, mb);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(mab[k], expect[k], 1e-5f);
        // In place.
        RyQuatMul(a, a, b);
        EXPECT_EQ(std::memcmp(a, ab, sizeof a), 0);
    }
}

TEST(RyQuat, InverseNormaliseNegateAlign)
{
    const float q[4] = {1, 2, 3, 4};
    float inv[4], product[4];
    RyQuatInverse(inv, q);
    // The inverse is (-1, -2, -3, 4) / 30, so w of the product is (16 + 1 + 4 + 9) / 30 = 1.
    RyQuatMul(product, q, inv);
    EXPECT_NEAR(product[0], 0.0f, 1e-6f);
    EXPECT_NEAR(product[3], 1.0f, 1e-6f);
    EXPECT_EQ(RyQuatLengthSqr(q), 30.0f);

    float n[4];
    RyQuatNormalise(n, q);
    EXPECT_NEAR(RyQuatLengthSqr(n), 1.0f, 1e-6f);
    const float zero[4] = {0, 0, 0, 0};
    RyQuatNormalise(n, zero);
    EXPECT_EQ(std::memcmp(n, zero, sizeof n), 0);

    float neg[4];
    RyQuatNegate(neg, q);
    EXPECT_EQ(neg[3], -4.0f);
    // The dot product is -30, so neg is flipped back to exactly q.
    RyQuatAlign(q, neg);
    EXPECT_EQ(std::memcmp(neg, q, sizeof neg), 0);
    RyQuatAlign(q, neg); // already aligned: unchanged
    EXPECT_EQ(std::memcmp(neg, q, sizeof neg), 0);
}

TEST(RyQuatSlerp, EndsLinearPathAndShorterArc)
{
    std::mt19937 rng(23);
    float a[4], b[4], out[4];
    RandomUnitQuat(rng, a);
    RandomUnitQuat(rng, b);
    // Without this, RyQuatSlerp could flip b itself and end at -b, failing the t = 1 check below.
    RyQuatAlign(a, b);

    RyQuatSlerp(out, a, b, 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], a[i], 1e-6f);
    RyQuatSlerp(out, a, b, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], b[i], 2e-3f);

    // a = b takes the linear blend, which gives a back exactly at any t.
    RyQuatSlerp(out, a, a, 0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], a[i], 1e-6f);

    // d = -1: b is negated first, so interpolating toward -a stays at a.
    float na[4];
    RyQuatNegate(na, a);
    RyQuatSlerp(out, a, na, 0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], a[i], 1e-6f);

    // Half-way between two turns about Y is the mean turn.
    const float q0[4] = {0, 0, 0, 1};
    const float q1[4] = {0, std::sin(0.5f), 0, std::cos(0.5f)};
    RyQuatSlerp(out, q0, q1, 0.5f);
    // q1 has half angle 0.5, so the midpoint has 0.25. The weights come from angles cut to 16-bit
    // steps, so the match is only approximate.
    EXPECT_NEAR(out[1], std::sin(0.25f), 2e-3f);
    EXPECT_NEAR(out[3], std::cos(0.25f), 2e-3f);
    // In place.
    float inPlace[4] = {q0[0], q0[1], q0[2], q0[3]};
    RyQuatSlerp(inPlace, inPlace, q1, 0.5f);
    EXPECT_EQ(std::memcmp(inPlace, out, sizeof out), 0);
}

} // namespace
