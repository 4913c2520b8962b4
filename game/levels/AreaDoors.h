#pragma once

// Which area door leads into a level: returning from a level puts the player
// in front of it.

#include <cstdint>

struct AreaRecord;

// A door of an area's hub leading into a level.
constexpr int32_t kAreaDoors = 11;
struct AreaDoor {
    AreaRecord* area = nullptr;
    uint8_t index = 255; // its bit in the area's door bits; 255 none
    int16_t targetLevel = -1;
};
// The doors of each area of the area table, by its position in the table
// (all 11 are searched, whatever the count).
struct AreaDoorList {
    uint8_t doorCount = 0;
    AreaDoor doors[kAreaDoors];
};
constexpr int32_t kAreaDoorLists = 72; // the area table's capacity
extern AreaDoorList gAreaDoorLists[kAreaDoorLists];

// The save data's area entries keep each area's door bits here (i16).
constexpr uint32_t kAreaEntryDoorBits = 14;

// The first door (in area table order, areas with doors only) whose target
// is the level, or, seen from the current area, one leading to a level of
// the current area from another area of its episode. Null for a negative
// level or no areas; out is written only when a door is returned.
AreaDoor* Area_FindDoorToLevel(int32_t level, int32_t* outIndex);
// Bit n (the door's index byte) of its area's door bits; 0 for a null door,
// one without area or with index 255, or without save data.
int32_t Door_IsBitSet(void* unused, const AreaDoor* door);
// The world map's idle step: nothing.
void WorldMap_Idle();
