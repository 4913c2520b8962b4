#pragma once

// The parts of the save data block the game core reads.

#include <cstdint>

struct GameData {
    uint16_t storyPosition = 0;
    uint16_t storyCounter = 0;
    uint32_t progressA = 0;
    uint32_t progressB = 0;
    uint8_t volume = 100;
    uint8_t soundFlag = 1;
};
extern GameData gGameData;
// The game's maximum of the story counter.
extern uint16_t gGameStoryTotal;

// counter * 100 / total as a percentage; 0 when there is no total.
float Completion_Percent(uint32_t counter, uint32_t total);
