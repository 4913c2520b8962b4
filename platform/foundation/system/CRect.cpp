/*
 * Moves, resizes, scales and aligns a rectangle by its edges. Sums are formed in 64 bits and
 * narrowed by Wrap when an edge is stored, so no intermediate overflows. MoveTo, CenterIn and
 * AlignIn only work out a distance and pass it to Offset, which shifts opposite edges alike and so
 * keeps the size.
 */
#include "platform/foundation/system/CRect.h"

#include <cstdint>

namespace {

// Keeps the low 16 bits: 32770 becomes -32766.
SInt16 Wrap(int64_t value)
{
    return SInt16(UInt16(uint64_t(value)));
}

// Rounds to nearest for non-negative values: 4 * 2 / 3 gives (8 + 1) / 3 = 3. The divisor c must
// not be 0, which callers check first.
int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    return (a * b + c / 2) / c;
}

} // namespace

CRect::CRect() : Rect{0, 0, 0, 0} {}

// Rect is laid out top, left, bottom, right, so the arguments are reordered here.
CRect::CRect(SInt16 l, SInt16 t, SInt16 r, SInt16 b) : Rect{t, l, b, r} {}

CRect::CRect(const Rect& other) : Rect(other) {}

CRect::CRect(const CRect& other) : Rect(other) {}

CRect::~CRect() = default;

void CRect::SetSize(SInt16 width, SInt16 height)
{
    right = Wrap(int64_t(left) + width);
    bottom = Wrap(int64_t(top) + height);
}

void CRect::Grow(SInt16 dx, SInt16 dy)
{
    right = Wrap(int64_t(right) + dx);
    bottom = Wrap(int64_t(bottom) + dy);
}

void CRect::Inset(SInt16 dh, SInt16 dv)
{
    left = Wrap(int64_t(left) + dh);
    right = Wrap(int64_t(right) - dh);
    top = Wrap(int64_t(top) + dv);
    bottom = Wrap(int64_t(bottom) - dv);
}

void CRect::Offset(SInt16 dh, SInt16 dv)
{
    left = Wrap(int64_t(left) + dh);
    right = Wrap(int64_t(right) + dh);
    top = Wrap(int64_t(top) + dv);
    bottom = Wrap(int64_t(bottom) + dv);
}

void CRect::MoveTo(SInt16 h, SInt16 v)
{
    // Offset wraps again, so the edge lands exactly on h even where the distance itself does not
    // fit 16 bits.
    Offset(Wrap(int64_t(h) - left), Wrap(int64_t(v) - top));
}

void CRect::ScaleToFit(SInt16 maxWidth, SInt16 maxHeight)
{
    int64_t w = int64_t(right) - left;
    int64_t h = int64_t(bottom) - top;
    if (w == 0)
        return;
    // Tries the full width first. For 100x200 within 100x100 the height comes out as 200, too
    // tall, so the height is pinned to 100 and the width becomes 50.
    int64_t newWidth = maxWidth;
    int64_t newHeight = MulDiv(maxWidth, h, w);
    if (newHeight > maxHeight) {
        // A height of 0 gives a newHeight of 0, so this is reached only when maxHeight is
        // negative.
        if (h == 0)
            return;
        newWidth = MulDiv(maxHeight, w, h);
        newHeight = maxHeight;
    }
    right = Wrap(left + newWidth);
    bottom = Wrap(top + newHeight);
}

void CRect::CenterIn(const CRect& other)
{
    int64_t w = int64_t(right) - left;
    int64_t h = int64_t(bottom) - top;
    // The halving truncates toward zero: a width of 10 between 0 and 25 gives 15 / 2 = 7.
    int64_t newLeft = (int64_t(other.left) + other.right - w) / 2;
    int64_t newTop = (int64_t(other.top) + other.bottom - h) / 2;
    Offset(Wrap(newLeft - left), Wrap(newTop - top));
}

void CRect::AlignIn(const CRect& other, UInt32 flags)
{
    int64_t w = int64_t(right) - left;
    int64_t h = int64_t(bottom) - top;
    // Stays 0 when the vertical bits are clear, so that axis does not move; dh does the same for
    // the horizontal bits.
    int64_t dv = 0;
    switch (flags & 3) {
    case 1: dv = (int64_t(other.top) + other.bottom - h) / 2 - top; break;
    case 2: dv = int64_t(other.top) - top; break;
    case 3: dv = int64_t(other.bottom) - bottom; break;
    default: break;
    }
    int64_t dh = 0;
    switch (flags & 12) {
    case 4: dh = (int64_t(other.left) + other.right - w) / 2 - left; break;
    case 8: dh = int64_t(other.left) - left; break;
    case 12: dh = int64_t(other.right) - right; break;
    default: break;
    }
    Offset(Wrap(dh), Wrap(dv));
}
