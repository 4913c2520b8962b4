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
// Plays the pending movie (-1 none) in the buffer the game gives movies and
// clears it.
void Game_PlayPendingMovie();

// The movie table: 36-byte names; row 0 is the attract movie, rows 1 and 2
// the trailers.
constexpr int32_t kMovieNameBytes = 36;
constexpr int32_t kMovieCount = 3;
extern const char kMovieTable[kMovieCount][kMovieNameBytes];
// The buffer movies play in when the game's second budget record keeps one
// aside (its word 3 non-zero).
extern uint8_t* gMovieBufferAddress;
extern uint32_t gMovieBufferSize;
// The buffer a movie plays in: the game arena while nothing is taken from it,
// else the current world's buffer, or the kept buffer. False when none
// applies (no world).
bool Game_ChooseMovieBuffer(uint8_t** address, uint32_t* size);

struct LevelFlowState {
    int32_t pendingMovie = -1;
    uint8_t movieFinished = 0;
    uint8_t demoFlag = 0;      // attract mode; 2 once the demo runs on
    uint8_t demoLatch = 0;
    uint8_t demoAreaFlags = 0; // the start area is a demo area
    uint8_t areaCheckpoint = 0;
    uint8_t levelStartFlag = 0;
    uint8_t levelReady = 0;
    uint8_t titlesMenuLatch = 0;
    uint8_t apiMenuByte = 0;
    int32_t secondLevelSlot = -1;
    int32_t lastLevel = -1;
    // The name of the level last left through its exit, the time it kept,
    // and the screen transition the next level change uses (0 none).
    char lastLevelName[64] = {};
    float lastTime = 0.0f;
    uint8_t transition = 0;
};
extern LevelFlowState gLevelFlow;
