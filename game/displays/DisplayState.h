#pragma once

// The interactive displays' shared state record, read by the level loader,
// the in-game panel, the cameras and the game thing; all zero at start.

#include <cstdint>

struct DisplayStateSlot {
    uint8_t flag = 0;
    uint8_t flag2 = 0;
    int32_t word = 0;
};
struct DisplayStateRecord {
    int32_t first = 0;
    int32_t words[9] = {};
    DisplayStateSlot slots[8];
    int32_t last = 0;
};
extern DisplayStateRecord gDisplayState;
