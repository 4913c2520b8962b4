/*
 * Builds render meshes, shares vertex and index buffers between them by reference count, and takes
 * them apart again. A mesh is constructed on an arena, gets its streams through
 * RyRenderMeshAddStream and then needs RyRenderMeshUpdateVertexFormat, since adding a stream does
 * not refresh the format. Teardown runs RyRenderMeshRelease before Destruct, which asserts that
 * the format is gone. One-frame meshes wait on one of two global lists, which RyMeshEndFrame swaps
 * and empties in turn. Blocks go back through RyMeshArenaFree, which decides by the arena whether
 * anything is freed.
 */
#include "ry2api/rymesh/ryrendermesh.h"

#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

// A null cursor marks a heap arena. The never-freed arena has the same contents and is told apart
// by its address alone, so it must not be copied.
RyMemArena ryMeshDefaultArena = {nullptr, nullptr};
RyMemArena ryMeshNeverFreedArena = {nullptr, nullptr};
RyMemArena ryMeshTransientArena = {nullptr, nullptr};
RyMemArena* ryFrameMeshArena = &ryMeshTransientArena;
RyRenderMesh* ryFramePrimMeshes[2] = {};
int32_t ryFramePrimMeshIndex = 0;

namespace {

constexpr const char* kSource = "ry2api/rymesh/ryrendermesh_gen";

// Frees by the array's own arena and leaves that arena set, so the array can be filled again.
template <typename T>
void ArrayFree(RyDynArray<T>& a)
{
    RyMeshArenaFree(a.arena, a.data);
    a.data = nullptr;
    a.count = 0;
    a.capacity = 0;
}

// Drops one reference; at zero the storage goes and the record is freed by the arena's rule.
void DropBuffer(RyVertexBuffer* vb, RyMemArena* arena)
{
    if (!vb)
        return;
    // A buffer that never gained a reference goes too: 0 drops to -1, which also passes the test.
    if (--vb->refCount <= 0) {
        vb->refCount = 0;
        // The storage goes first because the record describes it.
        RyVertexBufferReleaseStorage(vb);
        RyMeshArenaFree(arena, vb);
    }
}

void DropStreams(RyRenderMeshBufferEntry* entries, uint32_t count, RyMemArena* arena)
{
    for (uint32_t i = 0; i < count; ++i)
        DropBuffer(entries[i].buffer, arena);
}

// The mesh's destructor: frees its arrays by their own arenas.
void Destruct(RyRenderMesh* mesh)
{
    // The format must have been given back by RyRenderMeshRelease before this point.
    RY_ASSERT_AT(kSource, mesh->m_vformat == NULL);
    RyMeshArenaFree(mesh->memoryContext, mesh->buffers);
    mesh->buffers = nullptr;
    mesh->bufferCount = mesh->bufferCapacity = 0;
    ArrayFree(mesh->jointPalette);
    ArrayFree(mesh->morphStreams);
}

bool IsHeapArena(const RyMemArena* arena) { return arena && !arena->cursor; }

} // namespace

void RyMeshArenaFree(RyMemArena* arena, void* block)
{
    // The transient arena has a null cursor as well, so its blocks do pass this test and are
    // freed.
    if (!block || !arena || arena->cursor || arena == &ryMeshNeverFreedArena)
        return;
    if (RyQuitRequested.load() != 0 || !RyMemGlobalHeap())
        return;
    RyMemFree(arena == &RyMemHeapArena ? 2 : 0, block);
}

// Overwrites the record without releasing anything, so the mesh must not own buffers or a format
// yet.
void RyRenderMeshInit(RyRenderMesh* mesh)
{
    *mesh = RyRenderMesh{};
    // A null arena would make RyMeshArenaFree skip the block, so each array gets a real one.
    mesh->memoryContext = &ryMeshDefaultArena;
    mesh->jointPalette.arena = &ryMeshDefaultArena;
    mesh->morphStreams.arena = &ryMeshDefaultArena;
}

// Reports no failure: a table that cannot be had leaves capacity 0, and RyRenderMeshAddStream then
// tries to allocate again. The joint palette stays on the default arena whatever arena is passed.
void RyRenderMeshConstruct(RyRenderMesh* mesh, RyMemArena* arena, uint32_t primitiveType, int32_t a, int32_t b)
{
    RyRenderMeshInit(mesh);
    mesh->primitiveType = primitiveType;
    mesh->memoryContext = arena;
    if (a > 0) {
        mesh->buffers = static_cast<RyRenderMeshBufferEntry*>(
            RyMemArenaAlloc(arena, uint32_t(a) * sizeof(RyRenderMeshBufferEntry), 16, "UNKNOWN"));
        mesh->bufferCapacity = mesh->buffers ? uint32_t(a) : 0;
    }
    mesh->morphStreams.arena = arena;
    if (b > 0) {
        mesh->morphStreams.data = static_cast<RyRenderMeshBufferEntry*>(
            RyMemArenaAlloc(arena, uint32_t(b) * sizeof(RyRenderMeshBufferEntry), 16, "UNKNOWN"));
        mesh->morphStreams.capacity = mesh->morphStreams.data ? uint32_t(b) : 0;
    }
}

bool RyRenderMeshAddStream(RyRenderMesh* mesh, RyVertexBuffer* vb)
{
    // Starting empty, the capacity goes 1, 2, 4, 8. A refused growth returns before the mesh or
    // the reference count has changed.
    if (mesh->bufferCount == mesh->bufferCapacity) {
        // Growth keeps the live entries (the old storage is not released: it may be shared).
        const uint32_t capacity = mesh->bufferCount ? mesh->bufferCount * 2 : 1;
        auto* grown = static_cast<RyRenderMeshBufferEntry*>(
            RyMemArenaAlloc(mesh->memoryContext, capacity * sizeof(RyRenderMeshBufferEntry), 16, "UNKNOWN"));
        if (!grown)
            return false;
        if (mesh->bufferCount)
            std::memcpy(grown, mesh->buffers, mesh->bufferCount * sizeof(RyRenderMeshBufferEntry));
        mesh->buffers = grown;
        mesh->bufferCapacity = capacity;
    }
    mesh->buffers[mesh->bufferCount++] = RyRenderMeshBufferEntry{vb, 0};
    ++vb->refCount;
    // The first stream with vertices sets the mesh's count; later streams leave it alone.
    if (mesh->vertexCount == 0)
        mesh->vertexCount = vb->vertexCount;
    return true;
}

void RyRenderMeshUpdateVertexFormat(RyRenderMesh* mesh)
{
    // The old format goes before the early returns below, so a mesh that cannot get a format ends
    // with null and not with a stale one.
    if (mesh->m_vformat)
        RyVertexFormatRelease(mesh->m_vformat);
    mesh->m_vformat = nullptr;
    const uint16_t* list[RY_VERTEX_FORMAT_STREAMS];
    uint16_t morph[2][RYMESH_SLOTS] = {};
    uint32_t n = 0;
    // A morphing mesh puts two position streams in front, both with the position type of the first
    // morph buffer. Its own streams then start at index 2 and have two places fewer.
    if (mesh->morphStreams.count > 0 && mesh->morphStreams.data && mesh->morphStreams.data[0].buffer) {
        const uint32_t t = mesh->morphStreams.data[0].buffer->GetType(RYMESH_POSITION);
        morph[0][RYMESH_POSITION] = RyVertexDescEntry(t, 0);
        morph[1][RYMESH_POSITION1] = RyVertexDescEntry(t, 0);
        list[n++] = morph[0];
        list[n++] = morph[1];
    }
    for (uint32_t i = 0; i < mesh->bufferCount; ++i) {
        if (n == RY_VERTEX_FORMAT_STREAMS)
            return; // more streams than a declaration holds: no format
        RyVertexBuffer* vb = mesh->buffers[i].buffer;
        if (!vb)
            return;
        list[n++] = vb->elements;
    }
    mesh->m_vformat = RyVertexFormatAcquire(list, n);
}

// Records and tables go by the arena passed in, not by the mesh's own; only the arrays inside
// blend shapes use their own arenas. Every pointer is cleared, so a second call finds nothing to
// give back.
void RyRenderMeshRelease(RyRenderMesh* mesh, RyMemArena* arena)
{
    if (RyIndexBuffer* ib = mesh->indexBuffer) {
        // Other meshes may share the index buffer, so only the last reference frees it.
        if (--ib->refCount <= 0) {
            ib->refCount = 0;
            RyIndexBufferReleaseStorage(ib);
            RyMeshArenaFree(arena, ib);
        }
        mesh->indexBuffer = nullptr;
    }
    // The references are dropped while the table that lists them still exists.
    DropStreams(mesh->buffers, mesh->bufferCount, arena);
    RyMeshArenaFree(arena, mesh->buffers);
    mesh->buffers = nullptr;
    mesh->bufferCount = mesh->bufferCapacity = 0;
    DropStreams(mesh->morphStreams.data, mesh->morphStreams.count, arena);
    RyMeshArenaFree(arena, mesh->morphStreams.data);
    mesh->morphStreams.data = nullptr;
    mesh->morphStreams.count = mesh->morphStreams.capacity = 0;
    if (mesh->m_vformat) {
        RyVertexFormatRelease(mesh->m_vformat);
        mesh->m_vformat = nullptr;
    }
    RyMeshArenaFree(arena, mesh->jointPalette.data);
    mesh->jointPalette.data = nullptr;
    mesh->jointPalette.count = mesh->jointPalette.capacity = 0;
    // The head moves on and the neighbours are unlinked before the shape is freed, so no link to a
    // freed shape remains.
    while (RyBlendShape* shape = mesh->blendShapes) {
        mesh->blendShapes = shape->next;
        if (shape->next)
            shape->next->previous = shape->previous;
        if (shape->previous)
            shape->previous->next = shape->next;
        ArrayFree(shape->pairs);
        ArrayFree(shape->wideItems);
        ArrayFree(shape->items);
        RyMeshArenaFree(arena, shape);
    }
}

// Buffers still lose their references here, and those that reach zero lose their storage. The mesh
// record itself is not freed.
void RyRenderMeshDestroy(RyRenderMesh* mesh)
{
    if (!mesh)
        return;
    RyRenderMeshRelease(mesh, &ryMeshNeverFreedArena);
    Destruct(mesh);
}

// The mesh's single link field chains it, so a mesh already on a list must not be pushed again:
// that would overwrite the chain.
void RyRenderMeshPushFrame(RyRenderMesh* mesh)
{
    mesh->link = ryFramePrimMeshes[ryFramePrimMeshIndex & 1];
    ryFramePrimMeshes[ryFramePrimMeshIndex & 1] = mesh;
}

void RyMeshEndFrame()
{
    // The index flips first, so the list emptied is the one filled a frame earlier. A mesh pushed
    // on list 0 survives the flip to 1 and goes at the next call, when the index returns to 0.
    ryFramePrimMeshIndex = 1 - (ryFramePrimMeshIndex & 1);
    RyRenderMesh* mesh = ryFramePrimMeshes[ryFramePrimMeshIndex];
    ryFramePrimMeshes[ryFramePrimMeshIndex] = nullptr;
    // The arena is read at deletion time, so it has to suit the meshes that were pushed a frame
    // before.
    RyMemArena* arena = ryFrameMeshArena;
    while (mesh) {
        // The link is read now because the record may be freed below.
        RyRenderMesh* next = mesh->link;
        RyRenderMeshRelease(mesh, arena);
        Destruct(mesh);
        if (IsHeapArena(arena))
            RyMeshArenaFree(arena, mesh);
        mesh = next;
    }
    RyFramePoolsUpload();
    // The sweep follows the releases above, so the formats those meshes held have already been
    // given back.
    RyVertexFormatSweep();
    // Blended copies are valid for one frame only.
    RyBlendShapeCacheReset();
}

RyRenderMesh* RyRenderMeshCreateStatic(uint32_t count, const uint16_t* desc)
{
    void* meshMemory = RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyRenderMesh), alignof(RyRenderMesh), "");
    void* vbMemory = RyMemArenaAlloc(&ryMeshDefaultArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "");
    auto* vb = vbMemory ? new (vbMemory) RyVertexBuffer{} : nullptr;
    // The buffer is created only once both records exist. On failure both blocks go back, and
    // RyMeshArenaFree accepts the null one.
    if (!meshMemory || !vb || !RyVertexBufferCreate(vb, RYVB_STATIC, count, desc)) {
        RyMeshArenaFree(&ryMeshDefaultArena, meshMemory);
        RyMeshArenaFree(&ryMeshDefaultArena, vbMemory);
        return nullptr;
    }
    auto* mesh = new (meshMemory) RyRenderMesh{};
    RyRenderMeshConstruct(mesh, &ryMeshDefaultArena, 0, 1, 0);
    RyRenderMeshAddStream(mesh, vb);
    RyRenderMeshUpdateVertexFormat(mesh);
    return mesh;
}

RyRenderMesh* RyRenderMeshCreateSingleStream(uint8_t** cursor, uint8_t* limit, uint32_t kind, uint32_t format,
                                             uint32_t count)
{
    // Maps kind to primitive type: 1, 2 and 3 stay as they are, 5 becomes 4, and the rest become
    // 0. The check below keeps both table indices in range.
    static constexpr uint32_t kTypeOfKind[8] = {0, 1, 2, 3, 0, 4, 0, 0};
    if (kind > 7 || format >= RYPRIM_FORMATS)
        return nullptr;
    // With a cursor, both records come from the caller's range; without one, from the default
    // arena.
    RyMemArena arena{cursor, limit};
    RyMemArena* from = cursor ? &arena : &ryMeshDefaultArena;
    void* vbMemory = RyMemArenaAlloc(from, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "");
    void* meshMemory = vbMemory ? RyMemArenaAlloc(from, sizeof(RyRenderMesh), alignof(RyRenderMesh), "") : nullptr;
    if (!meshMemory) {
        RyMeshArenaFree(from, vbMemory);
        return nullptr;
    }
    auto* vb = new (vbMemory) RyVertexBuffer{};
    if (!RyVertexBufferCreate(vb, 0, count, g_PrimVertexDecls[format].elements)) {
        RyMeshArenaFree(from, vbMemory);
        RyMeshArenaFree(from, meshMemory);
        return nullptr;
    }
    auto* mesh = new (meshMemory) RyRenderMesh{};
    // A caller's linear range is not kept: the stream table takes the default arena.
    RyRenderMeshConstruct(mesh, cursor ? &ryMeshNeverFreedArena : &ryMeshDefaultArena, kTypeOfKind[kind], 1, 0);
    // The stream table also comes from the caller's range. The mesh must not keep the address of
    // the local arena, which ends with this call. If the entry does not fit, capacity 0 makes
    // RyRenderMeshAddStream allocate from memoryContext.
    if (cursor) {
        mesh->buffers = static_cast<RyRenderMeshBufferEntry*>(
            RyMemArenaAlloc(&arena, sizeof(RyRenderMeshBufferEntry), 16, "UNKNOWN"));
        mesh->bufferCapacity = mesh->buffers ? 1 : 0;
    }
    if (!RyRenderMeshAddStream(mesh, vb)) {
        RyVertexBufferReleaseStorage(vb);
        return nullptr;
    }
    RyRenderMeshUpdateVertexFormat(mesh);
    return mesh;
}

// Later entries move down in order, so {a, b, c} without b becomes {a, c}. The buffer's reference
// count is not lowered, and m_vformat describes the old table until RyRenderMeshUpdateVertexFormat
// runs.
bool RyRenderMeshRemoveStream(RyRenderMesh* mesh, RyVertexBuffer* vb)
{
    for (uint32_t i = 0; i < mesh->bufferCount; ++i)
        if (mesh->buffers[i].buffer == vb) {
            for (uint32_t j = i + 1; j < mesh->bufferCount; ++j)
                mesh->buffers[j - 1] = mesh->buffers[j];
            --mesh->bufferCount;
            return true;
        }
    return false;
}
