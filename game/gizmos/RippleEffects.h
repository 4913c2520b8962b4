#pragma once

// Drawing the game's active ripple, water and force-field effects: each one
// a flat diamond in its own plane at its current radius and colour.

#include <cstdint>

struct RYMTL;
struct RyPolyVertex;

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

// The engine's render detail setting and the primitive drawing; the strip
// drawing defaults to the engine's.
struct RippleDrawHooks {
    int32_t (*renderDetail)();
    int32_t (*drawPoly)(const RyPolyVertex* vertices, int32_t n, const float* matrix, RYMTL* material);
};
extern RippleDrawHooks gRippleDraw;

// Whether ripples are drawn at all (a drawing and a render detail above 2).
bool RippleEffects_Enabled();
// One diamond; colour 0xAABBGGRR.
void RippleEffects_DrawOne(const float* matrix, float radius, uint32_t colour, RYMTL* material);
// Nothing without a list, without active entries, or at render detail 2 or below.
void RippleEffects_Draw(const RippleList* list);
