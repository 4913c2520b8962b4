// Owner: C10
#pragma once

// Screen-space (2-D) primitive batches and rectangles, as the frame pass and
// the effect beams use them.

#include "ry2api/ry3d/ryprim.h"

#include <cstdint>

struct RYMTL;

// Quads: four vertices each, completed by RyPrimQuadEnd.
constexpr int32_t RY_PRIM_QUADLIST = 8;

// The 2-D transform and intensity of a primitive context.
struct RyPrim2DContext {
    float scale[2];        // screen units per unit
    float offset[2];
    uint8_t halfIntensity; // colours drawn at half intensity
};
// One per primitive context; the frame pass and the beams read context 0.
extern RyPrim2DContext ryPrim2DContexts[4];

// Begins a batch of vertexCount vertices of the vertex format in the given
// primitive context; returns the vertex memory the caller fills (vertexCount
// times the format's stride), or null when nothing can be drawn.
void* RyPrimBegin2D(int32_t type, int32_t vertexFormat, RYMTL* material, int32_t vertexCount, int32_t context);
// Completes a quad once its four vertices are written.
void RyPrimQuadEnd(int32_t context);
// Ends the batch and appends its draw command to the display list.
void RyPrimEnd2D(int32_t context);
// A filled rectangle, in 1/16-pixel units, colour 0xAARRGGBB.
void RyDrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t context);
