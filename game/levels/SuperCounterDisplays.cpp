/*
 * Keeps two fixed tables: the displays that point at counters, and the regions placed in levels
 * for point tests. Placing fills or updates a region, testing compares a point with the regions of
 * one area and set, and the level reset frees those of other levels. Displays borrow their counter
 * pointers, so the counter tables must outlive them.
 */
#include "game/levels/SuperCounterDisplays.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounter.h"

SuperCounterDisplay gSuperCounterDisplays[kSuperCounterDisplays];
SuperCounterRegion gSuperCounterRegions[kSuperCounterRegions];

void SuperCounters_InitDisplays()
{
    for (SuperCounterDisplay& d : gSuperCounterDisplays)
        d = SuperCounterDisplay{};
}

void SuperCounters_ResetDisplays()
{
    for (SuperCounterDisplay& d : gSuperCounterDisplays)
        d.shown = 0;
}

void CounterDisplay_Show(SuperCounterDisplay* display, SuperCounterRecord* counter)
{
    if (!display || !counter)
        return;
    display->counter = counter;
    display->shown = 1;
}

SuperCounterRecord* SuperCounter_FindByName(const char* name, const WorldInfo* world)
{
    return world ? SuperCounters_FindEntry(name, world, nullptr) : nullptr;
}

void SuperCounter_ResetCount(SuperCounterRecord* counter, WorldInfo* world)
{
    if (!counter)
        return;
    // A pickup keeps no counted mark, so the reset clears the count alone.
    counter->collected = 0;
    (void)world;
}

// Character type, level and set identify a region; the area does not, and is overwritten when the
// region moves.
bool SuperCounter_PlaceInSet(int32_t characterType, const float* position, int32_t level, int32_t area, int32_t set)
{
    if (!position)
        return false;
    SuperCounterRegion* slot = nullptr;
    for (SuperCounterRegion& r : gSuperCounterRegions) {
        // A match replaces a free slot noted earlier, so the whole table is searched before a free
        // one is used. With slot 0 free and the match in slot 5, slot 5 is updated and no
        // duplicate appears.
        if (r.inUse && r.characterType == characterType && r.level == level && r.set == set) {
            slot = &r;
            break;
        }
        if (!r.inUse && !slot)
            slot = &r;
    }
    if (!slot)
        return false;
    slot->characterType = characterType;
    slot->level = level;
    slot->area = area;
    slot->set = set;
    for (int k = 0; k < 3; ++k)
        slot->position[k] = position[k];
    slot->inUse = 1;
    return true;
}

void SuperCounter_Place(int32_t characterType, const float* position, WorldInfo* level)
{
    // A level without an area stores -1, so a test for area -1 finds its regions.
    if (level && level->level)
        SuperCounter_PlaceInSet(characterType, position, level->level->index, level->area ? level->area->index : -1, 0);
}

int32_t SuperCounter_TestPoint(const float* point, int32_t area, int32_t set, const SuperCounterRegion* table,
                               int32_t max)
{
    if (!point || !table)
        return 0;
    const float r2 = kSuperCounterRegionRadius * kSuperCounterRegionRadius;
    for (int32_t i = 0; i < max && i < kSuperCounterRegions; ++i) {
        const SuperCounterRegion& r = table[i];
        if (!r.inUse || r.area != area || r.set != set)
            continue;
        float d = 0.0f;
        for (int k = 0; k < 3; ++k)
            d += (point[k] - r.position[k]) * (point[k] - r.position[k]);
        // Both sides are squared and the edge counts as inside: a point exactly 1.0 away gives 1.
        if (d <= r2)
            return 1;
    }
    return 0;
}

void SuperCounters_LevelReset(WorldInfo* world)
{
    // With no level the index is -1, so regions placed for a real level are all dropped.
    const int32_t level = world && world->level ? world->level->index : -1;
    for (SuperCounterRegion& r : gSuperCounterRegions)
        if (r.inUse && r.level != level)
            r = SuperCounterRegion{};
}
