#pragma once

// The thread-context registry built once at engine start-up: named context
// records (GPU statistics and the render stream) taken from a block pool, and
// a thread-local bit claimed from a 32-bit mask.

#include "ry2api/rycore/rymemorymanager.h"

#include <cstdint>

struct RyThreadContextRecord {
    RyThreadContextRecord* freeNext; // link while on the pool's free list
    const char* name;
    uint32_t zero[2];
    uint8_t zeroByte;
    RyThreadContextRecord* next;
    uint8_t threadFlag; // set for "Main" and "Render", which get two buffers
    uint8_t* buffers[2];
};

struct RyThreadContextRegistry {
    RyBlockPool pool;
    uint32_t tlsBit;
    RyThreadContextRecord* head;
    uint32_t count;
    uint8_t flag;
    int32_t minusOne;
    uint32_t zero[3];
    uint32_t limit;
};

constexpr uint32_t RY_THREAD_CONTEXT_BUFFER_BYTES = 2000;

// The mask of thread-local bits taken.
extern uint32_t g_tlsBits;

// Builds the registry in place.
void RyThreadInitTls(RyThreadContextRegistry* registry);
// Allocates, clears and builds the engine's registry; null when heap 0 cannot
// be had. The pointer is kept in RyThreadContexts.
RyThreadContextRegistry* RyThreadTlsCreate();
extern RyThreadContextRegistry* RyThreadContexts;
