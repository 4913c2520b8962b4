/*
 * Frees a slot in one pass over the others, lowering the start of each map stored after it while
 * measuring the byte span those maps cover, and then moves that span down as a single block.
 */
#include "gameapi/charsys/BoneMapPool.h"

#include <cstring>

BoneMapPool gBoneMapPool;

bool BoneMapPool_Release(BoneMapPool* pool, int32_t k)
{
    if (!pool || k < 0 || k >= BoneMapPool::kSlots || pool->slots[k].length == 0)
        return false;
    const int32_t start = pool->slots[k].start;
    const int32_t length = pool->slots[k].length;
    pool->slots[k].length = 0;
    int32_t lowest = BoneMapPool::kBytes, end = 0;
    bool moved = false;
    for (BoneMapSlot& s : pool->slots) {
        if (s.length == 0 || s.start <= start)
            continue;
        // The span is measured in offsets from before the shift. With lengths 10, 20 and 5 packed
        // from 0, freeing the second turns start 30 into 10 and moves bytes 30 to 34.
        const int32_t old = s.start;
        s.start = int16_t(old - length);
        moved = true;
        if (old < lowest)
            lowest = old;
        if (old + s.length > end)
            end = old + s.length;
    }
    // Slots hold offsets inside the buffer; anything else moves nothing.
    if (moved && end != lowest && start >= 0 && lowest <= end && end <= BoneMapPool::kBytes)
        std::memmove(pool->bytes + start, pool->bytes + lowest, size_t(end - lowest));
    pool->used = pool->used >= uint32_t(length) ? pool->used - uint32_t(length) : 0;
    return true;
}
