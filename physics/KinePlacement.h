#pragma once

#include "physics/KineTypes.h"

// Small placement and probe operations on boxes and bodies.

// Penetration of a point into a box (matrix, half extents): the normal of the
// face of least penetration and its depth; false when the point is outside.
bool PointInBoxPenetration(const KineMatrix& box, const KineVec4& half, const KineVec4& point,
                           KineVec4& normal, float& depth);
// Separating-axis test of the segment a-b against the box.
bool SegmentOverlapsBox(const KineMatrix& box, const KineVec4& half, const KineVec4& a,
                        const KineVec4& b);
// Orders pairs of i16 by the first, then the second element.
int ComparePairsI16(const void* a, const void* b);
void ClearWord(int32_t* p);
void EmptyHook();
