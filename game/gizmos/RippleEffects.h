#pragma once

// Drawing the game's active ripple, water and force-field effects: each one
// a flat diamond in its own plane at its current radius and colour.

#include <cstdint>

struct RYMTL;

// An active entry of the ripple effect list, as the ripple code keeps it.
struct RippleEntry {
    float matrix[16];
    RYMTL* material;
    float radius;
    uint32_t colour;
    RippleEntry* next; // the next active entry
};
struct RippleList {
    uint16_t activeCount;
    RippleEntry* firstActive;
};

// Whether ripples are drawn at all (a render detail above 2).
bool RippleEffects_Enabled();
// One diamond, a strip through the engine's primitive drawing; colour 0xAABBGGRR.
void RippleEffects_DrawOne(const float* matrix, float radius, uint32_t colour, RYMTL* material);
// Nothing without a list, without active entries, or at render detail 2 or below.
void RippleEffects_Draw(const RippleList* list);
