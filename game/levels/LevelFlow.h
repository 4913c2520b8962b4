#pragma once

// The mode steps from game start to the level's intro: game start (4),
// area preparation (7), level start (8), intro (9) and level loaded (10).

#include "gameapi/framework/FrameworkGlobals.h"

#include <cstdint>

void Game_StartGame(KuboGameThing* thing);
void Game_PrepareArea(KuboGameThing* thing);
void Game_LevelStart(KuboGameThing* thing);
void Game_LevelIntro(KuboGameThing* thing);
void Game_LevelLoaded(KuboGameThing* thing);
// Plays the pending movie (-1 none) and clears it.
void Game_PlayPendingMovie();

struct LevelFlowState {
    int32_t pendingMovie = -1;
    uint8_t movieFinished = 0;
    uint8_t demoFlag = 0;
    uint8_t levelStartFlag = 0;
    uint8_t levelReady = 0;
    uint8_t titlesMenuLatch = 0;
    uint8_t apiMenuByte = 0;
    int32_t secondLevelSlot = -1;
    int32_t lastLevel = -1;
};
extern LevelFlowState gLevelFlow;
