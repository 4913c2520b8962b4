#pragma once

#include <cstdint>

// The render core's primitive batches and materials, as far as the physics
// debug drawing uses them.

// A material record; the first word holds the attribute flags (bits 8-11:
// blend class; bits 20-21 are cleared by callers that want no depth bias).
struct RyMtl {
    uint32_t flags = 0;
    uint32_t flags2 = 0;
};

enum RyPrimType : int32_t {
    RY_PRIM_LINELIST = 2,
    RY_PRIM_TRIANGLELIST = 4,
};

// Position and colour vertices.
constexpr int32_t RY_VERTEX_FORMAT_PC = 5;

// Creates count materials with the render core's defaults; null on failure.
RyMtl* RyMtlCreateDefault(int32_t count);
// Validates a material and derives its render state after its fields changed.
void RyMtlUpdate(RyMtl* material);
// Begins a batch of the primitive type in the vertex format with a world matrix.
void RyPrimBegin(int32_t type, int32_t vertexFormat, RyMtl* material, const float* world,
                 int32_t a, int32_t b, int32_t c, int32_t d);
// Ends the current batch and queues its draw.
void RyPrimEnd(int32_t context);
// Reserves count vertices; 1 when the buffer is nearly full and the batch must
// be ended and begun again.
int32_t RyPrimReserve(int32_t context, int32_t count);
// Writes one position-and-colour vertex into the current batch.
void RyPrimVertex(int32_t context, const float* position, uint32_t colour);
