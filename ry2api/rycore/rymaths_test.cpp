/*
 * Runs the vector and matrix functions on fixed and pseudo-random inputs and pins down both their
 * results and their edge cases: aliased destinations, zero lengths, NaN, singular matrices and
 * degenerate triangles. Two comparison helpers carry most checks, one bit for bit where a result
 * must be reproducible, one with a tolerance where rounding may differ. Random inputs come from
 * generators seeded with constants inside the tests, so a failure repeats on the next run. The
 * tests share no state of their own, but the one for the render correction matrix writes the
 * global frame state and resets it afterwards.
 */
#include "ry2api/rycore/rymaths.h"

#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/ry3d/ryframestate.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using Mtx = float[16];

// Compares n floats by representation, not by value: 0.0 and -0.0 differ, while two NaNs with the
// same bits match. Expected arrays used with it must therefore have the right sign on their zeros.
bool SameBits(const float* a, const float* b, int n)
{
    return std::memcmp(a, b, sizeof(float) * static_cast<size_t>(n)) == 0;
}

// The tolerance is absolute, so it has to suit the size of the values compared. A failed element
// is reported with its index and the loop goes on to the next one.
void ExpectNear(const float* a, const float* b, int n, float tol)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// Fills all sixteen floats, the fourth column included, so the result is in general not affine.
// Tests that need (0, 0, 0, 1) there must set it themselves.
void RandomMatrix(std::mt19937& rng, float* m)
{
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    for (int i = 0; i < 16; ++i)
        m[i] = d(rng);
}

// A rotation (by Gram-Schmidt of random rows) with a translation.
void RandomRigid(std::mt19937& rng, float* m)
{
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // Both vectors are drawn before any arithmetic; t only helps to pick the plane that holds x
    // and y and is not the translation.
    float x[3] = {d(rng), d(rng), d(rng)};
    float t[3] = {d(rng), d(rng), d(rng)};
    float y[3];
    float z[3];
    RyVecNormalise(x, x);
    RyVecCross(z, x, t);
    RyVecNormalise(z, z);
    // z and x are already unit length and perpendicular, so y needs no normalising. This order
    // also gives x cross y = z, a right-handed frame.
    RyVecCross(y, z, x);
    // Elements of a braced list are evaluated left to right, so the three translation draws come
    // in a fixed order and a seed gives the same matrix each time. The translation lies within 5
    // units on each axis.
    const float rows[4][4] = {{x[0], x[1], x[2], 0}, {y[0], y[1], y[2], 0}, {z[0], z[1], z[2], 0},
                              {5 * d(rng), 5 * d(rng), 5 * d(rng), 1}};
    std::memcpy(m, rows, sizeof rows);
}

// The inputs have random fourth columns, which shows that the forced (0, 0, 0, 1) column does not
// depend on them.
TEST(RyMtxMul, AliasedAndDistinctOutputsAgreeAndFourthColumnIsForced)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        Mtx a, b;
        RandomMatrix(rng, a);
        RandomMatrix(rng, b);
        Mtx distinct, asA, asB;
        RyMtxMul(distinct, a, b);
        // The aliased runs work on copies because the call overwrites its input; a and b must stay
        // intact for the second aliased run and the affine comparison below.
        std::memcpy(asA, a, sizeof a);
        RyMtxMul(asA, asA, b);
        std::memcpy(asB, b, sizeof b);
        RyMtxMul(asB, a, asB);
        EXPECT_TRUE(SameBits(distinct, asA, 16));
        EXPECT_TRUE(SameBits(distinct, asB, 16));
        EXPECT_EQ(distinct[3], 0.0f);
        EXPECT_EQ(distinct[7], 0.0f);
        EXPECT_EQ(distinct[11], 0.0f);
        EXPECT_EQ(distinct[15], 1.0f);

        // For affine inputs it is the full product.
        a[3] = a[7] = a[11] = 0.0f;
        a[15] = 1.0f;
        b[3] = b[7] = b[11] = 0.0f;
        b[15] = 1.0f;
        Mtx affine, full;
        RyMtxMul(affine, a, b);
        RyMtxMulFull(full, a, b);
        // Compared with a tolerance, not bit for bit, since the two functions need not round
        // alike. Entries here can reach 3 * 2 * 2 + 2 = 14.
        ExpectNear(affine, full, 16, 1e-5f);
    }
}

TEST(RyMtxMul3x3, AliasSafeAndClearsTranslation)
{
    std::mt19937 rng(8);
    Mtx a, b, out, alias;
    RandomMatrix(rng, a);
    RandomMatrix(rng, b);
    RyMtxMul3x3(out, a, b);
    std::memcpy(alias, a, sizeof a);
    RyMtxMul3x3(alias, alias, b);
    EXPECT_TRUE(SameBits(out, alias, 16));
    // Row 3 of both inputs is random, so a translation leaking into the result would show here.
    const float expectRow3[4] = {0, 0, 0, 1};
    EXPECT_TRUE(SameBits(out + 12, expectRow3, 4));
    EXPECT_EQ(out[3], 0.0f);
    // Row 0 of a with column 0 of b: this fixes the operand order, which the alias check alone
    // would not.
    EXPECT_NEAR(out[0], a[0] * b[0] + a[1] * b[4] + a[2] * b[8], 1e-6f);
}

TEST(D3DXMatrixMultiply, SquaresInPlaceAndReturnsOut)
{
    std::mt19937 rng(9);
    Mtx m, copy, expect;
    RandomMatrix(rng, m);
    std::memcpy(copy, m, sizeof m);
    // The expected product is read from the copy, as m is both inputs and the output of the call.
    // The terms are added in the order k = 0 to 3 because the comparison is bit for bit and float
    // addition depends on order.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expect[r * 4 + c] = copy[r * 4 + 0] * copy[0 * 4 + c] + copy[r * 4 + 1] * copy[1 * 4 + c] +
                                copy[r * 4 + 2] * copy[2 * 4 + c] + copy[r * 4 + 3] * copy[3 * 4 + c];
    EXPECT_EQ(D3DXMatrixMultiply(m, m, m), m);
    EXPECT_TRUE(SameBits(m, expect, 16));
}

TEST(RyMtxInvert, InverseTimesMatrixIsIdentity)
{
    std::mt19937 rng(10);
    int tested = 0;
    // Counts accepted matrices, not draws, so 200 inverses are checked however many draws are
    // rejected.
    while (tested < 200) {
        Mtx m, inv, product;
        RandomMatrix(rng, m);
        // Keep away from nearly singular draws.
        Mtx probe;
        RyMtxInvert(probe, m);
        bool wellConditioned = true;
        // Large entries in the inverse mean a small determinant and much rounding error. Limiting
        // them to below 20 keeps the products within the 1e-3 tolerance.
        for (float v : probe)
            wellConditioned = wellConditioned && std::isfinite(v) && std::fabs(v) < 20.0f;
        if (!wellConditioned)
            continue;
        ++tested;
        RyMtxInvert(inv, m);
        RyMtxMulFull(product, inv, m);
        ExpectNear(product, RyMtxIdentity, 16, 1e-3f);
        // Both orders are checked, so the result has to serve as a left and as a right inverse.
        RyMtxMulFull(product, m, inv);
        ExpectNear(product, RyMtxIdentity, 16, 1e-3f);
    }
}

TEST(RyMtxInvert, InPlaceGivesTheSameInverse)
{
    std::mt19937 rng(14);
    Mtx m, inv;
    // A rigid matrix has determinant 1, so no draw has to be rejected for being singular.
    RandomRigid(rng, m);
    RyMtxInvert(inv, m);
    RyMtxInvert(m, m);
    EXPECT_TRUE(SameBits(m, inv, 16));
}

TEST(RyMtxInvert, SingularMatrixGivesNonFiniteEntries)
{
    // Row 1 is twice row 0, so the determinant is 0. The small whole numbers are exact in float,
    // so no rounding error hides that.
    Mtx m = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    Mtx inv;
    RyMtxInvert(inv, m);
    bool anyNonFinite = false;
    for (float v : inv)
        anyNonFinite = anyNonFinite || !std::isfinite(v);
    // Only some non-finite entry is required; which ones appear is not fixed. A caller can detect
    // a singular input by testing the entries with isfinite.
    EXPECT_TRUE(anyNonFinite);
}

TEST(RyMtxInvertRigid, UndoesRotationAndTranslation)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 20; ++i) {
        Mtx m, inv, product;
        RandomRigid(rng, m);
        RyMtxInvertRigid(inv, m);
        RyMtxMulFull(product, m, inv);
        ExpectNear(product, RyMtxIdentity, 16, 1e-5f);
        Mtx alias;
        std::memcpy(alias, m, sizeof m);
        RyMtxInvertRigid(alias, alias);
        EXPECT_TRUE(SameBits(alias, inv, 16));

        // Sends p to world space and back: q = p x m, then q x inv must give p again. The two
        // InvMul forms must reach the same point from q and m alone.
        float p[3] = {1.5f, -2.0f, 0.25f}, q[3], back[3], local[3];
        RyVecMtxMul(q, p, m);
        RyVecMtxMul(back, q, inv);
        ExpectNear(back, p, 3, 1e-5f);
        // The inverse transform without a matrix inverse.
        RyVecMtxInvMul(local, q, m);
        ExpectNear(local, p, 3, 1e-5f);
        RyVecMtxInvMulAlt(local, q, m);
        ExpectNear(local, p, 3, 1e-5f);
    }
}

TEST(RyMtxInvert3x3, ZeroDeterminantZeroesThe3x3Part)
{
    // Row 1 is again twice row 0 in the 3x3 part. The 9s and the 5, 6, 7 are markers: none of them
    // may turn up in the result, whose row 3 and fourth column are fixed.
    Mtx m = {1, 2, 3, 9, 2, 4, 6, 9, 1, 1, 1, 9, 5, 6, 7, 9};
    Mtx inv;
    RyMtxInvert3x3(inv, m);
    const Mtx expect = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(SameBits(inv, expect, 16));
    // The inline name must lead to the 3x3 inverse and not to the general one, which would give
    // non-finite entries for a singular matrix.
    RyMtxInverse(inv, m);
    EXPECT_TRUE(SameBits(inv, expect, 16));
}

TEST(RyMtxInvertAffine, ZeroThreeByThreeGivesZeroTranslation)
{
    const Mtx m = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 5, 1};
    Mtx inv;
    RyMtxInvertAffine(inv, m);
    // The translation is -t times a zero matrix, which may come out as -0.0. EXPECT_EQ compares by
    // value and accepts that, where SameBits would not.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(inv[i], 0.0f) << i;
    EXPECT_EQ(inv[15], 1.0f);
}

TEST(RyMtxInvertAffine, InvertsScaledMatrices)
{
    std::mt19937 rng(12);
    for (int i = 0; i < 20; ++i) {
        Mtx m, inv, product;
        RandomRigid(rng, m);
        // With a different scale on each axis the transpose is no longer the inverse, so the
        // shortcut for rigid matrices would fail here.
        const float s[3] = {2.0f, 0.5f, 3.0f};
        RyMtxScale(m, s);
        RyMtxInvertAffine(inv, m);
        RyMtxMulFull(product, m, inv);
        ExpectNear(product, RyMtxIdentity, 16, 1e-4f);
        RyMtxInvertAffine(m, m);
        EXPECT_TRUE(SameBits(m, inv, 16));
    }
}

TEST(RyMtxTranspose, VariantsAndWhatEachKeeps)
{
    Mtx src, full, t3, rot;
    // Values 1 to 16 make each output element name the input element it came from.
    for (int i = 0; i < 16; ++i)
        src[i] = static_cast<float>(i + 1);
    RyMtxTranspose(full, src);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(full[r * 4 + c], src[c * 4 + r]);
    Mtx alias;
    std::memcpy(alias, src, sizeof src);
    RyMtxTranspose(alias, alias);
    EXPECT_TRUE(SameBits(alias, full, 16));

    RyMtxTranspose3x3(t3, src);
    const Mtx expect3 = {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 0, 0, 0, 1};
    EXPECT_TRUE(SameBits(t3, expect3, 16));

    // The fill value shows which floats the call leaves alone: -1 survives at indices 3, 7 and 11.
    for (float& v : rot)
        v = -1.0f;
    RyMtxTransposeRot(rot, src);
    const Mtx expectRot = {1, 5, 9, -1, 2, 6, 10, -1, 3, 7, 11, -1, 13, 14, 15, 16};
    EXPECT_TRUE(SameBits(rot, expectRot, 16));
    std::memcpy(alias, src, sizeof src);
    RyMtxTransposeRot(alias, alias);
    // In place, the untouched fourth floats are the source's own 4, 8 and 12, so the result
    // differs from the one in a separate array.
    const Mtx expectAlias = {1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16};
    EXPECT_TRUE(SameBits(alias, expectAlias, 16));
}

TEST(RyVec, ZeroAndNaNLengths)
{
    const float zero[3] = {0, 0, 0};
    // Starts non-zero so that the zero result has to be written, not merely left in place.
    float out[3] = {5, 5, 5};
    EXPECT_EQ(RyVecNormalise(out, zero), out);
    EXPECT_TRUE(SameBits(out, zero, 3));
    EXPECT_EQ(RyVecLength(zero), 0.0f);
    EXPECT_EQ(RyVecNormaliseLen(out, zero), 0.0f);

    // A NaN has to pass through the length unchanged; a test written as "not greater than 0" would
    // turn it into 0.
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    EXPECT_TRUE(std::isnan(RyVecLength(nan)));

    const float v[3] = {3, 0, 4};
    EXPECT_EQ(RyVecNormaliseLen(out, v), 5.0f);
    EXPECT_FLOAT_EQ(out[0], 0.6f);
    EXPECT_FLOAT_EQ(out[2], 0.8f);
}

TEST(RyVec, DistancesAndTheirDifferences)
{
    const float a[3] = {4, 10, 6}, b[3] = {1, 2, 2};
    float diff[3];
    EXPECT_EQ(RyVecDistSqr(a, b, diff), 9.0f + 64.0f + 16.0f);
    const float expectDiff[3] = {3, 8, 4};
    EXPECT_TRUE(SameBits(diff, expectDiff, 3));
    EXPECT_FLOAT_EQ(RyVecDist(a, b, nullptr), std::sqrt(89.0f));
    // The same diff array is reused, so the Y slot still holds 8 from the call above and must be
    // overwritten with 0. The squared length is 3 * 3 + 4 * 4 = 25.
    EXPECT_EQ(RyVecXZDistSqr(a, b, diff), 25.0f);
    const float expectXZ[3] = {3, 0, 4};
    EXPECT_TRUE(SameBits(diff, expectXZ, 3));
    EXPECT_EQ(RyVecDistXZ(a, b, nullptr), 5.0f);
    EXPECT_EQ(RyVecXZDist(a, b, nullptr), 5.0f);
    EXPECT_EQ(RyVecDist(a, a, nullptr), 0.0f);
}

TEST(RyVecLerp, EndPointComesFirst)
{
    const float to[3] = {10, 20, 30}, from[3] = {0, 0, 0};
    float out[3];
    RyVecLerp(out, to, from, 0.0f);
    EXPECT_TRUE(SameBits(out, from, 3));
    RyVecLerp(out, to, from, 1.0f);
    EXPECT_TRUE(SameBits(out, to, 3));
    // A quarter of the way starting at from: 0 + (10 - 0) * 0.25 = 2.5. With the end points
    // swapped the first value would be 7.5.
    RyVecLerp(out, to, from, 0.25f);
    const float quarter[3] = {2.5f, 5, 7.5f};
    EXPECT_TRUE(SameBits(out, quarter, 3));
}

TEST(RyMtxGetters, MatrixComesFirst)
{
    Mtx m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    float v[3];
    // The getters and their inline second names share one signature, so a single table covers
    // them. row * 4 is the index of the first float of the expected row.
    struct Case {
        void (*get)(const float*, float*);
        int row;
    } cases[] = {{RyMtxGetAxisX, 0}, {RyMtxGetAxisY, 1}, {RyMtxGetAxisZ, 2}, {RyMtxGetTranslation, 3},
                 {RyMtxRowX, 0},     {RyMtxRowY, 1},     {RyMtxRowZ, 2}};
    for (const Case& c : cases) {
        c.get(m, v);
        EXPECT_TRUE(SameBits(v, m + c.row * 4, 3)) << "row " << c.row;
    }
}

TEST(RyVec, MaxMinTakeTheSecondOnTiesAndNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each component is one case: an ordinary pair, a NaN in a, and a tie between 0.0 and -0.0.
    const float a[3] = {1, nan, 0.0f}, b[3] = {2, 5, -0.0f};
    float mx[3], mn[3];
    RyVecMax(mx, a, b);
    RyVecMin(mn, a, b);
    EXPECT_EQ(mx[0], 2.0f);
    EXPECT_EQ(mx[1], 5.0f);
    // 0.0 == -0.0 by value, so only the sign bit can tell that b's zero was taken.
    EXPECT_TRUE(std::signbit(mx[2]));
    EXPECT_EQ(mn[0], 1.0f);
    EXPECT_EQ(mn[1], 5.0f);
    EXPECT_TRUE(std::signbit(mn[2]));
}

TEST(RyVecCross, OutputMayAliasAnInput)
{
    float a[3] = {1, 0, 0};
    const float b[3] = {0, 1, 0};
    // A cross product that wrote its components one by one would fail here: a[0] would become 0
    // first, and the last component, a[0] * b[1] - a[1] * b[0], would then be 0 and not 1.
    RyVecCross(a, a, b);
    const float z[3] = {0, 0, 1};
    EXPECT_TRUE(SameBits(a, z, 3));
}

TEST(RyVecTransformProject, ZeroWGivesZeroFactor)
{
    Mtx m;
    RyMtxSetIdentity(m);
    m[15] = 0.0f; // w = 0 for every point with a zero fourth column
    const float p[3] = {1, 2, 3};
    float out[3] = {9, 9, 9};
    EXPECT_EQ(RyVecTransformProject(out, p, m), 0.0f);
    const float zero[3] = {0, 0, 0};
    EXPECT_TRUE(SameBits(out, zero, 3));

    m[15] = 2.0f;
    // Here w = 2, so k = 0.5 and (1, 2, 3) becomes (0.5, 1, 1.5).
    EXPECT_EQ(RyVecTransformProject(out, p, m), 0.5f);
    const float half[3] = {0.5f, 1, 1.5f};
    EXPECT_TRUE(SameBits(out, half, 3));
}

TEST(RyVecMtx, FourFloatForms)
{
    Mtx m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    // The fourth value, 4, tells the forms apart. For column 0 the point form ignores it and gives
    // 1 + 10 + 27 + 13 = 51, the four-component form gives 1 + 10 + 27 + 4 * 13 = 90, and the
    // rotation gives 38 and passes the 4 through.
    const float p[4] = {1, 2, 3, 4};
    float out4[4], out3[3];
    RyVecMtxMul4(out4, p, m);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out4[c], m[c] + 2 * m[4 + c] + 3 * m[8 + c] + m[12 + c]);
    RyVecMtxMul(out3, p, m);
    EXPECT_TRUE(SameBits(out3, out4, 3));
    RyVec4MtxMul(out4, p, m);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out4[c], m[c] + 2 * m[4 + c] + 3 * m[8 + c] + 4 * m[12 + c]);
    RyVec4MtxRotate(out4, p, m);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(out4[c], m[c] + 2 * m[4 + c] + 3 * m[8 + c]);
    EXPECT_EQ(out4[3], 4.0f);
    RyVecMtxRotateAlt(out3, p, m);
    EXPECT_TRUE(SameBits(out3, out4, 3));
    // In place.
    float q[4] = {1, 2, 3, 4};
    RyVec4MtxMul(q, q, m);
    RyVec4MtxMul(out4, p, m);
    EXPECT_TRUE(SameBits(q, out4, 4));
}

TEST(RyMtxModifiers, CompositionOrders)
{
    std::mt19937 rng(13);
    Mtx m;
    RandomRigid(rng, m);
    // The components differ in size and one is negative, so a mixed-up axis or a lost sign changes
    // the result.
    const float v[3] = {1.0f, -2.0f, 0.5f};
    Mtx T, S, expect, got;

    // PreTranslate is T(v) x m; Translate is m x T(v).
    RyMtxSetTranslation(T, v);
    RyMtxMulFull(expect, T, m);
    std::memcpy(got, m, sizeof m);
    RyMtxPreTranslate(got, v);
    ExpectNear(got, expect, 16, 1e-5f);
    RyMtxMulFull(expect, m, T);
    std::memcpy(got, m, sizeof m);
    RyMtxTranslate(got, v);
    ExpectNear(got, expect, 16, 1e-5f);

    // Scale is S(v) x m; ScaleAxes is m x S(v).
    RyMtxSetScale(S, v);
    RyMtxMulFull(expect, S, m);
    std::memcpy(got, m, sizeof m);
    RyMtxScale(got, v);
    ExpectNear(got, expect, 16, 1e-6f);
    std::memcpy(got, m, sizeof m);
    RyMtxScaleAlt(got, v);
    ExpectNear(got, expect, 16, 1e-6f);
    RyMtxMulFull(expect, m, S);
    std::memcpy(got, m, sizeof m);
    RyMtxScaleAxes(got, v);
    ExpectNear(got, expect, 16, 1e-6f);

    std::memcpy(got, m, sizeof m);
    RyMtxScaleUniform(got, 2.0f);
    // The fourth float of each axis row is not scaled, and neither is row 3, so the translation
    // stays where it was.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(got[i], (i % 4 == 3) ? m[i] : m[i] * 2.0f);
    EXPECT_TRUE(SameBits(got + 12, m + 12, 4));

    std::memcpy(got, m, sizeof m);
    RyMtxNegateXZ(got);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i], -m[i]);
        EXPECT_EQ(got[4 + i], m[4 + i]);
        EXPECT_EQ(got[8 + i], -m[8 + i]);
    }
}

// Axes of lengths 2, 3 and 4 with Z turned toward dir.
void ExpectOrientedFrame(const float* m, const float* dir)
{
    const float lengths[3] = {2, 3, 4};
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(RyVecLength(m + r * 4), lengths[r], 1e-4f) << "axis " << r;
    EXPECT_NEAR(RyVecDot(m + 0, m + 4), 0.0f, 1e-4f);
    EXPECT_NEAR(RyVecDot(m + 0, m + 8), 0.0f, 1e-4f);
    EXPECT_NEAR(RyVecDot(m + 4, m + 8), 0.0f, 1e-4f);
    float z[3], d[3];
    RyVecNormalise(z, m + 8);
    RyVecNormalise(d, dir);
    // The dot product of two unit vectors is 1 only when they point the same way; an axis turned
    // the wrong way round would give -1.
    EXPECT_NEAR(RyVecDot(z, d), 1.0f, 1e-5f);
    // Right-handed: X x Y along Z.
    float xy[3];
    RyVecCross(xy, m + 0, m + 4);
    EXPECT_GT(RyVecDot(xy, m + 8), 0.0f);
}

TEST(RyMtxOrientZ, KeepsLengthsAndPerpendicularityOnBothBranches)
{
    const float deg = 3.14159265f / 180.0f;
    // The angles run from nearly along the old Y axis, through square to it, to well past it. The
    // matrix is rebuilt for each angle, so no error carries over.
    for (float angle : {20.0f, 60.0f, 90.0f, 150.0f, 5.0f}) {
        Mtx m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
        // dir in the Y-Z plane at the given angle from +Y, with a little X.
        const float dir[3] = {0.1f, 5.0f * std::cos(angle * deg), 5.0f * std::sin(angle * deg)};
        RyMtxOrientZ(m, dir);
        ExpectOrientedFrame(m, dir);
        EXPECT_EQ(m[12], 1.0f);
        EXPECT_EQ(m[13], 2.0f);
        EXPECT_EQ(m[14], 3.0f);
        // Applied to the frame that already points along dir, so it also checks that repeating the
        // call keeps the frame.
        RyMtxAlignZ(m, dir);
        ExpectOrientedFrame(m, dir);
    }
}

TEST(RyMtxPointAt, TurnsTowardTargetAndZeroesAtItsOwnPosition)
{
    Mtx m = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 1, 1, 1};
    const float target[3] = {4, 1, 5};
    const float dir[3] = {3, 0, 4};
    // Target minus translation is (4, 1, 5) - (1, 1, 1) = (3, 0, 4), the direction checked next.
    RyMtxPointAt(m, target);
    ExpectOrientedFrame(m, dir);

    const float own[3] = {1, 1, 1};
    // The axes stay zero after this, and their lengths are lost with them, so a caller that may
    // point a matrix at its own position must rebuild the axes before using it again.
    RyMtxPointAt(m, own);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m[i], 0.0f) << i;
}

TEST(RyMtxPointYAt, YTowardTargetAndOrthonormal)
{
    Mtx m;
    RyMtxSetIdentity(m);
    const float target[3] = {0, 0, 10};
    RyMtxPointYAt(m, target);
    // Y = +Z; X = Y x old Z = 0 (parallel) so the frame collapses.
    EXPECT_NEAR(m[6], 1.0f, 1e-6f);
    EXPECT_EQ(RyVecLength(m + 0), 0.0f);

    // A fresh start is needed: the collapse also zeroed Z, and the next X is built from the old Z.
    RyMtxSetIdentity(m);
    // Y becomes (0.707, 0.707, 0), X = Y x (0, 0, 1) = (0.707, -0.707, 0) and Z = X x Y = (0, 0,
    // 1).
    const float up[3] = {1, 1, 0};
    RyMtxPointYAt(m, up);
    EXPECT_NEAR(RyVecLength(m + 4), 1.0f, 1e-6f);
    EXPECT_NEAR(RyVecLength(m + 0), 1.0f, 1e-6f);
    EXPECT_NEAR(RyVecDot(m + 0, m + 4), 0.0f, 1e-6f);
    EXPECT_NEAR(RyVecDot(m + 8, m + 4), 0.0f, 1e-6f);
    EXPECT_NEAR(RyVecLength(m + 8), 1.0f, 1e-6f);
}

TEST(RyMtxSetUpAxis, YIsTakenAsGiven)
{
    Mtx m;
    RyMtxSetIdentity(m);
    // Length 2 on purpose: X = up x (0, 0, 1) = (2, 0, 0) is normalised to (1, 0, 0), while Y
    // keeps its 2 and passes it on to Z.
    const float up[3] = {0, 2, 0};
    RyMtxSetUpAxis(m, up);
    EXPECT_TRUE(SameBits(m + 4, up, 3));
    const float x[3] = {1, 0, 0};
    EXPECT_TRUE(SameBits(m + 0, x, 3));
    const float z[3] = {0, 0, 2}; // X x up, not normalised
    EXPECT_TRUE(SameBits(m + 8, z, 3));
}

TEST(RyFloatToHalf, TruncatesAndSignExtends)
{
    // The float exponent is moved from bias 127 to bias 15 and the mantissa cut to its top 10
    // bits. So 1.0 has field 15, giving 15 << 10 = 0x3C00, and 65536 = 2^16 has field 31, giving
    // 0x7C00. For -2.0 the half is 0xC000, and its sign bit fills the upper 16 bits.
    struct Case {
        float f;
        int32_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {65536.0f, 0x7C00},
        {-2.0f, static_cast<int32_t>(0xFFFFC000u)},
        {0.0f, 0},
        {1.0009765625f, 0x3C01},
        {1.0009765f, 0x3C00}, // just below: truncated, not rounded
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyFloatToHalf(std::bit_cast<uint32_t>(c.f)), c.half) << c.f;
    // Below the range the exponent field is 0 and the mantissa bits stay.
    const uint32_t tiny = std::bit_cast<uint32_t>(1e-10f);
    EXPECT_EQ(RyFloatToHalf(tiny), static_cast<int32_t>((tiny & 0x7FFFFF) >> 13));
    // Above the range the exponent saturates and the mantissa bits stay.
    EXPECT_EQ(RyFloatToHalf(std::bit_cast<uint32_t>(1.5e10f)) & 0x7C00, 0x7C00);
    EXPECT_NE(RyFloatToHalf(std::bit_cast<uint32_t>(1.5e10f)) & 0x3FF, 0);
}

TEST(RyHalfToFloat, NoSpecialValues)
{
    EXPECT_EQ(RyHalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(RyHalfToFloat(0), 0.0f);
    EXPECT_EQ(RyHalfToFloat(0xC000), -2.0f);
    // An exponent field of 0 is read as an ordinary exponent, so 0x8000 is -1.0 * 2^-15 and not
    // -0.0. In the same way 0x7C00 is 2^16 and not infinity.
    EXPECT_EQ(RyHalfToFloat(0x8000), -std::ldexp(1.0f, -15));
    EXPECT_EQ(RyHalfToFloat(0x7C00), 65536.0f);
    // Samples the patterns over both signs and the whole exponent range; the step of 97 keeps the
    // low bits changing. The mask removes the sign extension before comparing.
    for (uint32_t h = 1; h < 0x10000; h += 97) {
        const float f = RyHalfToFloat(static_cast<uint16_t>(h));
        EXPECT_EQ(RyFloatToHalf(std::bit_cast<uint32_t>(f)) & 0xFFFF, static_cast<int32_t>(h)) << h;
    }
}

TEST(RyPowCached, RepeatsAndReplacementAgree)
{
    const float first = RyPowCached(2.0f, 10.0f);
    EXPECT_NEAR(first, 1024.0f, 1024.0f * 1e-6f);
    // Compared as bits: a cached answer must be the very value computed the first time.
    EXPECT_EQ(std::bit_cast<uint32_t>(RyPowCached(2.0f, 10.0f)), std::bit_cast<uint32_t>(first));
    EXPECT_EQ(RyPowCached(0.0f, 3.0f), 0.0f);
    EXPECT_EQ(RyPowCached(-0.0f, 3.0f), 0.0f);
    // More pairs than the cache holds still give fresh results.
    for (int i = 1; i <= 40; ++i) {
        const float x = 1.0f + static_cast<float>(i) / 8.0f;
        // Exact equality ties the function to exp(log(x) * y) in float; another way of computing
        // the power could differ in the last bit. At i = 8, x is 2 as in the first call but y is
        // not, so a cache that looked at x alone would fail.
        EXPECT_EQ(RyPowCached(x, 2.0f), std::exp(std::log(x) * 2.0f));
    }
    // Whether the 40 pairs pushed the entry out or not, the same bits must come back.
    EXPECT_EQ(std::bit_cast<uint32_t>(RyPowCached(2.0f, 10.0f)), std::bit_cast<uint32_t>(first));
}

TEST(RyNextPow2, Table)
{
    // Covers both sides of 128, where the counting start changes, exact powers, which map to
    // themselves, and zero and negative input, which give 1.
    const int32_t cases[][2] = {{129, 256}, {128, 128}, {100, 128}, {0, 1},   {1, 1},
                                {-5, 1},    {2, 2},     {3, 4},     {127, 128}, {1000, 1024},
                                {1 << 30, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(RyNextPow2(c[0]), c[1]) << c[0];
    // Beyond 2^30 there is no 32-bit signed answer; the result is defined.
    EXPECT_EQ(static_cast<uint32_t>(RyNextPow2((1 << 30) + 1)), 0x80000000u);
}

TEST(RyFMod, TruncatedQuotient)
{
    EXPECT_EQ(RyFMod(7.5f, 2.0f), 1.5f);
    // The quotient -3.75 is cut to -3, so the result is -7.5 + 6 = -1.5. It takes the sign of x,
    // not of y.
    EXPECT_EQ(RyFMod(-7.5f, 2.0f), -1.5f);
    EXPECT_EQ(RyFMod(7.5f, -2.0f), 1.5f);
    EXPECT_EQ(RyFMod(1.0f, 4.0f), 1.0f);
    // Out of the quotient's range: defined, no trap.
    EXPECT_TRUE(std::isfinite(RyFMod(1e30f, 1e-10f)) || std::isnan(RyFMod(1e30f, 1e-10f)));
}

TEST(RyFSign, ZeroAndNaN)
{
    EXPECT_EQ(RyFSign(0.0f), 1.0f);
    EXPECT_EQ(RyFSign(-0.0f), 1.0f);
    EXPECT_EQ(RyFSign(-3.0f), -1.0f);
    // The comparison x >= 0 is false for NaN, so it falls to the negative side.
    EXPECT_EQ(RyFSign(std::numeric_limits<float>::quiet_NaN()), -1.0f);
}

TEST(RyPointInTriangleXZ, BorderWindingAndDegenerateTriangles)
{
    // Y values are ignored.
    const float a[3] = {0, 7, 0}, b[3] = {0, -3, 1}, c[3] = {1, 0, 0};
    // In (x, z) the corners are (0, 0), (0, 1) and (1, 0). The points are one inside, corner a
    // itself, the middle of edge a-c, one beyond edge b-c and one just outside edge a-b.
    struct Case {
        float p[3];
        int32_t inside;
    } cases[] = {
        {{0.25f, 100, 0.25f}, 1}, {{0, 0, 0}, 1}, {{0.5f, 0, 0}, 1}, {{1, 0, 1}, 0}, {{-0.1f, 0, 0.5f}, 0},
    };
    for (const Case& t : cases)
        EXPECT_EQ(RyPointInTriangleXZ(t.p, a, b, c), t.inside) << t.p[0] << "," << t.p[2];
    const float p[3] = {0.25f, 0, 0.25f};
    EXPECT_EQ(RyPointInTriangleXZ(p, a, c, b), 0); // the other winding
    // The point is itself a corner, which would count as on the border, so the 0 comes from the
    // demand for distinct corners.
    EXPECT_EQ(RyPointInTriangleXZ(a, a, a, c), 0); // two equal corners
    const float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
    EXPECT_EQ(RyPointInTriangleXZ(nan, a, b, c), 0);
}

TEST(RyTriangleNormal, OrderAndDegenerate)
{
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    float n[3];
    RyTriangleNormal(n, a, b, c);
    // (a - c) x (a - b) = (0,-1,0) x (-1,0,0) = (0,0,-1)
    const float expect[3] = {0, 0, -1};
    // A tolerance of 0 still compares by value, so a -0.0 among the components passes.
    ExpectNear(n, expect, 3, 0.0f);
    RyTriangleNormal(n, a, a, a);
    const float zero[3] = {0, 0, 0};
    EXPECT_TRUE(SameBits(n, zero, 3));
}

class RyBoxSegmentTestCase : public ::testing::Test {
protected:
    // A box of half-size 1 around the origin, placed at (10, 0, 0) and turned
    // a quarter about Y (local +X is world -Z).
    const float min_[3] = {-1, -1, -1};
    const float max_[3] = {1, 1, 1};
    // The rows are local X = (0, 0, -1), Y = (0, 1, 0) and Z = (1, 0, 0). A world point p, with d
    // = p - (10, 0, 0), is therefore local (-d.z, d.y, d.x).
    Mtx m_ = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
};

TEST_F(RyBoxSegmentTestCase, BothInsideWritesZeroHit)
{
    const float p0[3] = {10.2f, 0, 0}, p1[3] = {9.9f, 0.5f, 0.1f};
    float hit[3] = {5, 5, 5};
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, hit), 1);
    // With both ends inside no face is crossed, so the hit is set to the local origin. A caller
    // cannot take it for a point on the surface.
    const float zero[3] = {0, 0, 0};
    EXPECT_TRUE(SameBits(hit, zero, 3));
}

TEST_F(RyBoxSegmentTestCase, CrossingGivesTheLocalFaceHit)
{
    // World (10, 0, -5) is local (5, 0, 0): the segment crosses local +X face.
    const float p0[3] = {10.25f, 0.5f, -5}, p1[3] = {10.25f, 0.5f, 5};
    float hit[3];
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, hit), 1);
    EXPECT_NEAR(hit[0], 1.0f, 1e-6f);
    EXPECT_NEAR(hit[1], 0.5f, 1e-6f);
    EXPECT_NEAR(hit[2], 0.25f, 1e-6f);
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, nullptr), 1);
}

TEST_F(RyBoxSegmentTestCase, MissesAndMargin)
{
    // Both ends lie 2 units from the box centre along local Z, outside the half-size of 1. A
    // margin of 1.5 grows that to 2.5, and the segment then passes through.
    const float p0[3] = {12, 0, -5}, p1[3] = {12, 0, 5};
    float hit[3];
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, hit), 0); // local z = -2 for both: common bit
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 1.5f, hit), 1); // grown box reaches it
    // The local ends are (5, 0, 3) and (5, 0, -3). The segment does cross the box's Z range, but
    // at x = 5, beyond the +X face.
    const float q0[3] = {13, 0, -5}, q1[3] = {7, 0, -5};
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, q0, q1, 0.0f, hit), 0); // passes beside it
}

TEST_F(RyBoxSegmentTestCase, StartInsideLeavingDependsOnHitArgument)
{
    // The segment starts at the box centre and leaves through the local -X face. Passing a hit
    // array changes the answer from 1 to 0, so adding or dropping that argument in a caller is not
    // neutral.
    const float p0[3] = {10, 0, 0}, p1[3] = {10, 0, 5};
    float hit[3];
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, hit), 0);
    EXPECT_EQ(RyBoxSegmentTest(min_, max_, m_, p0, p1, 0.0f, nullptr), 1);
}

TEST(RyRenderSetInverseMatrix, StoresTheInverseInTheFrameState)
{
    Mtx m;
    RyMtxSetIdentity(m);
    const float v[3] = {1, 2, 3};
    RyMtxTranslate(m, v);
    RyRenderSetInverseMatrix(m);
    const float expect[3] = {-1, -2, -3};
    EXPECT_TRUE(SameBits(ryFrameState.correctionMatrix + 12, expect, 3));
    // Puts the global back to its default values so that tests running later do not see this
    // matrix.
    ryFrameState = RyFrameState{};
}

TEST(RyMtxBuilders, IdentityTranslationScale)
{
    Mtx m;
    RyMtxSetIdentity(m);
    EXPECT_TRUE(SameBits(m, RyMtxIdentity, 16));
    const float v[3] = {2, 3, 4};
    RyMtxSetTranslation(m, v);
    EXPECT_TRUE(SameBits(m + 12, v, 3));
    // Only row 3 may differ from the identity, so the first twelve floats are compared with it.
    EXPECT_TRUE(SameBits(m, RyMtxIdentity, 12));
    RyMtxSetScale(m, v);
    const Mtx expect = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
    EXPECT_TRUE(SameBits(m, expect, 16));
}

TEST(RyVec4, Operations)
{
    // For the 4-float functions the last component is checked, as a version working on three would
    // miss it: 4 + 8 * 2 = 20 for the multiply-add.
    const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    float out[4];
    RyVec4Add(out, a, b);
    EXPECT_EQ(out[3], 12.0f);
    RyVec4Sub(out, a, b);
    EXPECT_EQ(out[3], -4.0f);
    RyVec4MulAdd(out, a, b, 2.0f);
    EXPECT_EQ(out[3], 20.0f);
    EXPECT_EQ(RyVec4Dot(a, b), 70.0f);
    // From here on the 3-float functions run on the same arrays and set only the first three
    // floats of out.
    RyVecMulAdd(out, a, b, 0.5f);
    EXPECT_EQ(out[0], 3.5f);
    RyVecNegate(out, a);
    EXPECT_EQ(out[2], -3.0f);
    RyVecScale(out, a, 3.0f);
    EXPECT_EQ(out[1], 6.0f);
    // Works on the result just above, so 6 becomes 3.
    RyVecScaleInPlace(out, 0.5f);
    EXPECT_EQ(out[1], 3.0f);
    RyVecAdd(out, a, b);
    EXPECT_EQ(out[2], 10.0f);
    RyVecSub(out, a, b);
    EXPECT_EQ(out[2], -4.0f);
}

} // namespace
