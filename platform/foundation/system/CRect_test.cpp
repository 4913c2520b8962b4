/*
 * Checks the rectangle's edge order, its moves and resizes, proportional scaling, and alignment
 * within another rectangle. Most expectations go through ExpectEdges, which compares all four
 * edges, so a change to an edge that should have stayed put also fails.
 */
#include "platform/foundation/system/CRect.h"

#include <gtest/gtest.h>

namespace {

// Takes the edges in Rect's order (top, left, bottom, right), not in the left, top, right, bottom
// order of the CRect constructor.
void ExpectEdges(const Rect& r, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right)
{
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

TEST(CRect, ConstructionStoresRectOrder)
{
    ExpectEdges(CRect(), 0, 0, 0, 0);
    CRect r(10, 20, 110, 70);
    ExpectEdges(r, 20, 10, 70, 110);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    Rect plain{1, 2, 3, 4};
    ExpectEdges(CRect(plain), 1, 2, 3, 4);
    CRect copy(r);
    ExpectEdges(copy, 20, 10, 70, 110);
}

TEST(CRect, Moves)
{
    CRect r(10, 20, 30, 60);
    r.Offset(5, -5);
    ExpectEdges(r, 15, 15, 55, 35);
    r.MoveTo(0, 0);
    ExpectEdges(r, 0, 0, 40, 20);
    r.Inset(2, 3);
    ExpectEdges(r, 3, 2, 37, 18);
    // The negative inset undoes the previous one, back to 0, 0, 40, 20. Grow then moves only the
    // far edges: right 20 + 5 = 25, bottom 40 + 1 = 41.
    r.Inset(-2, -3);
    r.Grow(5, 1);
    ExpectEdges(r, 0, 0, 41, 25);
    r.SetSize(7, 8);
    ExpectEdges(r, 0, 0, 8, 7);
    // Arithmetic wraps in 16 bits.
    CRect far(32760, 0, 32767, 1);
    // 32760 + 10 = 32770, which is 65536 too high for 16 bits and so reads -32766.
    far.Offset(10, 0);
    EXPECT_EQ(far.left, -32766);
}

TEST(CRect, ScaleToFit)
{
    struct Case { SInt16 w, h, maxW, maxH, outW, outH; };
    // The 3x2 case pins the rounding: at width 4 the height is 2.67, stored as 3. Zero height is
    // not left alone like zero width: the width still grows to 50.
    const Case cases[] = {
        {200, 100, 100, 100, 100, 50},
        {100, 200, 100, 100, 50, 100},
        {3, 2, 4, 4, 4, 3},
        {0, 10, 50, 50, 0, 10},   // zero width: unchanged
        {10, 0, 50, 50, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // Starts away from the origin so that a shifted top-left corner would show.
        CRect r(5, 6, SInt16(5 + c.w), SInt16(6 + c.h));
        r.ScaleToFit(c.maxW, c.maxH);
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 6);
        EXPECT_EQ(r.Width(), c.outW);
        EXPECT_EQ(r.Height(), c.outH);
    }
    CRect same(0, 0, 3, 2);
    same.FitInside(4, 4);
    EXPECT_EQ(same.Height(), 3);
}

TEST(CRect, CenterAndAlign)
{
    CRect box(0, 0, 10, 10);
    // (25 - 10) / 2 truncates to 7, leaving 7 before the box and 8 after it.
    box.CenterIn(CRect(0, 0, 25, 25));
    ExpectEdges(box, 7, 7, 17, 17);

    const CRect outer(100, 200, 300, 400);
    struct Case { UInt32 flags; SInt16 top, left; };
    // Each axis is tested alone and combined. For 3 + 8 the bottoms meet, so top is 400 - 10 =
    // 390, and left is 100; for 1 + 4 the centred top is (200 + 400 - 10) / 2 = 295.
    const Case cases[] = {
        {0, 0, 0}, {2 + 12, 200, 290}, {3 + 8, 390, 100}, {1 + 4, 295, 195}, {2, 200, 0}, {12, 0, 290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CRect r(0, 0, 10, 10);
        r.AlignIn(outer, c.flags);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.Width(), 10);
        EXPECT_EQ(r.Height(), 10);
    }
    CRect t(0, 0, 10, 10);
    t.AlignTo(outer, 2 + 12);
    ExpectEdges(t, 200, 290, 210, 300);
}

} // namespace
