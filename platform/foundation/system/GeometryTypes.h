#pragma once

#include "host/cf/MacTypes.h"
#include "host/qd/CGGeometry.h"

#include <cstdint>

// The rectangle, point and colour records of the three conventions the
// program uses side by side: QuickDraw's Rect, Point and RGBColor come with
// the basic Mac types, CoreGraphics geometry with the drawing layer, and the
// Win32 rectangle is declared here, once, for every layer.

// Win32 rectangle: left, top, right, bottom, 32-bit.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
