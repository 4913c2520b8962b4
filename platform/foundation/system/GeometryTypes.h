#pragma once

#include "host/cf/MacTypes.h"

#include <cstdint>

// The rectangle, point and colour records of the three conventions the
// program uses side by side. QuickDraw's Rect and Point come with the basic
// Mac types; the rest are declared here, once, for every layer.

// QuickDraw colour: 16-bit components, 0-65535.
struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// CoreGraphics geometry, 32-bit floats.
struct CGPoint {
    float x;
    float y;
};
struct CGSize {
    float width;
    float height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};

// Win32 rectangle: left, top, right, bottom, 32-bit.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
