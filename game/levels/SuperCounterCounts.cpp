/*
 * Moves collected counts between the counter records in use and their saved form. The saved table
 * is the source: taking or storing a block ends with the global records holding its counts, while
 * clearing an area changes the records alone.
 */
#include "game/levels/SuperCounterCounts.h"

#include "game/levels/AreaTable.h"
#include "game/levels/SuperCounter.h"

#include <algorithm>
#include <cstring>

void SuperCounters_ClearArea(int32_t areaIndex)
{
    if (areaIndex < 0 || !gAreas || areaIndex >= gAreaCount)
        return;
    AreaRecord& area = gAreas[areaIndex];
    if (!area.superCounters)
        return;
    for (int32_t i = 0; i < area.superCounterCount; ++i)
        area.superCounters[i].collected = 0;
}

void SuperCounters_RestoreCounts(const SuperCounterSaved* saved, SuperCounterRecord* counters, int32_t count)
{
    if (!saved || !counters || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        counters[i].collected = saved[i].words[3];
}

namespace {

void RestoreGlobalCounts()
{
    // The smaller count bounds both tables, as the saved one has 48 places.
    SuperCounters_RestoreCounts(gSuperCounterSaved, gSuperCounters, std::min(gSuperCounterCount, kGlobalSuperCounters));
}

} // namespace

void SuperCounters_TakeSavedBlock(const uint8_t* block)
{
    // The block must hold all 48 records of 8 bytes, 384 bytes in total.
    if (block)
        std::memcpy(gSuperCounterSaved, block, sizeof gSuperCounterSaved);
    RestoreGlobalCounts();
}

void SuperCounters_StoreSavedBlock(uint8_t* block)
{
    RestoreGlobalCounts();
    if (block)
        std::memcpy(block, gSuperCounterSaved, sizeof gSuperCounterSaved);
}
