/*
 * Unpacks compressed animation blocks into one arena and hands back pointers into it, with the
 * block's address as the key. AnimCache_Get drives the work: it looks for an entry, reads the
 * unpacked size, makes room through Evict and then by dropping entries from the end, and decodes
 * straight to the top of the arena. Entries lie in the arena in table order, so lowering the top
 * to an entry's start frees that entry and those after it. AnimCache_Setup has to supply an arena
 * before a compressed block can be served.
 */
#include "gameapi/charsys/AnimCache.h"

#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/rycompress.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

AnimCache* gAnimCache = nullptr;

namespace {

uint32_t EngineFrame() { return RyFrameCounter.load(); }
uint32_t (*gFrameSource)() = EngineFrame;

constexpr uint32_t kPreparedHeader = 8; // size word, then "ANI" and a version byte

// Works in 64 bits, so 109 gives 112 and 0xFFFFFFFE gives 0x100000000, which then fails to fit.
uint64_t Align4(uint64_t n) { return (n + 3u) & ~uint64_t(3); }

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t Be32(const uint8_t* p)
{
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The unsigned difference stays right when the frame counter wraps. At frame 102 an entry stamped
// 101 is fresh and one stamped 100 is stale.
bool Stale(const AnimCacheEntry& e, uint32_t now) { return now - e.lastUsed > 1; }

// Accepts a decoded animation: tagged "ANI" in either byte order, its size
// word (big-endian when the tag reads in file order) inside the bytes.
bool Prepared(const uint8_t* bytes, uint32_t decoded)
{
    if (decoded < kPreparedHeader)
        return false;
    const uint8_t* tag = bytes + 4;
    uint32_t size;
    // Letters that read backwards from the fourth byte mean the tag word is byte-swapped, and the
    // size word is then read swapped as well. The version byte is not compared.
    if (std::memcmp(tag, "ANI", 3) == 0)
        size = Be32(bytes);
    else if (tag[3] == 'A' && tag[2] == 'N' && tag[1] == 'I')
        size = Le32(bytes);
    else
        return false;
    return size >= 4 && size <= decoded;
}

// Cuts the table at the first stale entry (or, without compactAll, at the
// lowest stale entry needed to free `needed` bytes from the end) and moves
// the fresh entries above the cut down over the holes.
void Evict(AnimCache* c, uint64_t needed, uint32_t now)
{
    // A cut equal to the entry count means nothing is stale, and the table stays as it is.
    int32_t cut = c->entryCount;
    if (c->compactAll) {
        for (int32_t i = 0; i < c->entryCount; ++i)
            if (Stale(c->entries[i], now)) {
                cut = i;
                break;
            }
    } else {
        uint64_t freed = 0;
        // With three stale entries of 108 bytes at the end and 108 needed, the cut falls on the
        // last one. Stale entries below the cut stay.
        for (int32_t i = c->entryCount - 1; i >= 0 && freed < needed; --i)
            if (Stale(c->entries[i], now)) {
                freed += c->entries[i].size;
                cut = i;
            }
    }
    if (cut >= c->entryCount)
        return;
    // entryCount becomes the write position of the loop below, so the old count is kept to bound
    // the reading.
    const int32_t last = c->entryCount;
    c->entryCount = cut;
    c->top = c->entries[cut].start;
    for (int32_t i = cut; i < last; ++i) {
        const AnimCacheEntry e = c->entries[i];
        if (Stale(e, now))
            continue;
        // Entries move only downwards, so an overlapping copy is safe with memmove.
        const uint32_t offset = uint32_t(e.data - e.start);
        std::memmove(c->top, e.start, e.size);
        AnimCacheEntry& moved = c->entries[c->entryCount++];
        moved = e;
        moved.start = c->top;
        moved.data = c->top + offset;
        c->top += e.size;
    }
}

bool Fits(const AnimCache* c, uint64_t size) { return uint64_t(c->arenaEnd - c->top) >= size; }

} // namespace

void AnimCache_SetFrameSource(uint32_t (*frame)()) { gFrameSource = frame ? frame : EngineFrame; }
uint32_t AnimCache_Frame() { return gFrameSource(); }

AnimCache* AnimCache_Create(uint8_t compactAll)
{
    AnimCache* cache = new (std::nothrow) AnimCache;
    if (cache)
        cache->compactAll = compactAll;
    return cache;
}

void AnimCache_Destroy(AnimCache* cache)
{
    if (!cache)
        return;
    std::free(cache->arena);
    delete cache;
}

// The fields are cleared before the allocation, so a failed one leaves an empty cache that refuses
// compressed blocks. Pointers handed out earlier die with the old arena. A size of 0 succeeds
// without an arena.
bool AnimCache_Setup(AnimCache* cache, uint32_t size)
{
    if (!cache)
        return false;
    std::free(cache->arena);
    cache->arena = cache->arenaEnd = cache->top = nullptr;
    cache->entryCount = 0;
    cache->requestedSize = size;
    cache->allocatedSize = 0;
    size = uint32_t(std::min<uint64_t>(Align4(size), 0xFFFFFFFCu));
    if (size == 0)
        return true;
    cache->arena = static_cast<uint8_t*>(std::aligned_alloc(16, (size + 15u) & ~15u));
    if (!cache->arena)
        return false;
    cache->allocatedSize = size;
    cache->arenaEnd = cache->arena + size;
    cache->top = cache->arena;
    return true;
}

const uint8_t* AnimCache_Get(AnimCache* cache, int32_t method, const void* block, int32_t blockSize,
                             uint32_t decompressedSize)
{
    if (!block || blockSize < 1)
        return nullptr;
    // A stored block needs no cache at all, so this comes before the null check on it.
    if (method == ANIMCACHE_STORED)
        return static_cast<const uint8_t*>(block);
    if (!cache || !cache->arena || (method != ANIMCACHE_LZ2K && method != ANIMCACHE_DEFLATE))
        return nullptr;
    const uint32_t now = AnimCache_Frame();
    // The address alone decides a hit; method and sizes are not compared. The block's memory must
    // not be reused for other data while its entry lives.
    for (int32_t i = 0; i < cache->entryCount; ++i)
        if (cache->entries[i].key == block) {
            cache->entries[i].lastUsed = now;
            return cache->entries[i].data;
        }

    const auto* source = static_cast<const uint8_t*>(block);
    const int kind = method == ANIMCACHE_LZ2K ? RY_COMPRESS_LZ2K : RY_COMPRESS_DEFLATE;
    // Only tagged blocks: their header is checked before anything is unpacked.
    const uint32_t stored = RyCompressedGetUnpackedSize(kind, source, uint32_t(blockSize));
    if (stored == 0)
        return nullptr;
    const uint32_t size = decompressedSize ? decompressedSize : stored;
    const uint64_t needed = Align4(size); // no wrap for sizes near 4 GiB
    if (!Fits(cache, needed) || cache->entryCount >= kAnimCacheEntries)
        Evict(cache, needed, now);
    // Fresh entries go here too, newest first, so a pointer returned earlier in the same frame can
    // lose its bytes.
    while ((!Fits(cache, needed) || cache->entryCount >= kAnimCacheEntries) && cache->entryCount > 0)
        cache->top = cache->entries[--cache->entryCount].start;
    if (!Fits(cache, needed))
        return nullptr;

    uint8_t* at = cache->top;
    int32_t decoded = 0;
    ++cache->decodeCount;
    if (!RyDecompress(kind, source, uint32_t(blockSize), at, uint32_t(needed), &decoded) || decoded <= 0 ||
        !Prepared(at, uint32_t(decoded)))
        return nullptr; // top never moved
    // The entry takes the decoded length, not the room reserved for it. Rounding it up keeps the
    // next entry on a 4-byte boundary.
    const uint32_t used = uint32_t(Align4(uint32_t(decoded)));
    cache->top = at + used;
    cache->entries[cache->entryCount++] = AnimCacheEntry{now, block, at, at, used};
    return at;
}
