/*
 * Provides vertex and index storage of three kinds: system memory, a slice of a per-frame pool, or
 * a device buffer of its own. Creation picks the kind from the flags, and lock, unlock and release
 * then follow the same choice. Frame-pool data is written to a memory block during the frame;
 * RyFramePoolsUpload copies it to the pool's device buffer and empties the pool, so offsets last
 * for one frame only. RyFramePoolsInit sets up the blocks, whose capacities
 * RyFramePoolsCreateDevice uses for the device buffers. Calls that create, release or lock a
 * single buffer hold the render lock.
 */
#include "ry2api/rymesh/ryrendermesh.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"

#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstdlib>
#include <cstring>

// Both pools have the same type: the vertex pool fills deviceVertices, the index pool
// deviceIndices.
RyDynamicVertexBuffer ryDynamicVertexBuffer;
RyDynamicVertexBuffer ryDynamicIndexBuffer;
uint8_t ryFramePoolsDynamic = 0;
RyVertexBufferData* ryDynamicBufferRegistry[RY_DYNAMIC_BUFFER_SLOTS] = {};

namespace {

constexpr const char* kSource = "ry2api/rymesh/PC/ryvertexbuffer_ps";
// Dynamic usage 0x200 together with write-only usage 0x8.
constexpr DWORD kUsageDynamicWriteOnly = 0x208;
constexpr DWORD kUsageSoftware = 0x10;
constexpr DWORD kLockDiscard = 0x2000;
constexpr DWORD kPoolDefault = 0;
constexpr DWORD kPoolManaged = 1;
constexpr D3DFORMAT kIndex16 = static_cast<D3DFORMAT>(101);
constexpr D3DFORMAT kIndex32 = static_cast<D3DFORMAT>(102);

// At shader model level 0 the vertices are processed in software, and the buffers must be created
// with the matching usage.
DWORD SoftwareUsage() { return RyShaderModelLevel == 0 ? kUsageSoftware : 0; }

// Takes the first empty slot. The registry keeps the record's address, so a registered record must
// not move or die before RegistryRemove.
void RegistryAdd(RyVertexBufferData* record)
{
    for (RyVertexBufferData*& slot : ryDynamicBufferRegistry)
        if (!slot) {
            slot = record;
            return;
        }
}

void RegistryRemove(RyVertexBufferData* record)
{
    for (RyVertexBufferData*& slot : ryDynamicBufferRegistry)
        if (slot == record)
            slot = nullptr;
}

// The new block is allocated before the old one is freed, so a failed allocation leaves the pool
// as it was.
bool MakeBlock(RyDynamicVertexBuffer& pool, uint32_t capacity)
{
    auto* block = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!block)
        return false;
    std::free(pool.base);
    pool.base = block;
    pool.capacity = capacity;
    pool.used = 0;
    pool.reallocated = 0;
    return true;
}

template <typename T>
void ReleaseDevice(T*& buffer)
{
    if (!buffer)
        return;
    buffer->Release();
    buffer = nullptr;
}

} // namespace

void RyDeviceMemoryAdd(uint32_t bytes) { ryTexMemoryBytes += bytes; }

// Returns the offset of n reserved bytes, or 0xFFFFFFFF with the pool unchanged. Growth moves the
// block, so pointers into it taken earlier become invalid while offsets stay good. That is why
// buffers store offsets.
uint32_t RyFramePoolReserve(RyDynamicVertexBuffer* pool, uint32_t n)
{
    // The sum is made in 64 bits: used 0xFFFFFFF0 plus 0x20 gives 0x100000010 instead of wrapping
    // to 0x10 and seeming to fit.
    const uint64_t end = uint64_t(pool->used) + n;
    if (end > pool->capacity) {
        const uint64_t capacity =
            n <= RY_FRAME_POOL_GROWTH ? uint64_t(pool->capacity) + RY_FRAME_POOL_GROWTH
                                      : uint64_t(pool->capacity) + n + RY_FRAME_POOL_GROWTH;
        // The second test matters when rounding in RyVertexBufferInitData has moved used past the
        // old capacity, so that even the grown block might be too small.
        if (capacity > 0xFFFFFFFFull || end > capacity)
            return 0xFFFFFFFFu;
        auto* block = static_cast<uint8_t*>(std::malloc(size_t(capacity)));
        if (!block)
            return 0xFFFFFFFFu;
        // The whole old block is copied, not just the used part, so bytes written without a
        // reservation survive too.
        if (pool->base)
            std::memcpy(block, pool->base, pool->capacity);
        std::free(pool->base);
        pool->base = block;
        pool->capacity = uint32_t(capacity);
        // Tells the next upload that the device buffer is now smaller than the block.
        pool->reallocated = 1;
    }
    const uint32_t offset = pool->used;
    pool->used = uint32_t(end);
    return offset;
}

void RyFramePoolsInit()
{
    MakeBlock(ryDynamicVertexBuffer, RY_FRAME_POOL_BYTES);
    MakeBlock(ryDynamicIndexBuffer, RY_FRAME_POOL_BYTES);
}

void RyFramePoolsCreateDevice()
{
    if (!ryDevice)
        return;
    RyRenderLock();
    // The upload reads this mark to lock with discard, which Direct3D 9 allows only on buffers
    // created with dynamic usage.
    ryFramePoolsDynamic = 1;
    const DWORD usage = kUsageDynamicWriteOnly | SoftwareUsage();
    ryLastResult = ryDevice->CreateVertexBuffer(ryDynamicVertexBuffer.capacity, usage, 0, kPoolDefault,
                                                &ryDynamicVertexBuffer.deviceVertices, nullptr);
    RyDeviceMemoryAdd(ryDynamicVertexBuffer.capacity);
    ryLastResult = ryDevice->CreateIndexBuffer(ryDynamicIndexBuffer.capacity, usage, kIndex16, kPoolDefault,
                                               &ryDynamicIndexBuffer.deviceIndices, nullptr);
    RyDeviceMemoryAdd(ryDynamicIndexBuffer.capacity);
    // Indexed draws of frame-pool index data go through the render core's shared index buffer.
    rySharedIndexBuffer = ryDynamicIndexBuffer.deviceIndices;
    RyRenderUnlock();
}

void RyFramePoolsReleaseDevice()
{
    RyRenderLock();
    // Must come before the release, which nulls deviceIndices: afterwards the comparison would
    // fail and the shared pointer would dangle.
    if (rySharedIndexBuffer == ryDynamicIndexBuffer.deviceIndices)
        rySharedIndexBuffer = nullptr;
    ReleaseDevice(ryDynamicVertexBuffer.deviceVertices);
    ReleaseDevice(ryDynamicIndexBuffer.deviceIndices);
    RyRenderUnlock();
}

void RyFramePoolsUpload()
{
    RyDynamicVertexBuffer& v = ryDynamicVertexBuffer;
    RyDynamicVertexBuffer& i = ryDynamicIndexBuffer;
    // One grown pool is enough to rebuild both device buffers, because release and creation handle
    // them as a pair.
    if (v.reallocated || i.reallocated) {
        RyFramePoolsReleaseDevice();
        RyFramePoolsCreateDevice();
        v.reallocated = 0;
        i.reallocated = 0;
    }
    const DWORD flags = ryFramePoolsDynamic ? kLockDiscard : 0;
    void* to = nullptr;
    // The test of used also avoids a lock of size 0, which in Direct3D 9 means the whole buffer.
    if (v.used && v.deviceVertices && v.deviceVertices->Lock(0, v.used, &to, flags) >= 0 && to) {
        std::memcpy(to, v.base, v.used);
        ryLastResult = v.deviceVertices->Unlock();
    }
    to = nullptr;
    if (i.used && i.deviceIndices && i.deviceIndices->Lock(0, i.used, &to, flags) >= 0 && to) {
        std::memcpy(to, i.base, i.used);
        ryLastResult = i.deviceIndices->Unlock();
    }
    // Both pools restart at offset 0 even if nothing could be copied; offsets handed out before
    // this point no longer belong to their buffers.
    v.used = 0;
    i.used = 0;
}

// Expects a cleared record, since the kind marks are only ever set here. The system flag wins over
// the frame-pool flag, and with neither the block gets its own device buffer. A size beyond 32
// bits becomes 0: 0x10000000 vertices of 32 bytes need 0x200000000 bytes, so no storage is made.
void RyVertexBufferInitData(RyVertexBufferData* block, uint32_t count, uint32_t stride, uint32_t flags)
{
    block->dynamic = (flags & RYVB_DYNAMIC) ? 1 : 0;
    block->stride = uint16_t(stride);
    const uint64_t size = uint64_t(count) * stride;
    block->byteSize = size > 0xFFFFFFFFull ? 0 : uint32_t(size);
    block->system = nullptr;
    if (flags & RYVB_SYSTEM) {
        block->systemCopy = 1;
        RyMemInit();
        if (block->byteSize)
            block->system = static_cast<uint8_t*>(RyMemAlloc(0, block->byteSize, 4, ""));
    } else if (flags & RYVB_FRAME_POOL) {
        block->inShared = 1;
        RyDynamicVertexBuffer& pool = ryDynamicVertexBuffer;
        // Rounds the start up to a multiple of 4: used 10 becomes 12, and 12 stays 12.
        pool.used = (pool.used + 3) & ~3u;
        block->offset = pool.used;
        block->device = nullptr;
        // Without a reservation the block only notes where the pool stands, and the next
        // reservation may start at the same offset.
        if (!(flags & RYVB_NO_RESERVE)) {
            const uint32_t at = RyFramePoolReserve(&pool, block->byteSize);
            if (at == 0xFFFFFFFFu)
                block->byteSize = 0; // the pool could not grow: nothing is reserved
        }
    } else {
        block->keepContents = block->dynamic ? 0 : 1;
        block->device = nullptr;
        if (ryDevice && block->byteSize) {
            const DWORD usage = (block->dynamic ? kUsageDynamicWriteOnly : 0) | SoftwareUsage();
            RyRenderLock();
            // Direct3D 9 does not accept dynamic usage in the managed pool, so dynamic buffers go
            // to the default pool.
            ryLastResult = ryDevice->CreateVertexBuffer(block->byteSize, usage, 0,
                                                        block->dynamic ? kPoolDefault : kPoolManaged,
                                                        &block->device, nullptr);
            RyRenderUnlock();
            if (ryLastResult < 0)
                block->device = nullptr;
            RyDeviceMemoryAdd(block->byteSize);
        }
    }
    if (block->dynamic)
        RegistryAdd(block);
}

// Overwrites the whole structure, so storage held from an earlier creation must be released first.
// A description without bits fails before any storage is made, and RyVertexBufferLock then returns
// null for that buffer.
bool RyVertexBufferCreate(RyVertexBuffer* vb, uint32_t flags, uint32_t count, const uint16_t* desc)
{
    *vb = RyVertexBuffer{};
    vb->flags = flags;
    vb->vertexCount = count;
    std::memcpy(vb->elements, desc, sizeof vb->elements);
    vb->m_bits = RyVertexDescBits(desc);
    vb->stride = RyVertexDescStride(desc);
    if (vb->m_bits == 0)
        return false;
    RyVertexBufferInitData(&vb->block, count, vb->stride, flags);
    return true;
}

uint8_t* RyVertexBufferLock(RyVertexBuffer* vb)
{
    if (vb->m_bits == 0)
        return nullptr;
    RyVertexBufferData& d = vb->block;
    if (d.systemCopy) {
        vb->data = d.system;
    } else if (d.inShared) {
        vb->data = ryDynamicVertexBuffer.base ? ryDynamicVertexBuffer.base + d.offset : nullptr;
    } else if (d.device && d.device != RY_VB_RELEASED) {
        void* at = nullptr;
        RyRenderLock();
        // Discard drops the old contents, so a dynamic buffer must be written afresh after each
        // lock; other buffers keep theirs.
        ryLastResult = d.device->Lock(0, d.byteSize, &at, d.dynamic ? kLockDiscard : 0);
        RyRenderUnlock();
        vb->data = ryLastResult >= 0 ? static_cast<uint8_t*>(at) : nullptr;
    } else {
        vb->data = nullptr;
    }
    return vb->data;
}

void RyVertexBufferUnlock(RyVertexBuffer* vb)
{
    RyVertexBufferData& d = vb->block;
    // Only a device buffer whose lock succeeded needs a device unlock; the other kinds just drop
    // the pointer.
    if (vb->data && !d.systemCopy && !d.inShared && d.device && d.device != RY_VB_RELEASED) {
        RyRenderLock();
        ryLastResult = d.device->Unlock();
        RyRenderUnlock();
    }
    vb->data = nullptr;
}

// A pool slice is not freed, as the pool owns its memory. The device pointer becomes
// RY_VB_RELEASED rather than null, so a second release skips it and RyVertexBufferDeviceSource can
// assert on use after release.
void RyVertexBufferReleaseStorage(RyVertexBuffer* vb)
{
    RyVertexBufferData& d = vb->block;
    if (d.dynamic)
        RegistryRemove(&d);
    if (d.systemCopy) {
        RyMemFree(0, d.system);
        d.system = nullptr;
    } else if (!d.inShared) {
        if (d.device && d.device != RY_VB_RELEASED) {
            RyRenderLock();
            d.device->Release();
            RyRenderUnlock();
        }
        d.device = RY_VB_RELEASED;
    }
    vb->vertexCount = 0;
}

// System-memory buffers give null and leave offset unwritten. A buffer with its own device storage
// also leaves offset alone, so the caller must set it beforehand.
Tevra::IDirect3DVertexBuffer9* RyVertexBufferDeviceSource(const RyVertexBuffer* vb, uint32_t* offset)
{
    const RyVertexBufferData& d = vb->block;
    if (d.systemCopy)
        return nullptr;
    if (d.inShared) {
        *offset = d.offset;
        return ryDynamicVertexBuffer.deviceVertices;
    }
    RY_ASSERT_AT(kSource, d.device != RY_VB_RELEASED);
    return d.device;
}

// Accepts indices of 2 or 4 bytes only. Success does not promise storage: with no device, a size
// of 0 or a failed device creation the result is still true, and RyIndexBufferLock returns null.
bool RyIndexBufferCreate(RyIndexBuffer* ib, uint32_t count, uint32_t indexSize, uint32_t flags)
{
    const uint64_t size = uint64_t(count) * indexSize;
    if ((indexSize != 2 && indexSize != 4) || size > 0xFFFFFFFFull)
        return false;
    ib->flags = flags;
    ib->count = count;
    ib->indexSize = indexSize;
    ib->size = uint32_t(size);
    ib->poolOffset = 0;
    ib->device = nullptr;
    if (flags & RYVB_FRAME_POOL) {
        const uint32_t at = RyFramePoolReserve(&ryDynamicIndexBuffer, ib->size);
        if (at == 0xFFFFFFFFu)
            return false;
        ib->poolOffset = at;
        return true;
    }
    if (!ryDevice || ib->size == 0)
        return true;
    RyRenderLock();
    ryLastResult = ryDevice->CreateIndexBuffer(ib->size, SoftwareUsage(), indexSize == 2 ? kIndex16 : kIndex32,
                                               kPoolManaged, &ib->device, nullptr);
    RyRenderUnlock();
    if (ryLastResult < 0)
        ib->device = nullptr;
    RyDeviceMemoryAdd(ib->size);
    return true;
}

uint8_t* RyIndexBufferLock(RyIndexBuffer* ib)
{
    ib->lockPtr = nullptr;
    // The address is worked out from the offset at each lock, because the pool's block may have
    // moved since creation.
    if (ib->flags & RYVB_FRAME_POOL) {
        if (ryDynamicIndexBuffer.base)
            ib->lockPtr = ryDynamicIndexBuffer.base + ib->poolOffset;
    } else if (ib->device) {
        void* at = nullptr;
        RyRenderLock();
        ryLastResult = ib->device->Lock(0, ib->size, &at, 0);
        RyRenderUnlock();
        if (ryLastResult >= 0)
            ib->lockPtr = static_cast<uint8_t*>(at);
    }
    return ib->lockPtr;
}

void RyIndexBufferUnlock(RyIndexBuffer* ib)
{
    if (ib->lockPtr && !(ib->flags & RYVB_FRAME_POOL) && ib->device) {
        RyRenderLock();
        ryLastResult = ib->device->Unlock();
        RyRenderUnlock();
    }
    ib->lockPtr = nullptr;
}

// Pool indices have no device buffer of their own, so for them only the count is cleared. Nulling
// the pointer makes a repeated call harmless.
void RyIndexBufferReleaseStorage(RyIndexBuffer* ib)
{
    if (ib->device) {
        RyRenderLock();
        ib->device->Release();
        RyRenderUnlock();
        ib->device = nullptr;
    }
    ib->count = 0;
}
