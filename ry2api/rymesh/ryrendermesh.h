// Owner: V1
#pragma once

// Render meshes, their vertex buffers, the frame mesh arena and the shared
// dynamic vertex buffer that every primitive batch of a frame appends to.

#include <cstddef>
#include <cstdint>

namespace Tevra {
class IDirect3DVertexBuffer9;
}

// The shared dynamic vertex buffer (and its index twin): a block on the
// process heap that the frame's batches append to; flushed into the device
// buffer once per frame.
struct RyDynamicVertexBuffer {
    uint32_t capacity = 0;   // bytes
    uint8_t reallocated = 0; // the device buffer must be made again at the new capacity
    uint8_t* base = nullptr;
    uint32_t used = 0;       // bytes
};
extern RyDynamicVertexBuffer ryDynamicVertexBuffer;
extern RyDynamicVertexBuffer ryDynamicIndexBuffer;

// Where a vertex buffer's data lives.
struct RyVertexBufferData {
    uint8_t inShared = 0;     // in the shared dynamic vertex buffer
    uint8_t keepContents = 0; // lock without discard
    uint8_t systemCopy = 0;
    uint32_t offset = 0;      // in the shared buffer
    uint16_t stride = 0;
    uint32_t byteSize = 0;
    Tevra::IDirect3DVertexBuffer9* device = nullptr;
    uint8_t* system = nullptr;
};

struct RyVertexBuffer {
    int32_t refCount = 0;
    uint32_t flags = 0;       // 4: data in the shared buffer; 8: nothing reserved at creation
    uint32_t m_bits = 0;      // bit i: element i present
    uint16_t elements[16] = {};
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    uint8_t* data = nullptr;  // the writer's pointer while a batch is open
    RyVertexBufferData block;
};

struct RyRenderMeshBufferEntry {
    RyVertexBuffer* buffer;
    uintptr_t word;
};

struct RyRenderMesh {
    RyRenderMesh* link = nullptr; // the frame's primitive-mesh list
    uint32_t primitiveType = 0;
    void* memoryContext = nullptr;
    RyRenderMeshBufferEntry* buffers = nullptr;
    uint32_t bufferCount = 0;
    uint32_t bufferCapacity = 0;
    uint32_t vertexCount = 0;
};

// The arena primitive meshes and their vertex buffers come from; released
// with the frame.
struct RyMemArena;
extern RyMemArena* ryFrameMeshArena;
// The frame primitive-mesh lists (one per buffered frame) and the current index.
extern RyRenderMesh* ryFramePrimMeshes[2];
extern int32_t ryFramePrimMeshIndex;

// Constructs a render mesh in the arena with an empty vertex-buffer list and
// vertex count 0.
void RyRenderMeshConstruct(RyRenderMesh* mesh, RyMemArena* arena, uint32_t primitiveType, int32_t a, int32_t b);
// Sets stride and byte size; with flag 4 the data lives in the shared dynamic
// vertex buffer at its used size aligned up to 4, and unless flag 8 is set
// count x stride bytes are reserved at once.
void RyVertexBufferInitData(RyVertexBufferData* block, uint32_t count, uint32_t stride, uint32_t flags);
// Finishes a render mesh's set-up after its vertex buffers were attached.
void RyRenderMeshUpdate(RyRenderMesh* mesh);
