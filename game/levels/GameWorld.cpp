#include "game/levels/GameWorld.h"

#include "game/app/PlayModes.h"

WorldInfo* gCurrentWorld = nullptr;
WorldInfo* gLoadingWorld = nullptr;
WorldInfo* gWorldBlock = nullptr;
LevelRecord* gLevels = nullptr;
int32_t gLevelCount = 0;
LevelRecord* gTitlesLevel = nullptr;
LevelRecord* gPendingLevel = nullptr;
int32_t gCurrentLevelIndex = -1;
int32_t gCurrentAreaIndex = -1;
int32_t gNextArea = -1;
int32_t gLastArea = -1;
int32_t gDoorDestination = -1;
uint8_t gRestartPending = 0;
uint8_t gCutscenePlaying = 0;
uint8_t gCutsceneActive = 0;
float gCutsceneLighting = 0.0f;
uint8_t gDropInBlocked = 0;
int32_t gDropInForbiddenArea = -1;

uint8_t gLevelChangePending = 0;

// The game's level-exit request counts as a change on its way: the play frame
// then leaves the level.
int32_t Level_IsNoChangePending() { return gLevelChangePending || gPlayState.exitRequest ? 0 : 1; }
