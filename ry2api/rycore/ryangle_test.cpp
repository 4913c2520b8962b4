/*
 * Checks the 16-bit angle functions against known bit patterns, the standard library and each
 * other. Sine, cosine and their inverses come first, then vector rotations, then the matrix forms,
 * which are compared with general matrix products from rymaths. Exact comparisons guard results
 * that must stay bit for bit; tolerances are used where two different calculations meet.
 */
#include "ry2api/rycore/ryangle.h"

#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Mtx = float[16];

// Comparing bits tells 0.0 from -0.0 and shows a change in the last place.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(RySinAngle, ExactValues)
{
    // 0 and 0x8000 both fold to 0x4000, where the polynomial's argument is exactly 0. The entry
    // for 0x2000 is one float step below the nearest float to 1/sqrt(2).
    struct Case {
        int32_t angle;
        uint32_t bits;
    } cases[] = {
        {0x4000, Bits(1.0f)},  {0xC000, Bits(-1.0f)}, {0, Bits(0.0f)},          {0x8000, Bits(0.0f)},
        {0x2000, 0x3F3504F2u}, {0x10000, Bits(0.0f)}, {-1, Bits(-9.5844269e-05f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bits(RySinAngle(c.angle)), c.bits) << std::hex << c.angle;
    // The polynomial can overshoot, so a cosine slightly above 1 is the expected result.
    EXPECT_EQ(RyCosAngle(-1), 1.0000001f);
    EXPECT_EQ(RySin16(0x4000), 1.0f);
    EXPECT_EQ(RySine16(0x4000), 1.0f);
}

TEST(RySinAngle, CosineIsSineQuarterTurnOnAndOnlyLow16BitsCount)
{
    // Covers more than three turns, including negative angles and angles past 0x10000; the odd
    // step keeps the samples off a regular grid.
    for (int32_t a = -70000; a < 140000; a += 37) {
        EXPECT_EQ(Bits(RyCosAngle(a)), Bits(RySinAngle(a + 0x4000))) << a;
        EXPECT_EQ(Bits(RySinAngle(a)), Bits(RySinAngle(a & 0xFFFF))) << a;
        EXPECT_NEAR(RySinAngle(a), std::sin(static_cast<double>(a) * 2.0 * M_PI / 65536.0), 2e-6) << a;
    }
    EXPECT_EQ(Bits(RySinAngle(-1)), Bits(RySinAngle(0xFFFF)));
    // The quarter turn is added unsigned: 0x7FFFFFFF + 0x4000 is 0x80003FFF, whose low 16 bits are
    // 0x3FFF.
    EXPECT_EQ(Bits(RyCosAngle(std::numeric_limits<int32_t>::max())), Bits(RySinAngle(0x3FFF)));
}

TEST(RyACosAngle, Table)
{
    // For 0.5 the arc sine truncates to 5461, and 16384 - 5461 = 10923. For -1 the result 0x8000
    // reads as -32768 in signed 16 bits.
    struct Case {
        float d;
        int32_t angle;
    } cases[] = {
        {1.0f, 0},         {0.0f, 0x4000}, {-1.0f, -32768}, {0.5f, 10923}, {0.9f, 4705},
        {0.70710677f, 8184}, // taken on the upper branch exactly at 1/sqrt(2)
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyACosAngle(c.d), c.angle) << c.d;
}

TEST(RyASinAngle, SignsAndOutOfRange)
{
    EXPECT_EQ(RyASinAngle(0.0f), 0);
    // At 1 the root term is 0, which leaves only the quarter-turn constant. 2.0 takes the same
    // path, because a negative 1 - d * d is replaced by 0.
    EXPECT_EQ(RyASinAngle(1.0f), 0x4000);
    EXPECT_EQ(RyASinAngle(-1.0f), -0x4000);
    EXPECT_EQ(RyASinAngle(-0.5f), -RyASinAngle(0.5f));
    // The tolerance is in angle units. It has to cover the switch at 1/sqrt(2), where the arc sine
    // is 8200 rather than 8192.
    for (float d = -1.0f; d <= 1.0f; d += 0.01f)
        EXPECT_NEAR(RyASinAngle(d), std::asin(d) * 65536.0 / (2.0 * M_PI), 12.0) << d;
    // Outside -1..1 and NaN give defined angles.
    EXPECT_EQ(RyASinAngle(2.0f), 0x4000);
    EXPECT_EQ(RyASinAngle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(RySinRadians, CloseToSineAndWrapsForAnyInput)
{
    for (float r = -20.0f; r < 20.0f; r += 0.01f) {
        EXPECT_NEAR(RySinRadians(r), std::sin(r), 1e-5f) << r;
        EXPECT_NEAR(RyCosRadians(r), std::cos(r), 1e-5f) << r;
    }
    // Masking to 24 bits bounds the polynomial's argument whatever the conversion returns, so a
    // finite result is required but no particular value.
    for (float r : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_TRUE(std::isfinite(RySinRadians(r))) << r;
}

TEST(RyVecRotate, RotationSense)
{
    const float z[3] = {0, 0, 1};
    const float y[3] = {0, 1, 0};
    const float x[3] = {1, 0, 0};
    float out[3];
    RyVecRotateY(out, z, 0x4000); // +Z to +X
    EXPECT_NEAR(out[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 0.0f, 1e-6f);
    RyVecRotateX(out, y, 0x4000); // +Y to +Z
    EXPECT_NEAR(out[2], 1.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
    RyVecRotateZ(out, x, 0x4000); // +X to +Y
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);

    // (0, 0, 1) about Y by a gives (sin a, 0, cos a), in place.
    float v[3] = {0, 0, 1};
    // Source and destination are the same array, which works because the components are read
    // before any is written. The zeros reduce the sums to plain s and c, so equality can be exact.
    RyVecRotateY(v, v, 0x1234);
    EXPECT_EQ(v[0], RySinAngle(0x1234));
    EXPECT_EQ(v[2], RyCosAngle(0x1234));
}

TEST(RyMtxRotate, PostRotationMovesTranslationPreRotationKeepsIt)
{
    // One row for each axis: all four functions must turn the same way for the comparisons below
    // to hold.
    struct Case {
        void (*post)(float*, int32_t);
        void (*pre)(float*, int32_t);
        void (*set)(float*, int32_t);
        void (*vec)(float*, const float*, int32_t);
    } cases[] = {
        {RyMtxRotateX, RyMtxPreRotateX, RyMtxSetRotateX, RyVecRotateX},
        {RyMtxRotateY, RyMtxPreRotateY, RyMtxSetRotationY, RyVecRotateY},
        {RyMtxRotateZ, RyMtxPreRotateZ, RyMtxSetRotateZ, RyVecRotateZ},
    };
    // A turn about Z with cosine 0.8 and sine 0.6, plus the translation (3, 4, 5). The test angle
    // 0x1800 is 33.75 degrees.
    const Mtx base = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    const int32_t angle = 0x1800;
    for (const Case& c : cases) {
        Mtx rot, expect, m;
        c.set(rot, angle);
        // Post: m x Rot on all four rows.
        RyMtxMulFull(expect, base, rot);
        std::memcpy(m, base, sizeof m);
        c.post(m, angle);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], expect[i], 1e-5f) << i;
        // Pre: Rot x m on the axes; translation unchanged.
        RyMtxMul(expect, rot, base);
        std::memcpy(m, base, sizeof m);
        c.pre(m, angle);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(m[i], expect[i], 1e-5f) << i;
        // Exact, because the pre-rotation does not touch the last row.
        EXPECT_EQ(m[12], 3.0f);
        EXPECT_EQ(m[13], 4.0f);
        EXPECT_EQ(m[14], 5.0f);
        // The matrix and the vector rotation agree.
        const float p[3] = {0.3f, -0.7f, 1.1f};
        float a[3], b[3];
        c.vec(a, p, angle);
        RyVecMtxRotate(b, p, rot);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], 1e-6f);
    }
}

TEST(RyMtxSetRotationXYZ, IgnoresZAndIsXThenY)
{
    int32_t angles[3] = {0x1000, 0x2345, 0};
    Mtx a, b, rx, ry, expect;
    RyMtxSetRotationXYZ(a, angles);
    for (int32_t z : {0x1111, 0x8000, -5}) {
        angles[2] = z;
        RyMtxSetRotationXYZ(b, angles);
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    }
    RyMtxSetRotateX(rx, 0x1000);
    RyMtxSetRotationY(ry, 0x2345);
    // With row vectors the left factor acts first, so X is applied before Y.
    RyMtxMul(expect, rx, ry);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], expect[i], 1e-6f);
}

TEST(RyMtxSetRotationAxis, MatchesAngleRotations)
{
    const float axisY[3] = {0, 1, 0};
    Mtx m, expect;
    RyMtxSetRotationAxis(m, 3.14159265f / 2.0f, axisY);
    RyMtxSetRotationY(expect, 0x4000);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expect[i], 1e-5f) << i;
    const float axisX[3] = {1, 0, 0};
    RyMtxSetRotationAxis(m, -0.5f, axisX);
    // -0.5 radians is about -5215.19 units and the cast drops the fraction, hence the wider
    // tolerance below.
    RyMtxSetRotateX(expect, static_cast<int32_t>(-0.5 * 65536.0 / (2.0 * M_PI)));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expect[i], 1e-4f) << i;
}

TEST(RyAngle, WrappedSumAndDifference)
{
    // 0x9000 lies past 0x7FFF and wraps to -0x7000. The extreme cases further down depend on
    // unsigned arithmetic: the minimum minus 1 becomes 0x7FFFFFFF, whose low 16 bits read as -1.
    EXPECT_EQ(RyAngleAdd(0x7000, 0x2000), -0x7000);
    EXPECT_EQ(RyAngleSub(0x1000, 0xF000), 0x2000);
    EXPECT_EQ(RyAngleSub(0, 0x8000), -0x8000);
    EXPECT_EQ(RyAngleAdd(std::numeric_limits<int32_t>::max(), 1), 0);
    EXPECT_EQ(RyAngleSub(std::numeric_limits<int32_t>::min(), 1), -1);
    EXPECT_EQ(RyAngleDelta16(0x1000, 0xF000), 0x2000);
}

} // namespace
