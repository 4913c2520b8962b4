/*
 * Finds the area door that leads to a level and reads a door's bit from the save data. The search
 * walks the door lists in step with the area table, one list per area, while the bit lookup starts
 * from the door's own area and index.
 */
#include "game/levels/AreaDoors.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/progress/SaveData.h"

AreaDoorList gAreaDoorLists[kAreaDoorLists];

namespace {

bool ListsLevel(const AreaRecord& area, int32_t level)
{
    for (int32_t i = 0; i < area.levelCount && i < kAreaMaxLevels; ++i)
        if (area.levels[i] == level)
            return true;
    // The first slot counts even when levelCount is 0, where the loop compares nothing.
    return area.levels[0] == level;
}

} // namespace

AreaDoor* Area_FindDoorToLevel(int32_t level, int32_t* outIndex)
{
    if (level < 0 || !gAreas || gAreaCount <= 0)
        return nullptr;
    const AreaRecord* current =
        gCurrentAreaIndex >= 0 && gCurrentAreaIndex < gAreaCount ? &gAreas[gCurrentAreaIndex] : nullptr;
    for (int32_t a = 0; a < gAreaCount && a < kAreaDoorLists; ++a) {
        const AreaRecord& area = gAreas[a];
        AreaDoorList& list = gAreaDoorLists[a];
        if (list.doorCount == 0)
            continue;
        const bool sameEpisode = current && current != &area && current->episodeNumber == area.episodeNumber;
        for (int32_t i = 0; i < kAreaDoors; ++i) {
            AreaDoor& door = list.doors[i];
            // In another area of the current episode, a door to any level of the current area
            // matches too; the first match in list order wins.
            if (door.targetLevel == level || (sameEpisode && door.targetLevel >= 0 && ListsLevel(*current, door.targetLevel))) {
                if (outIndex)
                    *outIndex = i;
                return &door;
            }
        }
    }
    return nullptr;
}

int32_t Door_IsBitSet(void*, const AreaDoor* door)
{
    if (!door || !door->area || door->index == 255 || !gSaveData.areas || door->index >= 16)
        return 0;
    const uint32_t area = door->area->index;
    if (area >= SaveLayout::kAreaCapacity)
        return 0;
    const uint8_t* entry = gSaveData.areas + area * SaveLayout::kAreaEntryBytes + kAreaEntryDoorBits;
    // Sixteen door bits, low byte first: door 9 is bit 1 of the second byte.
    const auto bits = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
    return (bits >> door->index) & 1;
}

void WorldMap_Idle() {}
