// Builds Win32 rectangles for the surface tests, apart from the drawing
// layer's headers, which declare their own geometry records.
#include "platform/foundation/system/GeometryTypes.h"

#include <deque>

namespace d3dtest {

const RECT* MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    static std::deque<RECT> rects;
    rects.push_back(RECT{left, top, right, bottom});
    return &rects.back();
}

} // namespace d3dtest
