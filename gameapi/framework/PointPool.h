#pragma once

// Pooled point records: a value and a weight, handed out from their user's
// free list and allocated when the list is empty.

#include "gameapi/framework/CSList.h"

#include <atomic>
#include <cstdint>

struct alignas(16) PointRecord {
    PointRecord* next = nullptr;
    PointRecord* prev = nullptr;
    uint32_t words[2] = {};
    float value[4] = {};
    float weight = 0.0f;
};

struct PointPool {
    PointRecord* firstFree = nullptr;
};

// Records ever allocated (failed allocations count too).
extern std::atomic<uint32_t> gPointRecordsAllocated;

// A free record of the pool, or a new one; null when memory ran out.
PointRecord* PointPool_Get(PointPool* pool, const float* value, float weight);
// Hands a record back to the pool's free list.
void PointPool_Put(PointPool* pool, PointRecord* record);
// Frees the records of the free list.
void PointPool_Free(PointPool* pool);
