#pragma once

// The decompressed animation cache: compressed animation blocks unpacked on
// demand into one fixed arena and kept while they are in use. Entries not
// used in this or the previous frame make room for new ones; survivors move
// down so the arena stays contiguous. Prepared animations keep no pointers
// into themselves, so moving them is a plain copy.

#include <cstdint>

constexpr int32_t kAnimCacheEntries = 200;
constexpr uint32_t kAnimCacheLevelSize = 0xC8000; // the game's arena per level

// Compression methods of a request.
enum : int32_t { ANIMCACHE_STORED = 0, ANIMCACHE_LZ2K = 1, ANIMCACHE_DEFLATE = 2 };

struct AnimCacheEntry {
    uint32_t lastUsed = 0;        // frame counter when last returned
    const void* key = nullptr;    // the compressed block
    uint8_t* data = nullptr;      // the prepared animation in the arena
    uint8_t* start = nullptr;     // where the entry's bytes begin
    uint32_t size = 0;            // bytes it occupies, alignment included
};

struct AnimCache {
    uint8_t compactAll = 1;
    uint32_t requestedSize = 0;
    uint32_t allocatedSize = 0;
    uint8_t* arena = nullptr;
    uint8_t* arenaEnd = nullptr;
    uint8_t* top = nullptr;
    AnimCacheEntry entries[kAnimCacheEntries];
    int32_t entryCount = 0;
    // Blocks unpacked since creation (each miss that reached the decoder).
    uint32_t decodeCount = 0;
};

// The process's cache (null until made).
extern AnimCache* gAnimCache;
AnimCache* AnimCache_Create(uint8_t compactAll);
void AnimCache_Destroy(AnimCache* cache);
// Frees the previous arena, empties the cache and allocates `size` bytes.
bool AnimCache_Setup(AnimCache* cache, uint32_t size);

// The prepared animation of a block, or null. The pointer stays valid until
// the next request that evicts or moves entries.
const uint8_t* AnimCache_Get(AnimCache* cache, int32_t method, const void* block, int32_t blockSize,
                             uint32_t decompressedSize);

// The frame counter the cache stamps entries with (the engine's by default).
void AnimCache_SetFrameSource(uint32_t (*frame)());
uint32_t AnimCache_Frame();
