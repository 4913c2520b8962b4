#pragma once

// Whether a loaded character's model can be seen this frame.

#include <cstdint>

struct CharRecord;

// 1 when the model's bounding box is seen under the draw matrix, else under
// the mirror or the ground matrix when given; 1 without a record, definition
// or loaded model (nothing to cull by). The views answer through the engine's
// box-against-view test.
int32_t CharRecord_TestVisible(const CharRecord* record, float farDistance, const float* draw, const float* mirror,
                               const float* ground);
