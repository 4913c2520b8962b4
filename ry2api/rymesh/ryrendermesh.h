#pragma once

// Render meshes, their vertex and index buffers, the two per-frame geometry
// pools (the shared dynamic vertex buffer and its index twin) and the
// deferred deletion of one-frame meshes.

#include "ry2api/rymesh/PC/ryvertexformat.h"

#include <cstddef>
#include <cstdint>

namespace Tevra {
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;
} // namespace Tevra

struct RyMemArena;

// A per-frame pool: a block from the system allocator that the frame's
// geometry appends to, uploaded into its device buffer once per frame.
struct RyDynamicVertexBuffer {
    uint32_t capacity = 0;   // bytes
    uint8_t reallocated = 0; // grown this frame: the device buffer must be made again
    uint8_t* base = nullptr;
    uint32_t used = 0;       // bytes handed out this frame
    Tevra::IDirect3DVertexBuffer9* deviceVertices = nullptr; // the vertex pool's device buffer
    Tevra::IDirect3DIndexBuffer9* deviceIndices = nullptr;   // the index pool's (16-bit indices)
};
extern RyDynamicVertexBuffer ryDynamicVertexBuffer; // the frame vertex pool
extern RyDynamicVertexBuffer ryDynamicIndexBuffer;  // the frame index pool
// Set once the device pool buffers were made: uploads lock with DISCARD.
extern uint8_t ryFramePoolsDynamic;

constexpr uint32_t RY_FRAME_POOL_BYTES = 0x300000;
constexpr uint32_t RY_FRAME_POOL_GROWTH = 0x40000;

// Hands out the next n bytes and returns their offset; grows the pool (old
// contents kept) when they pass its capacity. 0xFFFFFFFF when the system
// allocator refuses the growth (nothing is handed out).
uint32_t RyFramePoolReserve(RyDynamicVertexBuffer* pool, uint32_t n);
// Makes both pools' blocks at the start-up size, used 0.
void RyFramePoolsInit();
void RyFramePoolsCreateDevice();
void RyFramePoolsReleaseDevice();
// The end-of-frame upload: recreates the device buffers after a growth,
// uploads the used bytes of each pool and resets both used counts.
void RyFramePoolsUpload();

// The value m_vbPtr (the storage's device pointer) takes when its device
// buffer was released.
inline Tevra::IDirect3DVertexBuffer9* const RY_VB_RELEASED =
    reinterpret_cast<Tevra::IDirect3DVertexBuffer9*>(~uintptr_t(0));

enum : uint32_t {
    RYVB_SYSTEM = 0x01,
    RYVB_STATIC = 0x02,
    RYVB_FRAME_POOL = 0x04,
    RYVB_NO_RESERVE = 0x08,
    RYVB_DYNAMIC = 0x40,
};

// Where a vertex buffer's bytes live.
struct RyVertexBufferData {
    uint8_t inShared = 0;     // in the frame vertex pool
    uint8_t keepContents = 0; // a static device buffer: locked without discard
    uint8_t systemCopy = 0;   // in engine memory
    uint8_t dynamic = 0;      // a dynamic device buffer, kept in the registry
    uint32_t offset = 0;      // in the frame vertex pool
    uint16_t stride = 0;
    uint32_t byteSize = 0;
    Tevra::IDirect3DVertexBuffer9* device = nullptr; // m_vbPtr; RY_VB_RELEASED once released
    uint8_t* system = nullptr;
};
using RyVertexBufferPS = RyVertexBufferData;

constexpr int RY_DYNAMIC_BUFFER_SLOTS = 32;
extern RyVertexBufferData* ryDynamicBufferRegistry[RY_DYNAMIC_BUFFER_SLOTS];
// Device memory taken by buffers (the textures' statistic).
void RyDeviceMemoryAdd(uint32_t bytes);

struct RyVertexBuffer {
    int32_t refCount = 0;
    uint32_t flags = 0;
    uint32_t m_bits = 0;      // bit i: slot i present
    uint16_t elements[16] = {}; // the stored format descriptor
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    uint8_t* data = nullptr;  // m_lockPtr: vertex 0 while locked
    RyVertexBufferData block;

    bool ContainsBits(uint32_t mask) const { return (m_bits & mask) != 0; }
    uint32_t GetType(uint32_t slot) const { return RyVertexDescType(elements, slot); }
};

// Creates the storage for count vertices of the stride (system memory wins
// over the frame pool, the frame pool over a device buffer).
void RyVertexBufferInitData(RyVertexBufferData* block, uint32_t count, uint32_t stride, uint32_t flags);
// The builders' fixed sequence: flags, count, descriptor, bits, stride, storage.
// False (and nothing created) when the descriptor has no element.
bool RyVertexBufferCreate(RyVertexBuffer* vb, uint32_t flags, uint32_t count, const uint16_t* desc);
uint8_t* RyVertexBufferLock(RyVertexBuffer* vb);
void RyVertexBufferUnlock(RyVertexBuffer* vb);
void RyVertexBufferReleaseStorage(RyVertexBuffer* vb);
// The device buffer and byte offset a stream binds for the buffer; null for
// storage the device cannot draw from (system memory, refused or released).
Tevra::IDirect3DVertexBuffer9* RyVertexBufferDeviceSource(const RyVertexBuffer* vb, uint32_t* offset);

struct RyIndexBuffer {
    int32_t refCount = 0;
    uint32_t flags = 0;      // 0x04: in the frame index pool
    uint32_t count = 0;
    uint32_t indexSize = 0;  // 2 or 4
    uint8_t* lockPtr = nullptr;
    uint32_t poolOffset = 0;
    uint32_t size = 0;
    Tevra::IDirect3DIndexBuffer9* device = nullptr;
};
// Creates the storage; false when the index size is not 2 or 4 or the size overflows.
bool RyIndexBufferCreate(RyIndexBuffer* ib, uint32_t count, uint32_t indexSize, uint32_t flags);
uint8_t* RyIndexBufferLock(RyIndexBuffer* ib);
void RyIndexBufferUnlock(RyIndexBuffer* ib);
void RyIndexBufferReleaseStorage(RyIndexBuffer* ib);

// A dynamic array: arena, data, count, capacity.
template <typename T>
struct RyDynArray {
    RyMemArena* arena = nullptr;
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
};

struct RyRenderMeshBufferEntry {
    RyVertexBuffer* buffer;
    uint32_t offset; // byte offset of the stream's first vertex
};

struct RyBlendShape {
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    uint32_t word = 0;
    RyBlendShape* next = nullptr;
    RyBlendShape* previous = nullptr;
    RyDynArray<float> items;     // three floats an element
    RyDynArray<float> wideItems; // four floats an element
    RyDynArray<uint16_t> pairs;  // two values an element
};

struct RyRenderMesh {
    RyRenderMesh* link = nullptr; // next in a deferred-deletion list
    RyIndexBuffer* indexBuffer = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    RyMeshVertexFormat* m_vformat = nullptr;
    uint32_t perFrameMask = 0;
    // The stream table (a dynamic array, flattened: arena, data, count, capacity).
    RyMemArena* memoryContext = nullptr;
    RyRenderMeshBufferEntry* buffers = nullptr;
    uint32_t bufferCount = 0;
    uint32_t bufferCapacity = 0;
    uint32_t primitiveType = 0;
    uint32_t vertexCount = 0;
    RyDynArray<uint8_t> jointPalette;
    RyBlendShape* blendShapes = nullptr;
    RyDynArray<RyRenderMeshBufferEntry> morphStreams;
};

// The engine's arenas as the mesh code names them: the default (global
// heap) arena, the never-freed arena, and the transient arena one-frame
// meshes come from (ryFrameMeshArena points at it unless a caller swaps it).
extern RyMemArena ryMeshDefaultArena;
extern RyMemArena ryMeshNeverFreedArena;
extern RyMemArena ryMeshTransientArena;
extern RyMemArena* ryFrameMeshArena;
// The deferred-deletion lists and the current index.
extern RyRenderMesh* ryFramePrimMeshes[2];
extern int32_t ryFramePrimMeshIndex;

// Gives a block back by the arena's rule: nothing for a linear arena, the
// never-freed arena, while freeing is disabled or with no global heap.
void RyMeshArenaFree(RyMemArena* arena, void* block);

// Constructs an empty mesh whose stream table (reserve a) and morph stream
// table (reserve b) take storage from the arena.
void RyRenderMeshConstruct(RyRenderMesh* mesh, RyMemArena* arena, uint32_t primitiveType, int32_t a, int32_t b);
// Every word 0, the three arrays empty on the default arena.
void RyRenderMeshInit(RyRenderMesh* mesh);
// Appends {buffer, 0} to the stream table, counts a reference and takes the
// buffer's count when the mesh has none; false when the table cannot grow.
bool RyRenderMeshAddStream(RyRenderMesh* mesh, RyVertexBuffer* vb);
// Replaces m_vformat by the entry for the current streams.
void RyRenderMeshUpdateVertexFormat(RyRenderMesh* mesh);
inline void RyRenderMeshUpdate(RyRenderMesh* mesh) { RyRenderMeshUpdateVertexFormat(mesh); }
// Gives back everything the mesh holds by the arena's rule; the record stays.
void RyRenderMeshRelease(RyRenderMesh* mesh, RyMemArena* arena);
// Release with the never-freed arena; null does nothing.
void RyRenderMeshDestroy(RyRenderMesh* mesh);
// Pushes a one-frame mesh on the current deferred-deletion list.
void RyRenderMeshPushFrame(RyRenderMesh* mesh);
// The end-of-frame service: deletes the previous frame's meshes, uploads the
// pools and sweeps the vertex-format cache.
void RyMeshEndFrame();
// A triangle-list mesh from the default arena with one new static vertex
// buffer of count vertices of the layout; null when the records or the
// storage cannot be had (nothing is kept then).
RyRenderMesh* RyRenderMeshCreateStatic(uint32_t count, const uint16_t* desc);
// A mesh with one new static vertex buffer of a primitive vertex format;
// null when the arena cannot hold both records or the format is unknown.
RyRenderMesh* RyRenderMeshCreateSingleStream(uint8_t** cursor, uint8_t* limit, uint32_t kind, uint32_t format,
                                             uint32_t count);
// Removes the first entry naming the buffer; false when there is none.
bool RyRenderMeshRemoveStream(RyRenderMesh* mesh, RyVertexBuffer* vb);
