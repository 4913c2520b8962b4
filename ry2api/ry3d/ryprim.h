#pragma once

#include "ry2api/ry3d/rymaterial.h"

#include <cstdint>

// The render core's primitive batches, as far as the physics debug drawing
// uses them.

enum RyPrimType : int32_t {
    RY_PRIM_LINELIST = 2,
    RY_PRIM_TRIANGLELIST = 4,
};

// Position and colour vertices.
constexpr int32_t RY_VERTEX_FORMAT_PC = 5;

// Begins a batch of the primitive type in the vertex format with a world matrix.
void RyPrimBegin(int32_t type, int32_t vertexFormat, RyMaterial* material, const float* world,
                 int32_t a, int32_t b, int32_t c, int32_t d);
// Ends the current batch and queues its draw.
void RyPrimEnd(int32_t context);
// Reserves count vertices; 1 when the buffer is nearly full and the batch must
// be ended and begun again.
int32_t RyPrimReserve(int32_t context, int32_t count);
// Writes one position-and-colour vertex into the current batch.
void RyPrimVertex(int32_t context, const float* position, uint32_t colour);
