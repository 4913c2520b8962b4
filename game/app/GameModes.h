#pragma once

// The game-mode machine the game thing's update runs: legal screen, front
// end, world map, loading screens, level start, intro, play, level change
// and fades.

#include "gameapi/framework/FrameworkGlobals.h"

#include <cstdint>

enum GameMode : int32_t {
    kModeLegal = 0,
    kModeWorldMap = 1,
    kModeLoadingLevel = 2,
    kModeLoadingThen = 3,
    kModeStartGame = 4,
    kModeGoToTitles = 5,
    kModePadCheck = 6,
    kModePrepareArea = 7,
    kModeLevelStart = 8,
    kModeLevelIntro = 9,
    kModeLevelLoaded = 10,
    kModePlayEntering = 11,
    kModePlay = 12,
    kModeLevelChange = 13,
    kModeShopFadeOut = 14,
    kModeFadeOut = 17,
    kModeFadeIn = 18,
};

// Pushes the history, makes the mode current and stamps the frame.
void Game_SetMode(KuboGameThing* thing, int32_t mode);
// Takes effect at the end of the current update.
void Game_RequestMode(KuboGameThing* thing, int32_t mode);
// One step of the current mode; modes outside 0..18, 15 and 16 do nothing.
void Game_ModeUpdate(KuboGameThing* thing);
// The thing's update: the pause request, the frame set-up, the mode loop,
// the after-frame steps and the requested mode.
// The registration of the characters' pass (its id) runs only the character
// layer's step.
void KuboGameThing_UpdateGame(KuboGameThing* thing, ThingProcessData* data, const int32_t* registration);
constexpr int32_t kGameThingCharacterPass = 34;
void KuboGameThing_SetGoToTitles(KuboGameThing* thing, int32_t on);
// The game thing's current mode; -1 without the thing.
int32_t Game_CurrentMode();
void GameThing_RequestResume(KuboGameThing* thing, int32_t bit0, int32_t bit1);

// The engine frame counter the history stamps (the framework's frame count).
uint32_t Game_EngineFrame();
// Set by a frame's work to be returned (and cleared) by the update.
extern int32_t gGameOneFrameFlag;
// The game's pause override, the pause-screen flag and the engine's game speed.
extern uint8_t gGamePauseOverride;
extern uint8_t gGamePauseScreen;
extern float gGameSpeed;
// The framework's alternate front end and the "noskipfrontend" option.
extern uint8_t gAlternateFrontEnd;
extern uint8_t gNoSkipFrontEnd;
