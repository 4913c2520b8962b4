#pragma once

// The engine's start-up arena: while its position is set, start-up objects
// (the post filters among them) are carved from it instead of the heap.

#include <cstdint>

struct RyStartupArenaRecord {
    uint8_t* position; // null: no start-up arena
    uint8_t* end;
};
extern RyStartupArenaRecord RyStartupArena;

inline bool RyStartupArenaActive() { return RyStartupArena.position != nullptr; }

// A zero-filled block of size bytes (rounded up to 4) at the position rounded
// up to the alignment (at least 4); the position moves past it. Null, with
// nothing changed, when no arena is active or the block would pass its end.
// Blocks are never given back one by one.
void* RyStartupArenaAlloc(uint32_t size, uint32_t alignment);
