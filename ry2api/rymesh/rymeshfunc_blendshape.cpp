/*
 * Blends a mesh's shapes on the processor into a one-frame copy that shares the source's other
 * streams and index buffer but has its own position stream. RyBlendShapeApply looks in the cache
 * first; on a miss it clones the mesh without positions, attaches a frame-pool stream, copies the
 * source positions in and adds the weighted deltas. RyBlendShapeCopyBase takes the same path
 * without deltas or cache. Copies belong to the end-of-frame deletion list, so the cache must be
 * reset before their memory goes. RyBlendShapeCheck is a separate test that the blend itself does
 * not call.
 */
#include "ry2api/rymesh/rymeshfunc_blendshape.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

// Shared by all callers, with no locking here. Entries hold plain pointers without references, to
// the source mesh as well as to the copy.
RyBlendShapeCache ryBlendShapeCache;

namespace {

constexpr const char* kSource = "ry2api/rymesh/rymeshfunc_blendshape";
constexpr uint32_t kCopyPositionFlags = 0x84; // frame pool, space reserved, a blend's own stream
constexpr uint32_t kBasePositionFlags = RYVB_FRAME_POOL;

// A record's word is its index into the weights: word 2 with a count of 2 has no weight, and the
// shape is skipped. On false, *weight is left untouched.
bool Takes(const RyBlendShape* r, const RyBlendWeightSet* w, float* weight)
{
    if (!w || r->word >= w->count)
        return false;
    const float v = w->Weights()[r->word];
    // Written as a negated comparison so that a NaN weight is refused along with zero and negative
    // ones.
    if (!(v > 0.0f))
        return false;
    *weight = v;
    return true;
}

// Compares bits, not values: 0.0 and -0.0 count as different, which costs a second blend but does
// not return a wrong one. Null weights and a count of 0 are the same thing.
bool SameWeights(const RyBlendShapeCacheEntry& e, const RyBlendWeightSet* w)
{
    const uint32_t n = w ? w->count : 0;
    if (e.weights.size() != n)
        return false;
    return n == 0 || std::memcmp(e.weights.data(), w->Weights(), size_t(n) * sizeof(float)) == 0;
}

// The copy without its position stream, pushed on the deferred-deletion
// list; S is the source's position buffer. Null when nothing could be made.
RyRenderMesh* StartCopy(RyRenderMesh* mesh, RyVertexBuffer** S)
{
    // The position stream is looked up before anything is allocated, so a mesh without one leaves
    // nothing behind.
    const int32_t p = RyBlendShapePositionStream(mesh);
    if (p < 0)
        return nullptr;
    RyMemArena* arena = ryFrameMeshArena;
    void* memory = RyMemArenaAlloc(arena, sizeof(RyRenderMesh), alignof(RyRenderMesh), "UNKNOWN");
    if (!memory)
        return nullptr;
    auto* copy = new (memory) RyRenderMesh{};
    // The result is tested only after the push: a clone that failed halfway may already hold
    // references, and the deletion list is what gives them back.
    const bool cloned = RyRenderMeshClone(copy, arena, mesh);
    // From here on the end-of-frame service owns the copy and gives back what it holds.
    RyRenderMeshPushFrame(copy);
    if (!cloned)
        return nullptr;
    *S = mesh->buffers[p].buffer;
    // The clone raised this buffer's count for the copy, say from 1 to 2; with the stream removed,
    // the decrement below returns it to 1.
    RyRenderMeshRemoveStream(copy, *S);
    --(*S)->refCount; // the source still holds it
    copy->perFrameMask &= ~(*S)->m_bits;
    RyRenderMeshUpdateVertexFormat(copy);
    return copy;
}

// Attaches a new frame-pool position stream of n vertices; null when the
// record or the pool space cannot be had.
RyVertexBuffer* AttachPositions(RyRenderMesh* copy, uint32_t flags, uint32_t n, const uint16_t* desc)
{
    void* memory = RyMemArenaAlloc(ryFrameMeshArena, sizeof(RyVertexBuffer), alignof(RyVertexBuffer), "UNKNOWN");
    if (!memory)
        return nullptr;
    auto* vb = new (memory) RyVertexBuffer{};
    // The buffer's real size is checked as well as the create result, since the callers write n
    // whole vertices into it. The product is taken in 64 bits so a large n cannot wrap to a small
    // size.
    if (!RyVertexBufferCreate(vb, flags, n, desc) || vb->block.byteSize < uint64_t(n) * vb->stride) {
        RyMeshArenaFree(ryFrameMeshArena, memory);
        return nullptr;
    }
    // Until the stream is added, the copy does not know this record, so the failure paths free it
    // here; afterwards it goes with the copy.
    if (!RyRenderMeshAddStream(copy, vb)) {
        RyMeshArenaFree(ryFrameMeshArena, memory);
        return nullptr;
    }
    RyRenderMeshUpdateVertexFormat(copy);
    return vb;
}

// Source positions as packed three-float vectors, n of them; null when the
// buffer cannot be read or holds fewer bytes.
const uint8_t* LockSource(RyVertexBuffer* S, uint32_t n)
{
    if (S->stride < 12 || uint64_t(S->block.byteSize) < uint64_t(n) * 12)
        return nullptr;
    return RyVertexBufferLock(S);
}

// One flat pass over the lanes: the compiler turns it into vector code.
void AddWide(uint32_t n, float* __restrict out, const float* __restrict d, float w)
{
    // Four lanes per vertex. The fourth starts at 0 in the output, so it ends up as the weighted
    // sum of the shapes' fourth components. The two arrays must not overlap, as __restrict
    // promises.
    const size_t lanes = size_t(4) * n;
    for (size_t i = 0; i < lanes; ++i)
        out[i] += w * d[i];
}

// Pairs are (first vertex, run length), and the items for all runs lie back to back, with k
// running on across them. Pairs (2, 2) and (7, 1) send items 0 and 1 to vertices 2 and 3, and item
// 2 to vertex 7.
void AddSparse(uint32_t n, float* out, const RyBlendShape* r, float w)
{
    const uint16_t* pairs = r->pairs.data;
    const float* items = r->items.data;
    if (!pairs || !items)
        return;
    uint32_t k = 0;
    for (uint32_t i = 0; i < r->pairs.count; ++i) {
        const uint32_t first = pairs[2 * i];
        const uint32_t count = pairs[2 * i + 1];
        // Runs past the vertices or past the items end the record.
        if (first + count > n || k + count > r->items.count)
            return;
        for (uint32_t j = 0; j < count; ++j, ++k)
            for (uint32_t c = 0; c < 3; ++c)
                out[3 * (first + j) + c] += w * items[3 * k + c];
    }
}

} // namespace

void RyBlendShapeCacheReset()
{
    // Only the entries are emptied; the copies themselves are left to the deletion list. A null
    // source is enough to stop a match, so hash and stamp may stay stale, and clear() keeps the
    // vectors' storage for the next frame.
    for (RyBlendShapeCacheEntry& e : ryBlendShapeCache.entries) {
        e.source = nullptr;
        e.result = nullptr;
        e.weights.clear();
    }
    ryBlendShapeCache.counter = 0;
}

uint32_t RyBlendWeightHash(const RyBlendWeightSet* weights)
{
    // Unsigned wrap-around is part of the hash. A single weight of 0.0 is four zero bytes: 5381 *
    // 33^4 modulo 2^32 = 2086473605. The set's unread word is not hashed, so it does not affect a
    // cache hit.
    uint32_t h = 5381;
    if (!weights)
        return h;
    const auto* bytes = reinterpret_cast<const uint8_t*>(weights->Weights());
    for (uint64_t i = 0; i < uint64_t(weights->count) * 4; ++i)
        h = h * 33 + bytes[i];
    return h;
}

int32_t RyBlendShapePositionStream(const RyRenderMesh* mesh)
{
    for (uint32_t i = 0; i < mesh->bufferCount; ++i)
        if (mesh->buffers[i].buffer && mesh->buffers[i].buffer->ContainsBits(1u << RYMESH_POSITION))
            return int32_t(i);
    return -1;
}

// The returned reasons are string literals, so the caller frees nothing. A mesh without shapes
// fits.
const char* RyBlendShapeCheck(const RyRenderMesh* mesh)
{
    const RyBlendShape* first = mesh->blendShapes;
    if (!first)
        return nullptr;
    const int32_t p = RyBlendShapePositionStream(mesh);
    if (p < 0)
        return "blend shapes on a mesh without a position stream";
    const RyVertexBuffer* S = mesh->buffers[p].buffer;
    if (S->GetType(RYMESH_POSITION) != RYMESH_TYPE_FLOAT_3 || RyVertexDescOffset(S->elements, RYMESH_POSITION) != 0 ||
        S->stride != 12)
        return "a blend-shaped mesh's position stream is not packed three-float positions";
    const uint32_t n = S->vertexCount;
    // The first record's flagA decides the format for the whole chain, as it does in
    // RyBlendShapeApply; flagA of later records is not looked at.
    const bool wide = first->flagA != 0;
    uint32_t records = 0;
    for (const RyBlendShape* r = first; r; r = r->next) {
        // A chain that loops back on itself would otherwise run forever; 65536 records pass and
        // the next one is refused.
        if (++records > 0x10000)
            return "a blend-shape chain does not end";
        if (wide) {
            if (!r->wideItems.data || r->wideItems.count < n)
                return "a wide blend shape has fewer items than the mesh has vertices";
        } else if (r->flagB == 0) {
            if (!r->items.data || r->items.count < n)
                return "a blend shape has fewer items than the mesh has vertices";
        } else {
            // Sums the run lengths, which is the number of items the record consumes. Runs of 2
            // and 1 need 3 items; a total of 0 is accepted even without an item array.
            uint64_t k = 0;
            for (uint32_t i = 0; i < r->pairs.count; ++i) {
                const uint32_t firstVertex = r->pairs.data[2 * i];
                const uint32_t count = r->pairs.data[2 * i + 1];
                if (uint64_t(firstVertex) + count > n)
                    return "a sparse blend-shape run passes the vertices";
                k += count;
            }
            if (k > r->items.count || (k && !r->items.data))
                return "sparse blend-shape runs pass the items";
        }
    }
    return nullptr;
}

bool RyRenderMeshClone(RyRenderMesh* copy, RyMemArena* arena, const RyRenderMesh* source)
{
    // Initialised before any allocation, so a false return still leaves a mesh that can be
    // released.
    RyRenderMeshInit(copy);
    copy->primitiveType = source->primitiveType;
    copy->firstIndex = source->firstIndex;
    copy->indexCount = source->indexCount;
    copy->baseVertex = source->baseVertex;
    copy->vertexCount = source->vertexCount;
    copy->perFrameMask = source->perFrameMask;
    // The assignment inside the condition is intended: the pointer is shared, and a non-null one
    // gains a reference.
    if ((copy->indexBuffer = source->indexBuffer))
        ++copy->indexBuffer->refCount;
    copy->memoryContext = arena;
    copy->morphStreams.arena = arena;
    copy->jointPalette.arena = arena;
    if (source->bufferCount) {
        copy->buffers = static_cast<RyRenderMeshBufferEntry*>(
            RyMemArenaAlloc(arena, source->bufferCount * sizeof(RyRenderMeshBufferEntry), 16, "UNKNOWN"));
        if (!copy->buffers)
            return false;
        copy->bufferCapacity = source->bufferCount;
        // The copy's count grows together with the references taken, so it matches what the copy
        // holds. If the source gives no vertex count, the first buffer's is used.
        for (uint32_t i = 0; i < source->bufferCount; ++i) {
            // The source's byte offsets are kept, so the copy draws the same vertices.
            copy->buffers[copy->bufferCount++] = source->buffers[i];
            if (RyVertexBuffer* vb = source->buffers[i].buffer) {
                ++vb->refCount;
                if (copy->vertexCount == 0)
                    copy->vertexCount = vb->vertexCount;
            }
        }
    }
    if (source->jointPalette.count && source->jointPalette.data) {
        copy->jointPalette.data = static_cast<uint8_t*>(RyMemArenaAlloc(arena, source->jointPalette.count, 4, "UNKNOWN"));
        if (!copy->jointPalette.data)
            return false;
        std::memcpy(copy->jointPalette.data, source->jointPalette.data, source->jointPalette.count);
        copy->jointPalette.count = copy->jointPalette.capacity = source->jointPalette.count;
    }
    RyRenderMeshUpdateVertexFormat(copy);
    return true;
}

// The caller must make sure the record has at least n items; only a null array is caught here.
// With weight 1.0 and delta 1.5, a lane at -1 becomes 0.5.
void RyBlendShapeAddDense3(uint32_t n, float* positions, const RyBlendShape* record, float weight)
{
    const float* __restrict d = record->items.data;
    float* __restrict p = positions;
    if (!d)
        return;
    // One flat pass over the x, y, z lanes: the compiler turns it into vector code.
    const size_t lanes = size_t(3) * n;
    for (size_t i = 0; i < lanes; ++i)
        p[i] += weight * d[i];
}

RyRenderMesh* RyBlendShapeApply(RyRenderMesh* mesh, const RyBlendWeightSet* weights)
{
    if (!mesh || !mesh->blendShapes)
        return nullptr;
    RyBlendShapeCache& cache = ryBlendShapeCache;
    const uint32_t h = RyBlendWeightHash(weights);
    // A hit goes by mesh address and weights alone, so changes to the mesh's positions or shapes
    // after the first blend are not seen until the cache is reset.
    for (RyBlendShapeCacheEntry& e : cache.entries)
        if (e.source == mesh && e.hash == h && SameWeights(e, weights)) {
            e.stamp = cache.counter++;
            return e.result;
        }

    RyVertexBuffer* S = nullptr;
    RyRenderMesh* copy = StartCopy(mesh, &S);
    if (!copy)
        return nullptr;
    const bool wide = mesh->blendShapes->flagA != 0;
    const uint32_t n = S->vertexCount;
    uint16_t desc[RYMESH_SLOTS] = {};
    if (wide) {
        // Wide shapes need a fourth float, so the output stride becomes 16 bytes, while the source
        // stays at 12.
        desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_4, 0);
    } else {
        if (S->GetType(RYMESH_POSITION) != RYMESH_TYPE_FLOAT_3)
            RyAssertFail(kSource, __LINE__, "vbs->GetDesc()->GetType(RYMESH_POSITION) == RYMESH_TYPE_FLOAT_3");
        std::memcpy(desc, S->elements, sizeof desc);
    }
    // From here a failure returns null without clean-up: the unfinished copy is already on the
    // deletion list, and it has not been cached.
    RyVertexBuffer* out = AttachPositions(copy, kCopyPositionFlags, n, desc);
    if (!out)
        return nullptr;
    const uint8_t* from = LockSource(S, n);
    auto* to = reinterpret_cast<float*>(RyVertexBufferLock(out));
    if (!from || !to) {
        RyVertexBufferUnlock(S);
        RyVertexBufferUnlock(out);
        return nullptr;
    }
    if (wide) {
        // Widens one vertex at a time: vertex 2 is read from bytes 24-35 and written to floats
        // 8-11.
        for (uint32_t v = 0; v < n; ++v) {
            std::memcpy(to + 4 * v, from + size_t(v) * 12, 12);
            to[4 * v + 3] = 0.0f;
        }
    } else {
        std::memcpy(to, from, size_t(n) * 12);
    }
    // Shapes add up on top of the base positions. One without a positive weight or with too few
    // items is skipped, and if none applies, the copy simply holds the base positions and is
    // cached all the same.
    for (const RyBlendShape* r = mesh->blendShapes; r; r = r->next) {
        float w = 0.0f;
        if (!Takes(r, weights, &w))
            continue;
        if (wide) {
            if (r->wideItems.data && r->wideItems.count >= n)
                AddWide(n, to, r->wideItems.data, w);
        } else if (r->flagB == 0) {
            if (r->items.count >= n)
                RyBlendShapeAddDense3(n, to, r, w);
        } else {
            AddSparse(n, to, r, w);
        }
    }
    RyVertexBufferUnlock(S);
    RyVertexBufferUnlock(out);

    RyBlendShapeCacheEntry* slot = nullptr;
    for (RyBlendShapeCacheEntry& e : cache.entries)
        if (!e.source) {
            slot = &e;
            break;
        }
    // With no free entry, the lowest stamp is replaced, which is the least recently used. After 16
    // misses with stamps 0-15, a hit on entry 0 restamps it 16, so the next miss replaces entry 1.
    // The displaced copy is not freed, as draws may still use it.
    if (!slot) {
        slot = &cache.entries[0];
        for (RyBlendShapeCacheEntry& e : cache.entries)
            if (e.stamp < slot->stamp)
                slot = &e;
    }
    slot->source = mesh;
    slot->result = copy;
    slot->hash = h;
    slot->stamp = cache.counter++;
    if (weights && weights->count)
        slot->weights.assign(weights->Weights(), weights->Weights() + weights->count);
    else
        slot->weights.clear();
    return copy;
}

RyRenderMesh* RyBlendShapeCopyBase(RyRenderMesh* mesh)
{
    if (!mesh)
        return nullptr;
    RyVertexBuffer* S = nullptr;
    RyRenderMesh* copy = StartCopy(mesh, &S);
    if (!copy)
        return nullptr;
    const uint32_t n = S->vertexCount;
    RyVertexBuffer* out = AttachPositions(copy, kBasePositionFlags, n, S->elements);
    if (!out)
        return nullptr;
    const uint8_t* from = LockSource(S, n);
    uint8_t* to = RyVertexBufferLock(out);
    if (from && to)
        std::memcpy(to, from, size_t(n) * 12);
    RyVertexBufferUnlock(S);
    RyVertexBufferUnlock(out);
    // A failed lock leaves the positions unwritten, so the copy is withheld from the caller; the
    // deletion list still disposes of it.
    return from && to ? copy : nullptr;
}
