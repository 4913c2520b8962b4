#pragma once

// The game's answers to the game thing's update, render and event slots.

#include "gameapi/framework/FrameworkGlobals.h"

#include <cstdint>

void KuboGameThing_Render(KuboGameThing* thing, int32_t stage, float time);
int32_t KuboGameThing_HandleGameEvent(KuboGameThing* thing, uint32_t type, FrameworkEventData* event);
// Fills the game thing's hook table (once, when the framework object is built).
void KuboGameThingHooks_Install();

// The new-game start choice (-1 none), the engine's new-game byte and latch,
// and the game's exit state.
struct NewGameState {
    int32_t startChoice = -1;
    uint8_t engineNewGame = 0;
    uint8_t latch = 0;
    uint8_t newGameFlag = 0;
    int32_t exitState = 0;
};
extern NewGameState gNewGame;

// What the trailer and resume requests read.
struct LevelRecord;
struct TrailerState {
    LevelRecord* selectedLevel = nullptr;
    uint8_t movieLatch = 0;
    uint8_t firstLevelFlag = 0;
    uint8_t pauseLatch = 0;
    uint8_t resumeAllowed = 1; // the game data allows a resume request
};
extern TrailerState gTrailer;

// The level of that name in the level table (case-insensitive), or null.
struct LevelRecord;
