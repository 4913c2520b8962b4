/*
 * Joins two rectangles into their common bounds, where an empty one adds nothing.
 */
#include "platform/foundation/system/SmallFunctions.h"

#include <algorithm>

namespace {

bool IsZero(float v)
{
    // NaN fails both comparisons and so counts as zero.
    return !(v < 0.0f) && !(v > 0.0f);
}

bool IsEmpty(const CGRect& r)
{
    return IsZero(r.size.width) || IsZero(r.size.height);
}

} // namespace

CGRect* UnionRects(CGRect* result, const CGRect& a, const CGRect& b)
{
    const bool aEmpty = IsEmpty(a);
    const bool bEmpty = IsEmpty(b);
    if (!aEmpty && bEmpty) {
        *result = a;
    } else if (!aEmpty) {
        // The edges go into locals before the result is written, so result may point to a or b.
        // Spans 0 to 10 and 5 to 20 give origin 0, width 20.
        const float x = std::min(a.origin.x, b.origin.x);
        const float y = std::min(a.origin.y, b.origin.y);
        const float right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
        const float bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
        *result = CGRect{{x, y}, {right - x, bottom - y}};
    } else if (!bEmpty) {
        *result = b;
    } else {
        *result = CGRect{{0.0f, 0.0f}, {0.0f, 0.0f}};
    }
    return result;
}
