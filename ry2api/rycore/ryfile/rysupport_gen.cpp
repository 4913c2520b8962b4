#include "ry2api/rycore/ryfile/rysupport_gen.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <new>

RyMemHolder RyMemStaticDefaultHolder;
HWND RyTargetWindow;

namespace {

// Frees are skipped while the engine quits or before the global heap exists.
bool MayFree()
{
    return !RyEngineQuitting.load() && RyMemHeapTable[0] != nullptr;
}

} // namespace

void RyBlockPoolDestroy(RyBlockPool* pool)
{
    if (!pool) return;
    if (pool->lockId > 0) RyCriticalSectionDestroy(pool->lockId);
    pool->lockId = 0;
    if (!pool->heap) return;
    RyBlockPoolChunk* chunk = pool->current;
    while (chunk) {
        RyBlockPoolChunk* next = chunk->next;
        if (MayFree()) {
            RyMemHeapFree(pool->heap, chunk->data);
            RyMemHeapFree(pool->heap, chunk);
        }
        chunk = next;
    }
    pool->current = nullptr;
    for (RyLockFreeHead& list : pool->freeLists) list = {nullptr, 0};
}

void RyBlockPoolFreeBlock(RyMemHeap* heap, void* block)
{
    RyMemHeapFree(heap, block);
}

void RyMemFreeUnlessStatic(const RyMemHolder* holder, void* block)
{
    if (!block || !holder || holder->borrowed || holder == &RyMemStaticDefaultHolder || !MayFree()) return;
    RyMemHeapFree(RyMemHeapTable[0], block);
}

void RyOwnedBufferFree(RyOwnedBuffer* record)
{
    if (!record || !record->owner || !record->buffer || !MayFree()) return;
    RyMemHeapFree(RyMemHeapTable[0], record->buffer);
    record->buffer = nullptr;
}

void RyFileRequestQueueTeardown(RyFileRequestQueue* queue)
{
    if (!queue) return;
    if (queue->listLock > 0) RyCriticalSectionDestroy(queue->listLock);
    if (queue->serviceLock > 0) RyCriticalSectionDestroy(queue->serviceLock);
    queue->listLock = queue->serviceLock = 0;
    queue->initialised = 0;
    RyRefPtrRelease(&queue->currentPak);
}

RyFileNotifier* RyFileNotifier::Init(void* object)
{
    return object ? new (object) RyFileNotifier() : nullptr;
}

void* RyFileNotifier::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, static_cast<uint32_t>(size), 16, "RyFileNotifier");
}

void RyFileNotifier::operator delete(void* object)
{
    RyMemFree(0, object);
}

void RySetTargetWindow(HWND window)
{
    RyTargetWindow = window;
}

void RyCameraScreenRay(const RYCAMERA* camera, float sx, float sy, float* nearPoint, float* farPoint)
{
    const float* m = camera->world;
    float n[3];
    float f[3];
    if (camera->orthoWidth > 0.0f) {
        float size = camera->orthoWidth;
        float x = (sx - 0.5f) * size;
        float y = -(sy - 0.5f) * size * camera->aspect;
        n[0] = f[0] = x;
        n[1] = f[1] = y;
        n[2] = camera->nearDist;
        f[2] = camera->nearDist + camera->farDist;
    } else {
        float half = camera->fov * 0.5f;
        float t = RySinRadians(half) / RyCosRadians(half);
        float x = (2.0f * sx - 1.0f) * t / camera->aspect;
        float y = (1.0f - 2.0f * sy) * t;
        n[0] = x * camera->nearDist;
        n[1] = y * camera->nearDist;
        n[2] = camera->nearDist;
        f[0] = x * camera->farDist;
        f[1] = y * camera->farDist;
        f[2] = camera->farDist;
    }
    for (int i = 0; i < 3; ++i) {
        nearPoint[i] = n[0] * m[i] + n[1] * m[4 + i] + n[2] * m[8 + i] + m[12 + i];
        farPoint[i] = f[0] * m[i] + f[1] * m[4 + i] + f[2] * m[8 + i] + m[12 + i];
    }
}
