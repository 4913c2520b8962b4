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
    uint8_t textMode = 0; // the HUD's and the screen overlay's text mode
};
extern GameData gGameData;
// The game's maximum of the story counter.
extern uint16_t gGameStoryTotal;

// counter * 100 / total as a percentage; 0 when there is no total.
float Completion_Percent(uint32_t counter, uint32_t total);

// The start-up's time words: the current frame time of the region and its inverse, the nominal frame
// time and the step.
struct GameDataTimes {
    float frameTime = 0.0166667f;
    float inverse = 60.0f;
    float nominal = 0.0166667f;
    float step = 0.1f;
};
extern GameDataTimes gGameDataTimes;
extern uint8_t gFrameworkColourTable[18];
extern uint8_t gHudColourBytes[11];

// The timing and save-data start-up: the time words for the region (1: the 50 Hz region), the save
// data block from the permanent cursor with its options, the timers, the extras and the colour
// tables. False when the block does not fit (the rest still runs).
bool GameData_Setup(int32_t regionWord, uint8_t** cursor, uint8_t* end);
