/*
 * Pins both generators to worked values and to a separate 64-bit model, checks float bounds over
 * long runs, and checks the spacing of spline points. The shared states outlive a single test, so
 * each test that uses one sets it first.
 */
#include "ry2api/rycore/ryrandom.h"

#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uint32_t kMask = 0x075BD924u;
constexpr int64_t kModulus = 2147483647;

// Square-and-multiply: each set bit of e multiplies in the matching power of b, so e = 5 uses b
// and b^4. Factors stay below 2^31, so their product fits in 64 bits before the reduction.
int64_t PowMod(int64_t b, int64_t e)
{
    int64_t r = 1;
    b %= kModulus;
    while (e > 0) {
        if (e & 1)
            r = r * b % kModulus;
        b = b * b % kModulus;
        e >>= 1;
    }
    return r;
}

TEST(RyRand, CongruentialSequenceFromZero)
{
    RyRandSeed(0);
    EXPECT_EQ(RyRand(), 1013904223u);
    EXPECT_EQ(RyRand(), 1196435762u);
    RyRandSeed(0);
    // The first state, 1013904223, is 0x3C6EF35F; its low 23 bits are 0x6EF35F, and dividing by
    // 2^23 gives about 0.867.
    EXPECT_EQ(RyRandFloat(), static_cast<float>(0x6EF35F) / 8388608.0f);
    EXPECT_NEAR(static_cast<double>(static_cast<float>(0x6EF35F) / 8388608.0f), 0.867, 1e-3);
}

TEST(RyRand, CallerStatesAreIndependent)
{
    RyRandSeed(0);
    uint32_t own = 0;
    EXPECT_EQ(RyRandState(&own), 1013904223u);
    EXPECT_EQ(own, 1013904223u);
    EXPECT_EQ(RyRand(), 1013904223u); // the shared state did not move
    uint32_t f = 0;
    EXPECT_EQ(RyRandFloatState(&f), static_cast<float>(0x6EF35F) / 8388608.0f);
    for (int i = 0; i < 100000; ++i) {
        const float v = RyRandFloatState(&f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

TEST(RyRandSeeded, ZeroCallerStateIsBumpedToOne)
{
    int32_t state = 0;
    EXPECT_EQ(RyRandSeeded(&state), 0x1856D6CD);
    EXPECT_EQ(state, 0x1856D6CD);
    // The unmasked value behind the stored word: (1 ^ kMask) * 16807 modulo 2^31 - 1 is
    // 0x1F0D0FE9.
    EXPECT_EQ(0x1F0D0FE9 ^ static_cast<int32_t>(kMask), 0x1856D6CD);
    int32_t other = 0;
    EXPECT_EQ(RyRandInt(&other), 0x1856D6CD);
}

TEST(RyRandSeeded, SharedStreamStepsFromZeroWithoutTheBump)
{
    RyRandSeededSet(nullptr, 0);
    const int32_t v = RyRandSeeded(nullptr);
    // A stored 0 unmasks to the mask itself, so the first step multiplies kMask. A bump to 1 would
    // have given the word tested above.
    const int64_t expect = static_cast<int64_t>(kMask) * 16807 % kModulus;
    EXPECT_EQ(static_cast<uint32_t>(v) ^ kMask, static_cast<uint32_t>(expect));
    EXPECT_NE(v, 0x1856D6CD);

    RyRandSeededSet(nullptr, 1);
    EXPECT_EQ(RyRandSeeded(nullptr), 0x1856D6CD);
    int32_t own = 5;
    RyRandSeededSet(&own, 1);
    EXPECT_EQ(own, 1);
}

TEST(RyRandSeeded, IsTheMinimalStandardGenerator)
{
    int32_t state = 12345;
    // The model runs on unmasked values, so each returned word is unmasked before the comparison.
    int64_t value = 12345 ^ kMask;
    for (int i = 0; i < 10000; ++i) {
        value = value * 16807 % kModulus;
        const int32_t got = RyRandSeeded(&state);
        ASSERT_EQ(static_cast<int64_t>(static_cast<uint32_t>(got) ^ kMask), value);
        ASSERT_GE(got, 0);
    }
}

TEST(RyRandFloatSeeded, CanReturnExactlyOne)
{
    // Choose the state whose next stored word rounds to 2^31 as a float.
    const uint32_t nextStored = 0x7FFFFFF0u;
    const int64_t nextValue = nextStored ^ kMask;
    // The modulus is prime, so 16807 to the power of the modulus minus 2 is the inverse of 16807.
    // Multiplying by it undoes one step and yields the predecessor of nextValue.
    const int64_t value = nextValue * PowMod(16807, kModulus - 2) % kModulus;
    int32_t state = static_cast<int32_t>(static_cast<uint32_t>(value) ^ kMask);
    EXPECT_EQ(RyRandFloatSeeded(&state), 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(state), nextStored);

    int32_t s = 99;
    for (int i = 0; i < 100000; ++i) {
        const float f = RyRandFloatSeeded(&s);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(RySplineGetPoint, PointsAreTwelveBytesApart)
{
    float points[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    RySpline spline;
    spline.points = points;
    spline.pointCount = 3;
    EXPECT_EQ(RySplineGetPoint(&spline, 0), points);
    EXPECT_EQ(RySplineGetPoint(&spline, 2), points + 6);
    EXPECT_EQ(RySplineGetPoint(&spline, 1)[1], 5.0f);
}

} // namespace
