#pragma once

// Which area door leads into a level: returning from a level puts the player
// in front of it.

#include <cstdint>

struct AreaDoor;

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
