#pragma once

// Release of a render-mesh part's storage arrays, removal of a mesh record
// from the engine's mesh list, and the fence on the engine's work queue.

#include <cstdint>

struct RyAllocator {
    uintptr_t firstWord; // 0: blocks of this allocator go back to the global heap
};

// Four words: allocator, data, element count, capacity.
struct RyEngineArray {
    RyAllocator* allocator;
    void* data;
    int32_t count;
    int32_t capacity;
};

struct RyMeshRecord;

// The engine's default allocator; it also holds the mesh list.
struct RyDefaultAllocator : RyAllocator {
    RyMeshRecord* tail;
    RyMeshRecord* head;
    int32_t count;
};
extern RyDefaultAllocator ryDefaultAllocator;

struct RyRenderMeshPart {
    void* m_vformat; // released before the part
    RyEngineArray a;
    RyEngineArray b;
    RyEngineArray c;
};

// A mesh record's sub-object (272 bytes); slot 0 releases it.
class RyMeshSubObject {
public:
    virtual void Release();
    uint8_t body[264];
};

struct RyMeshRecord {
    RyMeshRecord* previous;
    RyMeshRecord* next;
    RyEngineArray subObjects; // of RyMeshSubObject
};

// Empties an array, giving its block back to the global heap when its
// allocator is not the default one and that allocator's first word is 0.
void RyEngineArrayRelease(RyEngineArray* array);
// Releases arrays C, B and A of a part whose vertex format is already gone.
void RyRenderMeshPartFree(RyRenderMeshPart* part);
// Unlinks the record from the mesh list and releases its sub-objects.
void RyMeshListUnlink(RyMeshRecord* record);

// 0xDEADBEEF while a fence is outstanding, 0x0FFFFFFF otherwise.
extern uint32_t ryWorkQueueFenceWord;
// Returns once the work-queue worker has taken every message posted before it.
void RyWorkQueueFence();
