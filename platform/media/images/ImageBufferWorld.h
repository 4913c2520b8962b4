#pragma once

#include "host/qd/QuickDraw.h"

class CImageBuffer;

// A pixel world over the buffer's own pixels (its base address and row
// bytes, bounds 0, 0, width, height), in the offscreen format that matches
// the buffer's format code; null when the world cannot be made.
GWorldPtr NewGWorldForImageBuffer(CImageBuffer& buffer);
