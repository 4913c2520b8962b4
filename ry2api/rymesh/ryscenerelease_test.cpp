// Giving back a scene's console meshes: shared render buffers, linear and
// heap arenas, and a block that names one mesh twice.

#include "ry2api/rymesh/ryscenerelease.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <new>

namespace {

template <typename T>
T* New(RyMemArena* arena)
{
    void* at = RyMemArenaAlloc(arena, sizeof(T), 16, "");
    return at ? new (at) T{} : nullptr;
}

// A buffer counted once for each holder, as the reader counts it.
RyRenderBufferWii* Buffer(RyMemArena* arena, uint32_t holders, uint32_t data2 = 0)
{
    RyRenderBufferWii* b = New<RyRenderBufferWii>(arena);
    b->refCount = holders;
    b->m_dataSize = 64;
    b->data2 = data2;
    return b;
}

// Two meshes sharing buffer `shared` in buffer0 and in their first list,
// each with a buffer of its own in buffer1 and a byte list.
struct Block {
    RyWiiMeshBlock block;
    RyRenderMeshWii* meshes[2] = {};
    RyRenderBufferWii* shared = nullptr;
    RyRenderBufferWii* own[2] = {};

    explicit Block(RyMemArena* arena)
    {
        shared = Buffer(arena, 4, 7);
        for (int m = 0; m < 2; ++m) {
            RyRenderMeshWii* mesh = meshes[m] = New<RyRenderMeshWii>(arena);
            mesh->buffer0 = shared;
            mesh->buffer1 = own[m] = Buffer(arena, 1);
            mesh->bufferList1.arena = arena;
            mesh->bufferList1.data = static_cast<RyRenderBufferWii**>(RyArrayStorage(arena, 1, sizeof(void*)));
            mesh->bufferList1.data[0] = shared;
            mesh->bufferList1.count = mesh->bufferList1.capacity = 1;
            mesh->byteList.arena = arena;
            mesh->byteList.data = static_cast<uint8_t*>(RyArrayStorage(arena, 8, 1));
            mesh->byteList.count = mesh->byteList.capacity = 8;
        }
        block.arena = arena;
        block.data = static_cast<RyRenderMeshWii**>(RyArrayStorage(arena, 2, sizeof(void*)));
        block.data[0] = meshes[0];
        block.data[1] = meshes[1];
        block.count = block.capacity = 2;
    }
};

TEST(SceneRelease, ABufferSharedByTwoHoldersIsFreedByTheLastDrop)
{
    RyRenderBufferWii* buffer = Buffer(&ryMeshDefaultArena, 2, 5);
    RyRenderBufferWii* first = buffer;
    RyRenderBufferWii* second = buffer;
    RyRenderBufferRelease(&first, &ryMeshDefaultArena);
    EXPECT_EQ(first, buffer); // still held: the field keeps it
    EXPECT_EQ(buffer->refCount, 1u);
    EXPECT_EQ(buffer->m_dataSize, 64u);
    RyRenderBufferRelease(&second, &ryMeshDefaultArena);
    EXPECT_EQ(second, nullptr);
    // A null field is left alone.
    RyRenderBufferWii* none = nullptr;
    RyRenderBufferRelease(&none, &ryMeshDefaultArena);
    RyRenderBufferRelease(nullptr, &ryMeshDefaultArena);
}

TEST(SceneRelease, ALinearArenaFreesNothingButClearsEverythingAndDropsTheCounts)
{
    static uint8_t region[16384];
    uint8_t* cursor = region;
    RyMemArena linear = {&cursor, region + sizeof region};
    Block b(&linear);
    RyWiiMeshBlockRelease(&b.block, &linear);
    EXPECT_EQ(b.block.data, nullptr);
    EXPECT_EQ(b.block.count, 0u);
    EXPECT_EQ(b.block.capacity, 0u);
    // The records are still readable in the region: counts dropped, data words cleared.
    EXPECT_EQ(b.shared->refCount, 0u);
    EXPECT_EQ(b.shared->m_dataSize, 0u);
    EXPECT_EQ(b.shared->data2, 0u);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(b.own[m]->refCount, 0u);
        EXPECT_EQ(b.own[m]->m_dataSize, 64u); // no second data word: the size stays
        EXPECT_EQ(b.meshes[m]->buffer1, nullptr);
        EXPECT_EQ(b.meshes[m]->bufferList1.data, nullptr);
        EXPECT_EQ(b.meshes[m]->byteList.data, nullptr);
    }
    // Four holders of the shared buffer: the fields dropped while others still
    // held it keep it; the last holder, the second mesh's list, freed it.
    EXPECT_EQ(b.meshes[0]->buffer0, b.shared);
    EXPECT_EQ(b.meshes[1]->buffer0, b.shared);
}

TEST(SceneRelease, AHeapBlockIsGivenBackWholeAndAMeshNamedTwiceOnce)
{
    // Everything from the heap: the sanitizer reports any block left over or
    // given back twice.
    Block b(&ryMeshDefaultArena);
    RyRenderMeshWii** twice = static_cast<RyRenderMeshWii**>(RyArrayStorage(&ryMeshDefaultArena, 3, sizeof(void*)));
    twice[0] = b.meshes[0];
    twice[1] = b.meshes[1];
    twice[2] = b.meshes[0];
    RyMeshArenaFree(&ryMeshDefaultArena, b.block.data);
    b.block.data = twice;
    b.block.count = b.block.capacity = 3;
    RyWiiMeshBlockRelease(&b.block, &ryMeshDefaultArena);
    EXPECT_EQ(b.block.data, nullptr);
    EXPECT_EQ(b.block.count, 0u);
    // An empty block stays empty.
    RyWiiMeshBlockRelease(&b.block, &ryMeshDefaultArena);
    RyWiiMeshBlockRelease(nullptr, &ryMeshDefaultArena);
}

} // namespace
