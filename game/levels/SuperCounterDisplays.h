#pragma once

// The super counters as the scripts and the level start see them: the four
// counter displays (the first is the HUD's), the look-up of a counter by the
// name of one of its pickups, the count reset, and the level's placed
// counter regions that the stud scripts test points against.

#include <cstdint>

struct SuperCounterRecord;
struct WorldInfo;

constexpr int32_t kSuperCounterDisplays = 4;
constexpr int32_t kSuperCounterHudDisplay = 0;

struct SuperCounterDisplay {
    SuperCounterRecord* counter = nullptr; // the counter shown, null none
    uint8_t shown = 0;
};
extern SuperCounterDisplay gSuperCounterDisplays[kSuperCounterDisplays];

// Every display back to its start state (no counter, hidden).
void SuperCounters_InitDisplays();
// Hides every display; the counters they showed stay bound.
void SuperCounters_ResetDisplays();
// Shows the counter on the display; nothing for a null display or counter.
void CounterDisplay_Show(SuperCounterDisplay* display, SuperCounterRecord* counter);

// The counter, of the world's area and then the global ones, with a pickup of
// that name in the world's level; null when none.
SuperCounterRecord* SuperCounter_FindByName(const char* name, const WorldInfo* world);
// The count becomes 0 and each of its pickups still in the world (by name)
// loses its counted mark.
void SuperCounter_ResetCount(SuperCounterRecord* counter, WorldInfo* world);

// A counter region placed in the level for a character type.
constexpr int32_t kSuperCounterRegions = 48;
constexpr float kSuperCounterRegionRadius = 1.0f;
struct SuperCounterRegion {
    float position[3] = {};
    int32_t characterType = -1;
    int32_t level = -1;
    int32_t area = -1;
    int32_t set = 0; // 0 the level's own, episode + 1 for an episode's
    uint8_t inUse = 0;
};
extern SuperCounterRegion gSuperCounterRegions[kSuperCounterRegions];

// Places (or moves) the region of that character type, level and set; false
// when the table is full.
bool SuperCounter_PlaceInSet(int32_t characterType, const float* position, int32_t level, int32_t area, int32_t set);
// The level's own counter of the character type (set 0) in the world's level and area.
void SuperCounter_Place(int32_t characterType, const float* position, WorldInfo* level);
// 1 when the point lies within a used region of the area and set among the
// first max of the table.
int32_t SuperCounter_TestPoint(const float* point, int32_t area, int32_t set, const SuperCounterRegion* table,
                               int32_t max);
// The level start: the regions of other levels are dropped.
void SuperCounters_LevelReset(WorldInfo* world);
