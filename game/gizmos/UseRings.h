#pragma once

// The flat rings drawn on the ground around a character: a full ring, or a
// progress ring that fills clockwise as a use goes on.

#include <cstdint>

struct CharacterInstance;

// The vertices of a ring of the fraction (0 to 1) of a full turn: a band
// between 0.85 and 1.0 of the radius in the horizontal plane through the
// centre, as triangles (6 vertices a segment); the count written (at most
// 6 x kRingSegments).
constexpr int32_t kRingSegments = 32;
int32_t Ring_Vertices(const float* centre, float radius, float fraction, float (*out)[3]);
// Draws the ring in the colour (0xAABBGGRR) with the render core's default
// material; nothing for a radius or fraction of 0 or less.
void Ring_Draw(const float* centre, float radius, uint32_t colour, float fraction, CharacterInstance* character);
