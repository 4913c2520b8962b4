#pragma once

// The level memory split: the memory left after the permanent data is
// divided between the loaded level and the level being prepared, again
// whenever the game mode changes.

#include <cstdint>

constexpr uint32_t kLevelRegionMinimum = 0x100000;

struct LevelMemoryRegion {
    uint8_t* start = nullptr;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
};

struct LevelMemoryState {
    LevelMemoryRegion regions[2];
    uint8_t* levelEnd = nullptr;  // the end of all level memory
    uint8_t* permanentEnd = nullptr;
    uint8_t* firstStart = nullptr;
    uint32_t reserve = 0;
    uint32_t gap = 0;             // left between the two regions by the set-up
    uint32_t requestedSize = 0;   // a pending request (0 none)
};
extern LevelMemoryState gLevelMemory;

// The engine's memory figures the set-up reads.
struct LevelMemoryFigures {
    uint8_t* cursor = nullptr;         // the allocation cursor after the permanent data
    uint8_t* end = nullptr;            // the end of all memory
    uint32_t levelAreaSize = 0;        // kept below the level regions
    uint32_t reserve = 0;
    uint8_t* secondBoundary = nullptr; // where the second region starts (null: after the first)
};
extern bool (*gLevelMemoryFigures)(LevelMemoryFigures* out);

void LevelMemory_Setup();
// The first region at max(size, 1 MiB) above the permanent data; whole: it
// takes the rest, else the rest is halved (to 32 bytes) between the two.
void LevelMemory_SplitForSize(uint32_t size, int32_t whole);
// Asks the next re-split for a first region of that size.
void LevelMemory_Request(uint32_t size);
// 0 when nothing was requested, force is 0 and the split would not change;
// otherwise splits in halves again and returns 1.
int32_t LevelMemory_Resplit(int32_t force);
