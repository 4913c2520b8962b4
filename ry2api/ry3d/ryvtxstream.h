#pragma once

// Vertex stream adaptation: the device layout of a stored mesh layout, and
// the conversion of stored (big-endian) vertices into it. One service with
// the mesh reader's names.

#include "ry2api/rymesh/rymeshread.h"

#include <cstdint>

// The device layout of a stored layout: unchanged when the device takes both
// half-float forms and either "UseHires" is on or slots 3 and 11 are absent;
// otherwise slots 3 and 11 drop out without "UseHires", half forms the device
// lacks widen to f32, and the offsets are repacked. The last argument is not used.
inline void RyVtxLayoutAdapt(uint16_t* out, const uint16_t* stored, const void* = nullptr)
{
    RyVertexDescForDevice(out, stored);
}

// Converts the mesh record's vertices from src (byte-swapped in place) into
// dst: as many as the record counts, bounded by srcBytes and by the record's
// storage size.
inline void RyVtxStreamConvert(const RyVertexBuffer* mesh, uint8_t* src, const uint16_t* stored, uint8_t* dst,
                               const uint16_t* device, uint64_t srcBytes)
{
    RyVertexConvert(mesh->vertexCount, src, stored, dst, device, srcBytes, mesh->block.byteSize);
}
