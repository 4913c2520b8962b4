/*
 * Recycles point records through a linked free list. Get pops the head or allocates, and Put
 * pushes at the head, so the record returned last is handed out first. Records in use are not
 * tracked: Free deletes just those that were put back.
 */
#include "gameapi/framework/PointPool.h"

#include <cstring>
#include <new>

std::atomic<uint32_t> gPointRecordsAllocated{0};

PointRecord* PointPool_Get(PointPool* pool, const float* value, float weight)
{
    PointRecord* record = pool ? pool->firstFree : nullptr;
    if (record) {
        pool->firstFree = record->next;
        if (pool->firstFree)
            pool->firstFree->prev = nullptr;
    } else {
        record = new (std::nothrow) PointRecord;
        ++gPointRecordsAllocated;
        if (!record)
            return nullptr;
    }
    record->next = record->prev = nullptr;
    if (value)
        std::memcpy(record->value, value, sizeof record->value);
    record->weight = weight;
    return record;
}

void PointPool_Put(PointPool* pool, PointRecord* record)
{
    if (!pool || !record)
        return;
    record->prev = nullptr;
    record->next = pool->firstFree;
    if (pool->firstFree)
        pool->firstFree->prev = record;
    pool->firstFree = record;
}

void PointPool_Free(PointPool* pool)
{
    while (pool && pool->firstFree) {
        // The link is read before the delete, as the record holding it is gone afterwards.
        PointRecord* next = pool->firstFree->next;
        delete pool->firstFree;
        pool->firstFree = next;
    }
}
