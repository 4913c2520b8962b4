#pragma once

// Start-up of the texture system: the handle table, the texture records on
// their free list, the decode-job pool, the texture lock and the
// "TextureDecode" thread with its queue, and the pool of hardware textures.

#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <cstdint>

// One decode job; the pool is a lock-free stack of them.
struct RyTexDecodeJob {
    RyTexDecodeJob* next;
    RyTexture* texture;
    uintptr_t words[6];
};

struct RyTexSystem {
    uint32_t capacity;
    RyTexture** handles;          // capacity slots
    RyTexture* records;           // capacity records, one block
    RyTexture* freeRecords;       // head of the free list
    RyTexDecodeJob* jobs;         // capacity jobs, one block
    RyTexHardware* hardware;      // capacity hardware textures, one block, on the render core's pool
    RyLockFreeHead jobPool;
    uint32_t decodeThread;        // engine thread id of "TextureDecode"
    int lock;                     // texture lock (engine critical-section id)
};
extern RyTexSystem ryTexSystem;

// The texture-decode queue: texture loading posts every loaded texture.
// Lives as long as the process: the decode thread waits on it to the end.
extern RyThreadQueue<128>& ryTextureDecodeQueue;

// Decode statistics, written by the decode thread only.
struct RyTexDecodeStats {
    int64_t jobStart;             // ticks
    std::atomic<int64_t> total;   // ticks spent
    std::atomic<float> seconds;
    std::atomic<uint32_t> taken;  // entries taken off the queue
};
extern RyTexDecodeStats ryTexDecodeStats;

// Builds the texture system for the given number of slots. The tables of an
// earlier call are freed; the decode thread is started once.
void RyTexInit(uint32_t capacity);
inline void RyTexSystemInit(uint32_t capacity) { RyTexInit(capacity); }

// The decode thread's loop; never returns.
void RyTextureDecodeThread(uintptr_t argument);

// Posts a loaded texture to the decode thread.
void RyTextureDecodePost(RyTexture* texture);
// Returns once the decode thread has taken every texture posted before the call.
void RyTextureDecodeFlush();

// The texture lock, guarding the handle table and the record free list.
void RyTexLock();
void RyTexUnlock();
