/*
 * Works out where two level regions lie between the permanent data and the end of memory, and
 * keeps the result in gLevelMemory. LevelMemory_Setup has to succeed first, because it records the
 * two outer bounds that Split later measures from. After that, LevelMemory_SplitForSize and
 * LevelMemory_Resplit replace both regions together, while LevelMemory_Request only leaves a size
 * for the next re-split. Only pointers change here: no data is moved, and each stored split puts
 * the cursors back at the region starts.
 */
#include "game/levels/LevelMemory.h"

#include "game/front-end/LevelEnd.h"
#include "gameapi/framework/GameFramework.h"

#include <algorithm>

LevelMemoryState gLevelMemory;

namespace {

// The mask works only when a is a power of two: with a = 4, address 1001 becomes 1004.
uint8_t* AlignUp(uint8_t* p, uintptr_t a)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}
uint8_t* AlignDown(uint8_t* p, uintptr_t a)
{
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) & ~(a - 1));
}

bool FrameworkFigures(LevelMemoryFigures* out)
{
    if (!gGameFramework || !gGameFramework->frame.memoryCurrent || !gGameFramework->frame.memoryEnd)
        return false;
    out->cursor = gGameFramework->frame.memoryCurrent;
    out->end = gGameFramework->frame.memoryEnd;
    // The level area below the regions is the size the game object's memory layout gives.
    out->levelAreaSize = Game_GetFirstMemorySize();
    return true;
}

// The two regions the split gives, without storing them.
void Split(uint32_t size, bool whole, LevelMemoryRegion out[2])
{
    LevelMemoryState& m = gLevelMemory;
    out[0] = out[1] = LevelMemoryRegion{};
    if (!m.permanentEnd || !m.levelEnd)
        return;
    const uint64_t room = static_cast<uint64_t>(m.levelEnd - m.permanentEnd);
    // The minimum is applied before the room, so with less than 1 MiB left both regions come out
    // empty at levelEnd.
    const uint64_t offset = std::min<uint64_t>(std::max(size, kLevelRegionMinimum), room);
    uint8_t* first = m.permanentEnd + offset;
    if (whole) {
        out[0] = {first, first, m.levelEnd};
        out[1] = {m.levelEnd, m.levelEnd, m.levelEnd};
        return;
    }
    const uint64_t half = (static_cast<uint64_t>(m.levelEnd - first) / 2) & ~uint64_t(31);
    out[0] = {first, first, first + half};
    out[1] = {first + half, first + half, m.levelEnd};
}

bool Same(const LevelMemoryRegion a[2], const LevelMemoryRegion b[2])
{
    for (int32_t i = 0; i < 2; ++i)
        if (a[i].start != b[i].start || a[i].end != b[i].end)
            return false;
    return true;
}

} // namespace

bool (*gLevelMemoryFigures)(LevelMemoryFigures* out) = FrameworkFigures;

void LevelMemory_Setup()
{
    LevelMemoryFigures f;
    if (!gLevelMemoryFigures || !gLevelMemoryFigures(&f) || !f.cursor || f.end <= f.cursor)
        return;
    LevelMemoryState& m = gLevelMemory;
    m.permanentEnd = AlignUp(f.cursor, 4);
    m.levelEnd = AlignDown(f.end, 16);
    m.reserve = f.reserve;
    const uint64_t room = m.levelEnd > m.permanentEnd ? static_cast<uint64_t>(m.levelEnd - m.permanentEnd) : 0;
    uint8_t* first = AlignUp(m.permanentEnd + std::min<uint64_t>(uint64_t(f.levelAreaSize) + f.reserve, room), 16);
    // When cursor and end fall in the same 16-byte block, rounding can put permanentEnd above
    // levelEnd.
    if (first > m.levelEnd)
        first = m.levelEnd;
    m.firstStart = first;
    uint8_t* firstEnd = AlignDown(first + (m.levelEnd - first) / 2, 16);
    // A boundary below the first region's end would make the regions overlap, so it is ignored and
    // the second region follows directly.
    uint8_t* second = f.secondBoundary && f.secondBoundary >= firstEnd && f.secondBoundary <= m.levelEnd
                          ? AlignUp(f.secondBoundary, 16)
                          : firstEnd;
    if (second > m.levelEnd)
        second = m.levelEnd;
    m.regions[0] = {first, first, firstEnd};
    m.regions[1] = {second, second, m.levelEnd};
    m.gap = static_cast<uint32_t>(second - firstEnd);
}

void LevelMemory_SplitForSize(uint32_t size, int32_t whole)
{
    LevelMemoryRegion next[2];
    Split(size, whole == 1, next);
    if (!next[0].start)
        return;
    gLevelMemory.regions[0] = next[0];
    gLevelMemory.regions[1] = next[1];
}

// Zero becomes the minimum because a stored 0 means that no request is pending.
void LevelMemory_Request(uint32_t size) { gLevelMemory.requestedSize = size ? size : kLevelRegionMinimum; }

int32_t LevelMemory_Resplit(int32_t force)
{
    LevelMemoryState& m = gLevelMemory;
    LevelMemoryRegion next[2];
    Split(m.requestedSize, false, next);
    // A pending request bypasses the comparison, so the call returns 1 even if the regions come
    // out the same.
    if (!m.requestedSize && !force && Same(next, m.regions))
        return 0;
    m.requestedSize = 0;
    if (next[0].start) {
        m.regions[0] = next[0];
        m.regions[1] = next[1];
    }
    return 1;
}
