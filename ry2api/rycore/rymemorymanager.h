#pragma once

// The engine's memory: binned heaps with boundary tags, memory contexts,
// arenas, block pools, fixed pools, the per-frame scratch area and the growable
// text buffer.
//
// Inside a heap region every word is 32 bits. Free-list links are 32-bit
// offsets: (slot + 1) << 27 | word offset, where slot 0-15 is a region of the
// heap and slot 16 the bin heads inside the heap record, so a heap laid over a
// caller's buffer carries no address in its blocks.

#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr uint32_t MAX_CONTEXT_STACK_DEPTH = 15;
constexpr int RY_MEM_REGION_SLOTS = 16;
constexpr int RY_MEM_SMALL_BINS = 256;
constexpr int RY_MEM_LARGE_BINS = 22;
// Size of the global heap's first region, and the slack added to every growth.
constexpr uint32_t RY_MEM_GLOBAL_REGION_BYTES = 16u * 1024 * 1024 + 1024;
// Largest block a heap can describe: the block size field counts words in 27 bits.
constexpr uint32_t RY_MEM_MAX_REQUEST = (1u << 29) - 4096;

struct RyMemRegion {
    uint8_t* start; // null while the slot is free
    uint8_t* end;
    uint8_t systemOwned;
};

struct RyMemHeapStats {
    uint32_t totalBytes;
    uint32_t freeBytes;
    uint32_t lowestFreeBytes;
    uint32_t freeBlockCount;
    uint32_t peakFreeBlockCount;
    uint32_t allocationCount;
    uint32_t reserved; // cleared at creation, never changed
};

struct RyMemContext {
    char name[32];
    RyMemHeapStats snapshot;
};

struct RyMemHeap {
    char name[32];
    RyMemRegion regions[RY_MEM_REGION_SLOTS];
    // Bin heads, three words each {header 0, m_next, prev}: small bins 0-255
    // (indexed by block size in words), then large bins 0-21.
    uint32_t binWords[(RY_MEM_SMALL_BINS + RY_MEM_LARGE_BINS) * 3];
    RyMemHeapStats stats;
    int32_t lockId;
    uint32_t m_currentContext;
    RyMemContext contexts[MAX_CONTEXT_STACK_DEPTH];
    // One bit per non-empty bin, so a fit search skips empty bins in one step.
    uint64_t smallBinBits[RY_MEM_SMALL_BINS / 64];
    uint32_t largeBinBits;
    // The region slot the last address lookup hit (most heaps have one region).
    uint32_t lastRegion;
};

// Entry 0 is the global heap; entries 1 and 2 fall back to it when empty.
extern RyMemHeap* RyMemHeapTable[3];

// The engine's quitting word (both names are used): while it is set, RyMemFree frees nothing.
extern std::atomic<int> RyQuitRequested;
inline std::atomic<int>& RyEngineQuitting = RyQuitRequested;
inline std::atomic<int>& RyQuitting = RyQuitRequested;

// Creates the global heap "Global" if needed; returns the payload size of its
// largest free block (0 when it has none).
uint32_t RyMemInit();
RyMemHeap* RyMemGlobalHeap();
// The heap a heap number names: the table entry, else the global heap; null when neither exists.
RyMemHeap* RyMemHeapForNumber(int heapNumber);

// Zero-filled allocation from a numbered heap. Alignment 0, 1 or 2 behaves as 4.
void* RyMemAlloc(int heapNumber, uint32_t size, uint32_t alignment, const char* tag);
void RyMemFree(int heapNumber, void* pointer);
void* RyMemAllocUnaligned(int heapNumber, uint32_t size, const char* tag);
char* RyStrDup(int heapNumber, const char* text, const char* tag);
char* RyStrDupUnaligned(int heapNumber, const char* text, const char* tag);

void* RyMemHeapAlloc(RyMemHeap* heap, uint32_t size, uint32_t alignment, uint8_t flag1, uint8_t flag2,
                     const char* tag);
void* RyMemHeapAllocNoClear(RyMemHeap* heap, uint32_t size, uint32_t alignment);
void* RyMemHeapAllocUnaligned(RyMemHeap* heap, uint32_t size, const char* tag);
void RyMemHeapFree(RyMemHeap* heap, void* pointer);

// A heap inside a caller's buffer: the heap record at *cursor (rounded up), the
// rest of `size` bytes counted from the record its one region. The cursor moves
// past the record only. Null when the cursor is null or the buffer is too small.
RyMemHeap* RyMemHeapCreate(uint8_t** cursor, uint8_t* bufferEnd, uint32_t size, const char* name);
void RyMemHeapInit(RyMemHeap* heap, const char* name);
// Deletes the heap's critical section before its creator drops the buffer; the
// heap must not be used after. A null heap does nothing.
void RyMemHeapRelease(RyMemHeap* heap);
// False when all 16 region slots are taken or the range cannot be a region.
bool RyMemHeapAddRegion(RyMemHeap* heap, uint8_t* start, uint8_t* end, uint8_t systemOwned);

// Typed allocation for C++ objects placed in engine memory.
template <typename T>
T* RyMemAllocFor(int heapNumber, const char* tag)
{
    return static_cast<T*>(RyMemAlloc(heapNumber, sizeof(T), alignof(T), tag));
}

// Result of a consistency walk over every region and bin of a heap.
struct RyMemHeapCheck {
    bool ok;
    const char* failure; // what failed first, or null
    uint32_t freeBytes;  // sum of the free blocks found in the regions
    uint32_t freeBlocks;
    uint32_t usedBlocks;
};
bool RyMemHeapValidate(RyMemHeap* heap, RyMemHeapCheck* result);
// Payload bytes of the largest free block, under the heap's lock.
uint32_t RyMemHeapLargestFree(RyMemHeap* heap);

// ---------------------------------------------------------------------------
// Memory contexts

void RyMemPushContext(const char* name);
void RyMemPopContext();
void RyMemHeapPushContext(RyMemHeap* heap, const char* name);
void RyMemHeapPopContext(RyMemHeap* heap);

// ---------------------------------------------------------------------------
// Arenas: linear over [*cursor, end) with a cursor, a heap arena without one.

struct RyMemArena {
    uint8_t** cursor;
    uint8_t* end;
};

// The global heap arena; it allocates from heap 2 (falling back to the global heap).
extern RyMemArena RyMemHeapArena;

void* RyMemArenaAlloc(RyMemArena* arena, uint32_t size, uint32_t alignment, const char* tag);

// ---------------------------------------------------------------------------
// Block pools: chunks carved linearly; callers recycle blocks through the
// per-size free lists (list k holds blocks of k * 8 bytes) with RyLockFreePush
// and RyLockFreePop.

constexpr uint32_t RY_BLOCK_POOL_CHUNK_BYTES = 16384;
// Alignment of a pool's blocks unless its owner sets another before the first
// allocation: 16, the largest natural alignment of the engine's pooled records.
constexpr uint32_t RY_BLOCK_POOL_DEFAULT_ALIGNMENT = 16;

struct RyBlockPoolChunk {
    uint32_t capacity;
    uint8_t* data;
    uint32_t used;
    RyBlockPoolChunk* next;
};

struct RyBlockPool {
    RyMemHeap* heap;
    uint32_t alignment;
    RyBlockPoolChunk* current;
    RyLockFreeHead freeLists[256];
    int32_t lockId;
    uint32_t blocksPerChunk;
};

// Stores the heap of the given number and the chunk size hint, clears the
// chunks and free lists, takes a critical section and returns its id.
int RyBlockPoolInit(RyBlockPool* pool, int heapNumber, uint32_t blocksPerChunk);
// Null when a new chunk cannot be had.
void* RyBlockPoolAlloc(RyBlockPool* pool, uint32_t size);
inline RyLockFreeHead* RyBlockPoolFreeList(RyBlockPool* pool, uint32_t size)
{
    return &pool->freeLists[(size / 8) & 255];
}

// ---------------------------------------------------------------------------
// Fixed pools of equal elements inside a caller's buffer.

struct RyFixedPool;

struct RyFixedPoolElement {
    RyFixedPool* pool;
    RyFixedPoolElement* next;
    RyFixedPoolElement* prev;
    uint32_t indexAndFlags; // bits 0-15 index, bit 16 in use
};

struct RyFixedPool {
    RyFixedPoolElement* freeHead;
    RyFixedPoolElement* freeTail;
    RyFixedPoolElement* usedHead;
    RyFixedPoolElement* usedTail;
    uint16_t count;
    uint16_t elementSize;
    uint16_t stride;
    uint16_t usedCount;
    uint32_t reserved[2];
};

constexpr uint32_t RY_FIXED_POOL_IN_USE = 1u << 16;

RyFixedPool* RyFixedPoolCreate(uint32_t count, uint32_t elementSize, uint8_t** cursor, uint8_t* bufferEnd,
                               uint32_t alignment);
void* RyFixedPoolTake(RyFixedPool* pool);
void RyFixedPoolGive(void* payload);
void* RyBlockGetEntry(RyFixedPool* pool, uint32_t index);
void* RyFixedPoolNextUsed(RyFixedPool* pool, void* payload);

// ---------------------------------------------------------------------------
// Per-frame scratch area: records {0, count, count words} taken from the top.

constexpr int32_t RY_SCRATCH_BYTES = 32768;
extern int32_t RyScratchRemaining;

void RyScratchSetBuffer(void* buffer);
void RyScratchReset();
// Null once the area is exhausted, until the next reset.
uint32_t* RyScratchAlloc(uint32_t count);

// ---------------------------------------------------------------------------
// The shader builder's growable text buffer (not kept zero-terminated).

struct StringBuffer {
    char* buffer;
    int32_t length;
    int32_t capacity;
    bool memoryOwner;

    void Append(const char* text);
    void Append(const char* text, size_t bytes);
    void AppendChar(char c) { Append(&c, 1); }
};
