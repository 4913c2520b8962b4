/*
 * Checks geometry, colour, matrix and integer helpers against values worked out by hand. Each test
 * builds its own inputs, so the tests can run in any order; the shared thread is the edge cases:
 * truncation, clamping, NaN, empty rectangles and field order. Values are compared exactly where
 * the arithmetic is exact or where both sides run the same calculation, and with a tolerance just
 * for the trigonometry.
 */
#include "platform/foundation/system/Geometry.h"
#include "platform/foundation/system/SmallFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Geometry, RectangleConversions)
{
    RECT r;
    // The far edges are summed as floats before truncation: 1.9 + 3.5 = 5.4 gives 5, while adding
    // the truncated 1 and 3 would give 4.
    CGRectToRECT(CGRect{{1.9f, 2.9f}, {3.5f, 4.5f}}, &r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 7);
    // Rounding down would give -2 and -3 here.
    CGRectToRECT(CGRect{{-1.9f, -2.5f}, {1.0f, 1.0f}}, &r);  // towards zero
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.top, -2);

    CGRect cg;
    RECTToCGRect(RECT{10, 20, 110, 70}, &cg);
    EXPECT_TRUE(EqualCGRects(cg, CGRect{{10, 20}, {100, 50}}));

    Rect qd;
    // The low 16 bits survive: 70000 becomes 70000 - 65536 = 4464, with no clamping.
    RECTToRect(RECT{0x12345, -1, 70000, 5}, &qd);  // cut to 16 bits
    EXPECT_EQ(qd.left, int16_t(0x2345));
    EXPECT_EQ(qd.top, -1);
    EXPECT_EQ(qd.right, int16_t(70000 & 0xFFFF));
    RectToRECT(Rect{-5, -6, 7, 8}, &r);  // top, left, bottom, right
    EXPECT_EQ(r.left, -6);
    EXPECT_EQ(r.top, -5);
    EXPECT_EQ(r.right, 8);
    EXPECT_EQ(r.bottom, 7);
    RectToCGRect(Rect{1, 2, 11, 22}, &cg);
    EXPECT_TRUE(EqualCGRects(cg, CGRect{{2, 1}, {20, 10}}));

    Point p;
    CGPointToPoint(CGPoint{3.7f, -4.2f}, &p);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, -4);
    CGPoint cp;
    // Point lists v before h, so 9 is the vertical value and ends up in y.
    PointToCGPoint(Point{9, -8}, &cp);
    EXPECT_EQ(cp.x, -8.0f);
    EXPECT_EQ(cp.y, 9.0f);
}

TEST(Geometry, FloatToIntegerClampsAndMapsNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RECT r;
    // The right edge is NaN + 1, still NaN, hence 0; the bottom edge is minus infinity, hence the
    // lower limit.
    CGRectToRECT(CGRect{{nan, 1e20f}, {1.0f, -inf}}, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, INT32_MAX);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, INT32_MIN);  // 1e20 + -inf
    Rect q;
    CGRectToRect(CGRect{{40000.0f, -40000.0f}, {nan, 0.0f}}, &q);
    EXPECT_EQ(q.left, INT16_MAX);
    EXPECT_EQ(q.top, INT16_MIN);
    EXPECT_EQ(q.right, 0);
    Point p;
    CGPointToPoint(CGPoint{inf, nan}, &p);
    EXPECT_EQ(p.h, INT16_MAX);
    EXPECT_EQ(p.v, 0);
}

TEST(Geometry, PointsAndRects)
{
    CGRect r;
    SetCGRect(&r, 1, 2, 3, 4);
    EXPECT_TRUE(EqualCGRects(r, CGRect{{1, 2}, {3, 4}}));
    // Setting just the size also moves the origin back to 0, 0.
    SetCGRectSize(&r, 5, 6);
    EXPECT_TRUE(EqualCGRects(r, CGRect{{0, 0}, {5, 6}}));
    // The inset applies to both sides, so the width goes from 5 to 5 - 2 * 1 = 3 and the height
    // from 6 to 6 - 2 * 2 = 2.
    InsetCGRect(&r, 1, 2);
    EXPECT_TRUE(EqualCGRects(r, CGRect{{1, 2}, {3, 2}}));
    EXPECT_FALSE(IsEmptyCGRect(r));
    // One zero dimension is enough to make a rectangle empty.
    EXPECT_TRUE(IsEmptyCGRect(CGRect{{1, 1}, {0, 5}}));
    CGPoint a, b, c;
    SetCGPoint(&a, 1, 2);
    SetCGPoint(&b, 10, 20);
    AddCGPoints(&c, a, b);
    EXPECT_EQ(c.x, 11);
    SubtractCGPoints(&c, a, b);
    EXPECT_EQ(c.y, -18);
    CGSize s;
    SetCGSize(&s, 7, 8);
    EXPECT_EQ(s.height, 8);

    const CGRect box{{0, 0}, {10, 20}};
    EXPECT_TRUE(CGRectContainsCGPoint(CGPoint{10, 20}, box));  // the corner itself
    EXPECT_TRUE(CGRectContainsCGPoint(CGPoint{0, 0}, box));
    EXPECT_FALSE(CGRectContainsCGPoint(CGPoint{10.01f, 5}, box));
    EXPECT_FALSE(CGRectContainsCGPoint(CGPoint{5, -0.01f}, box));
}

TEST(Geometry, UnionRects)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An empty operand is ignored and two empty ones give all zeros. The last row's edges are 10
    // and 10 - 2 = 8, used unsorted: the left is min(10, 0) = 0 and the right is max(8, 1) = 8.
    struct Case {
        CGRect a, b, expected;
    } cases[] = {
        {{{0, 0}, {10, 10}}, {{5, 5}, {10, 10}}, {{0, 0}, {15, 15}}},
        {{{0, 0}, {0, 10}}, {{5, 5}, {1, 1}}, {{5, 5}, {1, 1}}},
        {{{0, 0}, {0, 0}}, {{3, 3}, {0, 0}}, {{0, 0}, {0, 0}}},
        {{{2, 2}, {3, 3}}, {{9, 9}, {nan, 4}}, {{2, 2}, {3, 3}}},     // NaN counts as empty
        {{{10, 0}, {-2, 4}}, {{0, 0}, {1, 1}}, {{0, 0}, {8, 4}}},      // negative width takes part
    };
    for (const Case& c : cases) {
        CGRect out;
        EXPECT_EQ(UnionRects(&out, c.a, c.b), &out);
        EXPECT_TRUE(EqualCGRects(out, c.expected))
            << out.origin.x << "," << out.origin.y << "," << out.size.width << "," << out.size.height;
    }
    auto fn = &MulDivRound;
    EXPECT_EQ(MakeProcPtr(fn), fn);
}

TEST(Geometry, Colours)
{
    RGBColor c;
    // The top byte is ignored, and a channel byte is widened by repeating it: 0x80 becomes 0x8080
    // = 32896.
    PackedRGBToRGBColor(0xAAFF8000, &c);
    EXPECT_EQ(c.red, 65535);
    EXPECT_EQ(c.green, 32896);
    EXPECT_EQ(c.blue, 0);
    uint32_t packed = 0;
    RGBColorToPackedARGB(RGBColor{65535, 32896, 0}, &packed);
    EXPECT_EQ(packed, 0xFFFF8000u);
    // 0.5 * 65535 = 32767.5 is truncated, and 2.0 is clamped to full intensity.
    FloatRGBToRGBColor(1.0f, 0.5f, 2.0f, &c);
    EXPECT_EQ(c.red, 65535);
    EXPECT_EQ(c.green, 32767);
    EXPECT_EQ(c.blue, 65535);
    FloatRGBAToPackedARGB(1.0f, 0.5f, 0.0f, 1.0f, &packed);
    EXPECT_EQ(packed, 0xFFFF7F00u);

    float rgba[4];
    // A 16-bit channel is reduced to its high byte before scaling, so 0x8000 counts as 128; alpha
    // is opaque.
    RGBColorToFloatRGBA(RGBColor{65535, 0x8000, 0}, rgba);
    EXPECT_EQ(rgba[0], 255 * 0.003921569f);
    EXPECT_EQ(rgba[1], 128 * 0.003921569f);
    EXPECT_EQ(rgba[2], 0.0f);
    EXPECT_EQ(rgba[3], GetByteToFloatTable()[255]);
    // Alpha leads in the packed value but comes last in the array.
    PackedARGBToFloatRGBA(0x80FF0040, rgba);
    EXPECT_EQ(rgba[0], GetByteToFloatTable()[0xFF]);
    EXPECT_EQ(rgba[2], GetByteToFloatTable()[0x40]);
    EXPECT_EQ(rgba[3], GetByteToFloatTable()[0x80]);

    RGBColor hi;
    GetThemeHighlightColor(&hi);
    RGBColor brush;
    EXPECT_EQ(GetThemeBrushColor(-3, &brush), 0);
    EXPECT_EQ(brush.blue, hi.blue);
    EXPECT_EQ(GetThemeBrushColor(12345, &brush), -50);
}

TEST(Geometry, OffscreenPixelFormats)
{
    struct Row {
        int format;
        uint32_t pixelFormat;
    } rows[] = {{1, 1}, {4, 8}, {7, 0x4C353535}, {8, 0x4C353535}, {10, 0x32344247}, {11, 0x42475241}, {0, 0x42475241}};
    for (const Row& r : rows)
        EXPECT_EQ(GetGWorldPixelFormat(r.format), r.pixelFormat) << r.format;
}

TEST(Geometry, Matrices)
{
    float m[16], t[16], p[3];
    MakeTranslationMatrix(t, 1, 2, 3);
    TransformPoint(10, 20, 30, t, p);
    EXPECT_EQ(p[0], 11);
    EXPECT_EQ(p[1], 22);
    EXPECT_EQ(p[2], 33);

    MakeIdentityMatrix(m);
    // The result is divided by w, so 4, 6, 8 come out halved.
    m[15] = 2.0f;  // w becomes 2
    TransformPoint(4, 6, 8, m, p);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 3);
    EXPECT_EQ(p[2], 4);

    float a[16], b[16], separate[16];
    for (int i = 0; i < 16; ++i) {
        // a counts up from 1 and b down from 8 in halves, so swapped operands or a transposed
        // product would show.
        a[i] = float(i + 1);
        b[i] = float(16 - i) * 0.5f;
    }
    MultiplyMatrices(a, b, separate);
    EXPECT_EQ(separate[0], 1 * 8.0f + 2 * 6.0f + 3 * 4.0f + 4 * 2.0f);
    // The output overlaps an input, so the product must not read elements it has already
    // overwritten.
    MultiplyMatrices(a, b, a);  // into its own first argument
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], separate[i]) << i;
}

TEST(Geometry, IntegerFunctions)
{
    // (21 + 1) / 2 = 11, but (-21 + 1) / 2 = -10: halves go up for both signs, not away from zero.
    EXPECT_EQ(MulDivRound(7, 3, 2), 11);
    EXPECT_EQ(MulDivRound(-7, 3, 2), -10);
    EXPECT_EQ(MulDivRound(100000, 100000, 100000), 100000);  // 64-bit product
    EXPECT_EQ(MulDivRound(5, 5, 0), 0);
    struct Row {
        uint32_t n, next;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {5, 8}, {1024, 1024}, {1025, 2048},
                {0x80000000u, 0x80000000u}, {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(NextPowerOfTwo(r.n), r.next) << r.n;
    // Zero needs its own check, since n & (n - 1) is 0 for it too.
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(1));
    EXPECT_TRUE(IsPowerOfTwo(4096));
    EXPECT_FALSE(IsPowerOfTwo(6));

    float xyz[3];
    // A phi of a quarter turn puts the point on the x axis, so phi is counted from the pole, not
    // from the equator.
    SphericalToCartesian(2.0f, 0.0f, float(M_PI / 2), xyz);
    EXPECT_NEAR(xyz[0], 2.0f, 1e-6);
    EXPECT_NEAR(xyz[1], 0.0f, 1e-6);
    EXPECT_NEAR(xyz[2], 0.0f, 1e-6);
    EXPECT_EQ(FloatIdentity(-0.25f), -0.25f);
}

} // namespace
