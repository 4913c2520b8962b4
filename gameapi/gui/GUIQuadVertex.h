#pragma once

// The vertices the GUI's flat quads are drawn from.

#include <cstdint>

// The unit span of a quad along one axis for an alignment: 0 gives (0, 1),
// 1 gives (-1, 0), 2 gives (-0.5, 0.5); other values as 0.
void GUIQuad_AlignmentSpan(uint32_t alignment, float* lo, float* hi);
// Writes one vertex of the open batch of primitive context 0: the position,
// the normal word (its top byte the shader's alpha, twice the colour's alpha
// at most 255), the stored colour and the texture coordinate, as far as the
// batch's format has them.
void GUIQuad_Corner(const float p[3], uint32_t stored, uint8_t normalByte, float u, float v);
