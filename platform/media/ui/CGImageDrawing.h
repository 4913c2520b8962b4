#pragma once

#include "platform/foundation/system/CRect.h"
#include "platform/media/images/CoreGraphics.h"

typedef struct _cairo cairo_t;

// Draws the picture scaled into the rectangle of a cairo drawing (y down),
// through a drawing context over a pixel world of that rectangle, at the
// given strength (1 opaque).
void DrawCGImageInCairo(cairo_t* context, const CRect& rect, CGImageRef image, double alpha = 1.0);
