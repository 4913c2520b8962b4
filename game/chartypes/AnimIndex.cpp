/*
 * Turns the lines of an animation index file into pairs of number and action, written straight
 * into the caller's arena, and finds an action by its number. Both readers clear the shared table
 * pointer and count first, and a read sets them only once an entry was kept, so a failed load
 * leaves no old table behind. Nothing is copied out of the arena, so its memory must stay in place
 * as long as lookups are made.
 */
#include "game/chartypes/AnimIndex.h"

#include "game/chartypes/CharDefAnims.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>

AnimIndexEntry* gAnimIndexes = nullptr;
int32_t gAnimIndexCount = 0;

int32_t AnimIndex_Read(RyParser* p, uint8_t** cursor, uint8_t* end)
{
    gAnimIndexes = nullptr;
    gAnimIndexCount = 0;
    if (!p || !cursor || !*cursor || !end)
        return 0;
    uint8_t* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 3u) & ~uintptr_t{3});
    if (start > end)
        return 0;
    *cursor = start;
    // Only whole entries fit: 10 bytes hold two of 4 bytes each.
    const int32_t room = static_cast<int32_t>((end - start) / static_cast<ptrdiff_t>(sizeof(AnimIndexEntry)));
    auto* table = reinterpret_cast<AnimIndexEntry*>(start);
    int32_t count = 0;
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p) || RyStrICmp(p->wordPtr, "index") != 0)
            continue;
        const int32_t n = RyParGetInt(p);
        // The number is stored in 16 unsigned bits, so anything outside 1 to 65535 is dropped
        // before the cast could wrap it.
        if (n <= 0 || n > 0xFFFF || !RyParNextWord(p))
            continue;
        const int32_t action = CharAnim_FindActionByName(p->wordPtr);
        if (action < 0 || action >= 0xFFFF)
            continue; // an unknown name takes no entry
        if (count == room) {
            std::fprintf(stderr, "animindexes: the table is full at %d entries; the rest is dropped\n", int(count));
            break;
        }
        table[count++] = AnimIndexEntry{int16_t(action), uint16_t(n)};
    }
    if (count == 0)
        return 0;
    gAnimIndexes = table;
    gAnimIndexCount = count;
    *cursor = start + size_t(count) * sizeof(AnimIndexEntry);
    return count;
}

int32_t AnimIndex_Load(const char* path, uint8_t** cursor, uint8_t* end)
{
    gAnimIndexes = nullptr;
    gAnimIndexCount = 0;
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p)
        return 0;
    const int32_t n = AnimIndex_Read(p, cursor, end);
    RyParCloseFile(p);
    return n;
}

int32_t AnimIndex_ToAction(int32_t n)
{
    if (!gAnimIndexes || gAnimIndexCount < 1)
        return -1;
    // The scan runs in file order, so the first of two equal numbers answers.
    for (int32_t i = 0; i < gAnimIndexCount; ++i)
        if (gAnimIndexes[i].index == n)
            return gAnimIndexes[i].action;
    return -1;
}
