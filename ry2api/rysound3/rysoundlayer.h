#pragma once

// The sound layer's hooks from the game: the sample-memory allocator and
// release pair with the heap they draw from, the per-update callback the
// sound update runs once each time, and the environment state the game
// keeps for the layer (a global pointer names it).

#include <cstdint>

// The environment the current level chose for its sounds (null: none), and
// how many updates have refreshed it.
struct RySoundEnvironment {
    const void* levelEnvironment = nullptr;
    uint32_t updates = 0;
};
extern RySoundEnvironment* rySoundEnvironment;

struct RySoundLayerHooks {
    void* (*allocate)(void* block, uint32_t size) = nullptr; // resize; null block: new, size 0: free
    void (*release)(void* block) = nullptr;
    int32_t heap = -1; // the number of the heap the pair draws from, -1: the pair's own choice
    void (*update)() = nullptr;
};

// Replaces the hooks (all cleared with a default record).
void RySoundLayerInstall(const RySoundLayerHooks& hooks);
const RySoundLayerHooks& RySoundLayerGet();
// Sample memory through the installed pair, else the engine's global heap.
void* RySoundLayerAlloc(uint32_t size);
void RySoundLayerFree(void* block);
// Runs the per-update callback, when there is one.
void RySoundLayerUpdate();
