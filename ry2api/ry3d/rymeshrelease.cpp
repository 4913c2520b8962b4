/*
 * Gives back mesh storage and waits for the work queue to drain up to a marker. The mesh list
 * lives in ryDefaultAllocator, so unlinking a record changes that global's head, tail and count.
 */
#include "ry2api/ry3d/rymeshrelease.h"

#include "ry2api/ry3d/ryworkqueue.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymemorymanager.h"

RyDefaultAllocator ryDefaultAllocator;
uint32_t ryWorkQueueFenceWord = RY_WORK_COMMAND;

// The release loop steps through raw storage by this size.
static_assert(sizeof(RyMeshSubObject) == 272);

void RyMeshSubObject::Release() {}

void RyEngineArrayRelease(RyEngineArray* array)
{
    if (!array->data) return;
    RyAllocator* allocator = array->allocator;
    // Otherwise the block is only forgotten, not freed.
    if (allocator && allocator != &ryDefaultAllocator && allocator->firstWord == 0)
        RyMemHeapFree(RyMemGlobalHeap(), array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

void RyRenderMeshPartFree(RyRenderMeshPart* part)
{
    if (part->m_vformat) RyAssertFail("rymesh/ryrendermesh_gen", 84, "m_vformat == NULL");
    RyEngineArrayRelease(&part->c);
    RyEngineArrayRelease(&part->b);
    RyEngineArrayRelease(&part->a);
}

void RyMeshListUnlink(RyMeshRecord* record)
{
    // The record must be in the list: without neighbours it would overwrite both head and tail.
    if (record->previous)
        record->previous->next = record->next;
    else
        ryDefaultAllocator.head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        ryDefaultAllocator.tail = record->previous;
    record->previous = record->next = nullptr;
    --ryDefaultAllocator.count;

    if (record->subObjects.data) {
        auto* objects = static_cast<RyMeshSubObject*>(record->subObjects.data);
        // The objects live in the array's block, so they are released before it.
        for (int32_t i = 0; i < record->subObjects.count; ++i) objects[i].Release();
        RyEngineArrayRelease(&record->subObjects);
    }
}

void RyWorkQueueFence()
{
    ryWorkQueueFenceWord = 0xDEADBEEFu;
    uintptr_t local = 0;
    RyQueuePost(&ryWorkQueue, reinterpret_cast<uintptr_t>(&local), 0xDEADBEEFu);
    ryWorkQueue.completion.Wait(INFINITE);
    int32_t n = ryWorkQueue.completionCount.load();
    // Takes one completion off without going below zero; a failed exchange reloads n.
    while (n > 0 && !ryWorkQueue.completionCount.compare_exchange_weak(n, n - 1)) {
    }
    ryWorkQueueFenceWord = RY_WORK_COMMAND;
}
