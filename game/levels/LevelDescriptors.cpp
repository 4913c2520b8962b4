/*
 * Matches null-terminated tables of rows to the loaded level and area records by name, ignoring
 * case, and copies the handlers of a row into the record it finds. The area pass also pushes hub
 * and bank flags down to the levels an area lists, so the level records must be in place before it
 * runs. During play the call functions look up the world's area or level and run the callback in
 * the requested slot.
 */
#include "game/levels/LevelDescriptors.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/rystring.h"

const LevelDescriptor kBuiltInLevelDescriptors[] = {
    {"no_level", nullptr, {}},
    {nullptr, nullptr, {}},
};

namespace {

template <typename Record>
void Bind(const LevelDescriptor* table, Record* records, int32_t count, bool skipBound)
{
    for (const LevelDescriptor* row = table; row && row->name; ++row) {
        if (!row->result || (skipBound && *row->result))
            continue;
        // The first record with the name wins. With no match, null is written through the result
        // pointer and the handlers are dropped.
        Record* found = nullptr;
        for (int32_t i = 0; records && i < count && !found; ++i)
            if (RyStrICmp(records[i].name, row->name) == 0)
                found = &records[i];
        *row->result = found;
        if (!found)
            continue;
        // A null handler leaves the record's existing callback in that slot.
        for (int32_t s = 0; s < 10; ++s)
            if (row->handlers[s])
                found->callbacks[s] = row->handlers[s];
    }
}

} // namespace

void LevelTable_BindDescriptors(const LevelDescriptor* table) { Bind(table, gLevels, gLevelCount, true); }

void AreaTable_BindDescriptors(const LevelDescriptor* table)
{
    Bind(table, gAreas, gAreaCount, false);
    // This pass covers areas that no row named, and runs even for a null table.
    for (int32_t a = 0; gAreas && a < gAreaCount; ++a) {
        const AreaRecord& area = gAreas[a];
        for (int32_t i = 0; i < area.levelCount; ++i) {
            LevelRecord* level = LevelTable_GetRecord(area.levels[i]);
            if (!level)
                continue;
            if (area.flags & kAreaHub)
                level->flags |= kLevelHub;
            if (area.flags & kAreaBank) {
                if (level->flags2 & kLevel2DontUseBank)
                    level->flags2 &= ~kLevel2UseBank;
                else
                    level->flags2 |= kLevel2UseBank;
            }
        }
    }
}

void Area_CallSlot(WorldInfo* world, int32_t slot)
{
    // A slot outside the range, such as 99, does nothing, as does a world without an area.
    if (world && slot >= 0 && slot < kAreaCallbackCount && world->area && world->area->callbacks[slot])
        world->area->callbacks[slot](world);
}

void Level_CallSlot(WorldInfo* world, int32_t slot)
{
    if (world && slot >= 0 && slot < kLevelCallbackCount && world->level && world->level->callbacks[slot])
        world->level->callbacks[slot](world);
}

void LevelDescriptors_Call(WorldInfo* world, int32_t slot)
{
    Area_CallSlot(world, slot);
    Level_CallSlot(world, slot);
}

void Area_CallHook4(WorldInfo* world) { Area_CallSlot(world, kSlotPlayUpdate); }
void Area_CallHook6(WorldInfo* world) { Area_CallSlot(world, kSlotEarlyUpdate); }
void Level_CallHook6(WorldInfo* world) { Level_CallSlot(world, kSlotEarlyUpdate); }

void Levels_InstallHandlers(const LevelDescriptor* table) { LevelTable_BindDescriptors(table); }
void Areas_InstallHandlers(const LevelDescriptor* table) { AreaTable_BindDescriptors(table); }
