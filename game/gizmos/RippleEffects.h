#pragma once

// Drawing the game's active ripple, water and force-field effects: each one
// a flat diamond in its own plane at its current radius and colour.

#include <cstdint>

struct RYMTL;
struct RipplePool;

// Whether ripples are drawn at all (a render detail above 2).
bool RippleEffects_Enabled();
// One diamond, a strip through the engine's primitive drawing; colour 0xAABBGGRR.
void RippleEffects_DrawOne(const float* matrix, float radius, uint32_t colour, RYMTL* material);
// Every active ripple of the game's pool from the newest, a diamond at its radius and colour (the colour
// bytes in order as the vertex colour's low to high bytes); nothing without a pool, without active
// ripples, or at render detail 2 or below.
void RippleEffects_Draw(const RipplePool* pool);
