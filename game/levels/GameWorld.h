#pragma once

// The loaded level's world record and the level and area records as far as
// the game core reads them, with the level globals of the level layer.

#include "game/levels/AreaTable.h"
#include "game/levels/LevelTable.h"

#include <cstdint>

struct WorldInfo {
    LevelRecord* level = nullptr;
    AreaRecord* area = nullptr;
    // The world's private terrain and layer tables (null: the defaults) and
    // the level buffer they are taken from.
    struct TerrainEntry* terrain = nullptr;
    struct TerrainEntry* layers = nullptr;
    uint8_t* bufferCursor = nullptr;
    uint8_t* bufferEnd = nullptr;
    uint8_t loaded = 0;
    uint8_t postEffectStarted = 0;
    uint8_t joinedPlayer = 0;
    uint32_t progressWord = 0;
};

// The current world (null while no level is loaded, and during the
// permanent load).
extern WorldInfo* gCurrentWorld;
// The level table (null before it is read) and its count.
extern LevelRecord* gLevels;
extern int32_t gLevelCount;
// The titles level (null without level data).
extern LevelRecord* gTitlesLevel;
// The level the next load brings in (null: none).
extern LevelRecord* gPendingLevel;
extern int32_t gCurrentLevelIndex;
extern int32_t gCurrentAreaIndex;
extern int32_t gNextArea;
extern int32_t gLastArea;
extern int32_t gDoorDestination; // -1 none
// Set by the level layer while a restart of the level is pending.
extern uint8_t gRestartPending;
// The cutscene layer's state the frame reads.
extern uint8_t gCutscenePlaying;
extern uint8_t gCutsceneActive;
// The playing cutscene's own lighting value (0 or less: none).
extern float gCutsceneLighting;
// Drop-in: blocked while set; never in the forbidden area (-1: none).
extern uint8_t gDropInBlocked;
extern int32_t gDropInForbiddenArea;

// Set by the level layer while a level change is pending.
extern uint8_t gLevelChangePending;
// 1 when there is no pending level change.
int32_t Level_IsNoChangePending();
