// Giving back a scene's console meshes: shared render buffers, linear and
// heap arenas, a block that names one mesh twice, shared tables.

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

uint32_t UsedBlocks()
{
    RyMemHeapCheck check{};
    RyMemHeapValidate(RyMemGlobalHeap(), &check);
    return check.usedBlocks;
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
    // Everything from the heap: the sanitizer reports a block given back twice.
    const uint32_t before = UsedBlocks();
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
    EXPECT_EQ(UsedBlocks(), before);
    // An empty block stays empty.
    RyWiiMeshBlockRelease(&b.block, &ryMeshDefaultArena);
    RyWiiMeshBlockRelease(nullptr, &ryMeshDefaultArena);
}

TEST(SceneRelease, TablesNamedByTwoMeshesAndSharedStorageGoBackOnce)
{
    // Heap records as the reader makes them: a shared array has no arena.
    RyMemArena* heap = &ryMeshDefaultArena;
    const uint32_t before = UsedBlocks();
    Block b(heap);
    auto* groups = New<RyDynArray<RyWiiGroup>>(heap);
    groups->arena = heap;
    groups->data = static_cast<RyWiiGroup*>(RyArrayStorage(heap, 2, sizeof(RyWiiGroup)));
    groups->count = groups->capacity = 2;
    for (int g = 0; g < 2; ++g) new (&groups->data[g]) RyWiiGroup{};
    groups->data[0].items.arena = heap;
    groups->data[0].items.data = static_cast<RyWiiGroupItem*>(RyArrayStorage(heap, 3, sizeof(RyWiiGroupItem)));
    groups->data[0].items.count = groups->data[0].items.capacity = 3;
    groups->data[1].items.data = groups->data[0].items.data; // read back from group 0
    auto* borrower = New<RyDynArray<RyWiiGroup>>(heap);    // a second header over the same groups
    borrower->data = groups->data;
    auto* bytes = New<RyDynArray<uint8_t>>(heap);
    bytes->arena = heap;
    bytes->data = static_cast<uint8_t*>(RyArrayStorage(heap, 5, 1));
    bytes->count = bytes->capacity = 5;
    b.meshes[0]->groupTable = groups;
    b.meshes[0]->byteTable = bytes;
    b.meshes[1]->groupTable = borrower;
    b.meshes[1]->byteTable = bytes;
    b.meshes[1]->byteList.arena = nullptr; // the second mesh's byte list is the first's
    RyMeshArenaFree(heap, b.meshes[1]->byteList.data);
    b.meshes[1]->byteList.data = b.meshes[0]->byteList.data;
    // The sanitizer reports a table, array or header freed twice.
    RyWiiMeshBlockRelease(&b.block, heap);
    EXPECT_EQ(b.block.data, nullptr);
    EXPECT_EQ(UsedBlocks(), before);
}

} // namespace
