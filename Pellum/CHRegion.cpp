/*
 * Implements regions as lists of disjoint rectangles, and the Win32 calls that work on them by
 * handle. Each handle call first turns its handle into a counted reference through Region(), so a
 * bad handle gives FALSE or ERROR_REGION before a shape is touched. Set operations go through
 * CRegionShape::Combine, which builds a new banded shape, and results are classified by GetType.
 * The plain RECT helpers at the end use no handles and do not clamp coordinates.
 */
#include "Pellum/CHRegion.h"

#include <algorithm>

namespace {

int Clamp16(int v)
{
    return std::clamp(v, -32768, 32767);
}

bool Inside(const std::vector<RECT>& rects, int x, int y)
{
    // Right and bottom edges are exclusive, so rectangles that share an edge share no point: with
    // 0..10 and 10..20, x = 10 belongs to the second only.
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

} // namespace

void CRegionShape::SetRect(const RECT& rect)
{
    fRects.clear();
    RECT r{Clamp16(rect.left), Clamp16(rect.top), Clamp16(rect.right), Clamp16(rect.bottom)};
    // An empty or inverted rectangle, also one that clamping has flattened, leaves the shape
    // empty, so no stored rectangle lacks area.
    if (r.left < r.right && r.top < r.bottom)
        fRects.push_back(r);
}

RECT CRegionShape::GetBounds() const
{
    if (fRects.empty())
        return RECT{0, 0, 0, 0};
    RECT b = fRects.front();
    for (const RECT& r : fRects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

int CRegionShape::GetType() const
{
    if (fRects.empty())
        return NULLREGION;
    RECT b = GetBounds();
    long long area = 0;
    // Because the rectangles are disjoint, their areas add up to the bounds' area only when they
    // fill it. Squares of 10 at x = 0 and x = 20 give 200 against 30 x 10 = 300, so COMPLEXREGION.
    // The sum is wide because a full 16-bit square, 65535 x 65535, exceeds a 32-bit int.
    for (const RECT& r : fRects)
        area += (long long)(r.right - r.left) * (r.bottom - r.top);
    return area == (long long)(b.right - b.left) * (b.bottom - b.top) ? SIMPLEREGION : COMPLEXREGION;
}

bool CRegionShape::Contains(int x, int y) const
{
    return Inside(fRects, x, y);
}

void CRegionShape::Offset(int dx, int dy)
{
    for (RECT& r : fRects) {
        // Parts pushed past the 16-bit range are cut off for good, and moving back does not
        // restore them: 32760..32767 moved by 5 becomes 32765..32767, and by 10 it collapses and
        // is erased below.
        r.left = Clamp16(r.left + dx);
        r.right = Clamp16(r.right + dx);
        r.top = Clamp16(r.top + dy);
        r.bottom = Clamp16(r.bottom + dy);
    }
    std::erase_if(fRects, [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; });
}

CRegionShape CRegionShape::FromRects(std::vector<RECT> disjoint)
{
    CRegionShape shape;
    shape.fRects = std::move(disjoint);
    return shape;
}

// Cuts the plane along every edge of both shapes. No edge crosses a cell of that grid, so testing
// its top-left corner decides the whole cell. For 0..10 XOR 5..15 in one band, the x edges 0, 5,
// 10, 15 give in, out, in, hence the runs 0..5 and 10..15. Any mode other than AND, OR and XOR
// subtracts b from a.
CRegionShape CRegionShape::Combine(const CRegionShape& a, const CRegionShape& b, int mode)
{
    std::vector<int> xs, ys;
    for (const auto* s : {&a, &b})
        for (const RECT& r : s->fRects) {
            xs.push_back(r.left);
            xs.push_back(r.right);
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    std::vector<RECT> above; // runs of the previous band, to merge vertically
    // Comparing row + 1 keeps two empty shapes from wrapping size() - 1 around; they give an empty
    // result.
    for (size_t row = 0; row + 1 < ys.size(); ++row) {
        std::vector<RECT> runs;
        for (size_t col = 0; col + 1 < xs.size(); ++col) {
            bool inA = Inside(a.fRects, xs[col], ys[row]);
            bool inB = Inside(b.fRects, xs[col], ys[row]);
            bool in = mode == RGN_AND ? (inA && inB)
                      : mode == RGN_OR ? (inA || inB)
                      : mode == RGN_XOR ? (inA != inB)
                                        : (inA && !inB);
            if (!in)
                continue;
            // Neighbouring cells grow one run, so the runs of a band never touch, which lets bands
            // be compared run by run.
            if (!runs.empty() && runs.back().right == xs[col])
                runs.back().right = xs[col + 1];
            else
                runs.push_back(RECT{xs[col], ys[row], xs[col + 1], ys[row + 1]});
        }
        // A band whose runs equal the band above extends it.
        bool same = runs.size() == above.size() && !runs.empty();
        for (size_t i = 0; same && i < runs.size(); ++i)
            same = runs[i].left == above[i].left && runs[i].right == above[i].right && above[i].bottom == runs[i].top;
        if (same) {
            // Rectangles in out that end where this band starts are exactly the runs of the band
            // above, however many bands they already span.
            for (RECT& r : out)
                if (r.bottom == runs[0].top)
                    r.bottom = runs[0].bottom;
            for (RECT& r : above)
                r.bottom = runs[0].bottom;
        } else {
            out.insert(out.end(), runs.begin(), runs.end());
            // An empty band comes here too and clears above, so equal runs on either side of a gap
            // stay separate.
            above = runs;
        }
    }
    return FromRects(std::move(out));
}

CHRegion::CHRegion() : CHObject(kHandleRegion, CString()) {}
CHRegion::~CHRegion() = default;

namespace {
THandleRef<CHRegion> Region(HRGN handle)
{
    return THandleRef<CHRegion>(handle, kHandleRegion);
}
} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* region = new CHRegion;
    region->Shape().SetRect(RECT{left, top, right, bottom});
    return region->GetHandle();
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    auto region = Region(handle);
    if (!region)
        return FALSE;
    region->Shape().SetRect(RECT{left, top, right, bottom});
    return TRUE;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
    auto dst = Region(destination);
    auto a = Region(source1);
    if (!dst || !a || mode < RGN_AND || mode > RGN_COPY)
        return ERROR_REGION;
    if (mode == RGN_COPY) {
        // A copy is the union of the source with itself, which also rebuilds its bands. The second
        // source is not looked up, so it may be null.
        dst->Shape() = CRegionShape::Combine(a->Shape(), a->Shape(), RGN_OR);
        return dst->Shape().GetType();
    }
    auto b = Region(source2);
    if (!b)
        return ERROR_REGION;
    // The result is complete before it is assigned, so the destination may also be one of the
    // sources.
    dst->Shape() = CRegionShape::Combine(a->Shape(), b->Shape(), mode);
    return dst->Shape().GetType();
}

int OffsetRgn(HRGN handle, int dx, int dy)
{
    auto region = Region(handle);
    if (!region)
        return ERROR_REGION;
    region->Shape().Offset(dx, dy);
    return region->Shape().GetType();
}

int GetRgnBox(HRGN handle, RECT* box)
{
    auto region = Region(handle);
    if (!region || !box)
        return ERROR_REGION;
    *box = region->Shape().GetBounds();
    return region->Shape().GetType();
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->left >= rect->right || rect->top >= rect->bottom;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out)
        return FALSE;
    if (a && b && !IsRectEmpty(a) && !IsRectEmpty(b)) {
        // Worked out in a local, so out may be the same rectangle as a or b. Rectangles that only
        // touch, 0..10 and 10..20, give 10..10, which counts as empty and zeroes out.
        RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
               std::min(a->bottom, b->bottom)};
        if (!IsRectEmpty(&r)) {
            *out = r;
            return TRUE;
        }
    }
    *out = RECT{0, 0, 0, 0};
    return FALSE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect)
        return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
