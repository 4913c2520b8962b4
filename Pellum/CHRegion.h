/*
 * Declares the region shape, the handle object that carries it and the Win32 calls on both regions
 * and plain rectangles. CRegionShape does the geometry without handles; CHRegion adds the
 * reference count and table entry that let an HRGN name a shape.
 */
#pragma once

#include "Pellum/CHObject.h"
#include "platform/foundation/system/GeometryTypes.h"

#include <vector>

// Region types as Win32 returns them.
#define ERROR_REGION 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// CombineRgn accepts a mode by the range RGN_AND to RGN_COPY, so these values must stay
// contiguous. RGN_COPY is resolved there and never reaches CRegionShape::Combine.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// An area as disjoint rectangles in 16-bit coordinates (the range QuickDraw
// regions have), kept as horizontal bands.
class CRegionShape {
public:
    CRegionShape() = default;
    explicit CRegionShape(const RECT& rect) { SetRect(rect); }

    void SetEmpty() { fRects.clear(); }
    void SetRect(const RECT& rect);
    bool IsEmpty() const { return fRects.empty(); }
    RECT GetBounds() const;
    int GetType() const;
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);
    const std::vector<RECT>& GetRects() const { return fRects; }

    // mode: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF.
    static CRegionShape Combine(const CRegionShape& a, const CRegionShape& b, int mode);
    // Takes the rectangles as they are, with no check, clamp or merge. Overlapping ones would be
    // counted twice in GetType's area.
    static CRegionShape FromRects(std::vector<RECT> disjoint);

private:
    std::vector<RECT> fRects;
};

class CHRegion : public CHObject {
public:
    CHRegion();
    ~CHRegion() override;
    // The reference is into the object, so hold a THandleRef for as long as it is used.
    CRegionShape& Shape() { return fShape; }
    const CRegionShape& Shape() const { return fShape; }

private:
    CRegionShape fShape;
};

typedef HANDLE HRGN;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
