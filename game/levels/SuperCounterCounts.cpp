#include "game/levels/SuperCounterCounts.h"

#include "game/levels/AreaTable.h"
#include "game/levels/SuperCounter.h"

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
