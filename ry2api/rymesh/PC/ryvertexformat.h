#pragma once

// Vertex layouts: sixteen element slots per vertex, each with a type and a
// byte offset, and the shared cache of device vertex declarations built from
// the layouts of a render mesh's streams.

#include <cstdint>

namespace Tevra {
class IDirect3DVertexDeclaration9;
}

enum : uint32_t {
    RYMESH_POSITION = 0,
    RYMESH_NORMAL = 1,
    RYMESH_COLOUR = 2,
    RYMESH_TANGENT = 3,
    RYMESH_COLOUR1 = 4,
    RYMESH_UV0 = 5,
    RYMESH_UV1 = 7,
    RYMESH_BLENDINDICES = 9,
    RYMESH_BLENDWEIGHTS = 10,
    RYMESH_TANGENT1 = 11,
    RYMESH_UV6 = 12,
    RYMESH_UV7 = 13,
    RYMESH_POSITION1 = 14,
    RYMESH_UV5 = 15,
    RYMESH_SLOTS = 16,
};

enum : uint32_t {
    RYMESH_TYPE_NONE = 0,
    RYMESH_TYPE_FLOAT_1 = 1,
    RYMESH_TYPE_FLOAT_2 = 2,
    RYMESH_TYPE_FLOAT_3 = 3,
    RYMESH_TYPE_FLOAT_4 = 4,
    RYMESH_TYPE_HALF_2 = 5,
    RYMESH_TYPE_HALF_4 = 6,
    RYMESH_TYPE_UBYTE_4 = 7,
    RYMESH_TYPE_UBYTE_4N = 8,
    RYMESH_TYPE_COLOUR = 9,
};

// A format descriptor is sixteen entries, type in the high byte and byte
// offset in the low byte.
inline uint32_t RyVertexDescType(const uint16_t* desc, uint32_t slot) { return desc[slot] >> 8; }
inline uint32_t RyVertexDescOffset(const uint16_t* desc, uint32_t slot) { return desc[slot] & 0xFF; }
inline uint16_t RyVertexDescEntry(uint32_t type, uint32_t offset) { return uint16_t((type << 8) | (offset & 0xFF)); }

// Bytes of one element of a type: 4 x code for 1-4, 8 for 6, 4 for any other non-zero code.
inline uint32_t RyVertexTypeSize(uint32_t type)
{
    if (type == 0)
        return 0;
    if (type <= 4)
        return 4 * type;
    return type == 6 ? 8 : 4;
}
// Element-bit mask and packed stride of a descriptor.
uint32_t RyVertexDescBits(const uint16_t* desc);
uint32_t RyVertexDescStride(const uint16_t* desc);
// Assigns offsets in slot order from 0.
void RyVertexDescPack(uint16_t* desc);
// djb2 over the descriptor's 32 bytes in memory order (offset byte, then type byte, per slot).
uint32_t RyVertexDescHash(const uint16_t* desc);

constexpr int RY_VERTEX_FORMAT_ENTRIES = 256;
constexpr int RY_VERTEX_FORMAT_STREAMS = 16;

struct RyMeshVertexFormat {
    uint32_t key;
    int16_t m_refCount;     // -1 free; 0 waiting for release
    uint16_t releaseDelay;  // sweeps still to wait at count 0
    Tevra::IDirect3DVertexDeclaration9* positionDecl;
    Tevra::IDirect3DVertexDeclaration9* fullDecl;
    // The layouts the entry was built for: equal keys share an entry only
    // when these match too.
    uint32_t streamCount;
    uint16_t descs[RY_VERTEX_FORMAT_STREAMS][RYMESH_SLOTS];
};

extern RyMeshVertexFormat ryVertexFormatCache[RY_VERTEX_FORMAT_ENTRIES];
// The vertex-format lock's id (entered only while above 0).
extern int ryVertexFormatLockId;

// Clears the cache: every entry free, nothing held.
void RyVertexFormatCacheReset();
// The entry for the streams' layouts with one more reference; null when the
// cache is full, the stream count passes 16 or the layouts need more than 16
// elements.
RyMeshVertexFormat* RyVertexFormatAcquire(const uint16_t* const* descs, uint32_t count);
// A new device declaration of the slots in the mask; null when there is no device.
Tevra::IDirect3DVertexDeclaration9* RyVertexFormatBuildDecl(const uint16_t* const* descs, uint32_t count,
                                                            uint32_t mask);
void RyVertexFormatRelease(RyMeshVertexFormat* format);
// Advances release delays; destroys entries whose delay ran out.
void RyVertexFormatSweep();
// Number of declaration elements the streams yield for the mask.
uint32_t RyVertexFormatElementCount(const uint16_t* const* descs, uint32_t count, uint32_t mask);
