#pragma once

#include "host/cf/MacTypes.h"

// An integer rectangle with operations, usable wherever a Rect is taken.
// Coordinates are 16-bit and wrap where results are stored.
class CRect : public Rect {
public:
    CRect();
    // Arguments in the order left, top, right, bottom.
    CRect(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
    CRect(const Rect& other);
    CRect(const CRect& other);
    CRect& operator=(const CRect& other) = default;
    virtual ~CRect();

    SInt16 Width() const { return SInt16(right - left); }
    SInt16 Height() const { return SInt16(bottom - top); }

    void SetSize(SInt16 width, SInt16 height);
    void Grow(SInt16 dx, SInt16 dy);
    void Inset(SInt16 dh, SInt16 dv);
    void Offset(SInt16 dh, SInt16 dv);
    void MoveTo(SInt16 h, SInt16 v);
    // Largest size of the same proportions within the maximum, top-left kept.
    // A rectangle of zero width (or height, where that is divided by) is left
    // unchanged.
    void ScaleToFit(SInt16 maxWidth, SInt16 maxHeight);
    void FitInside(SInt16 maxWidth, SInt16 maxHeight) { ScaleToFit(maxWidth, maxHeight); }
    void CenterIn(const CRect& other);
    // Flags & 3: vertical (1 centre, 2 tops equal, 3 bottoms equal); flags &
    // 12: horizontal (4 centre, 8 lefts equal, 12 rights equal).
    void AlignIn(const CRect& other, UInt32 flags);
    void AlignTo(const CRect& other, UInt32 flags) { AlignIn(other, flags); }
};
