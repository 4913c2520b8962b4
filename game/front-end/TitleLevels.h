#pragma once

// The hooks of the levels the front end shows: the title level's objects and
// fade factors, the demo screen of the status and demo levels, the credits
// level's pictures, and the level-load step that brings in their scenes.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct WorldInfo;

constexpr int32_t kCreditsPictureCapacity = 24;

struct FrontEndTitleState {
    RyHSpecial logo = {};   // also the demo screen on demo levels
    RyHSpecial second = {};
    float titleTarget = 0.0f;
    RyHSpecial pictures[kCreditsPictureCapacity] = {};
    int32_t pictureCount = 0;
    float pictureMatrix[16] = {};
    int32_t pictureSet = -1;
    int32_t creditsSceneSlots[5] = {-1, -1, -1, -1, -1};
    int32_t pendingRequest = 0; // 4: leave the credits for the chosen level
};
extern FrontEndTitleState gFrontEndTitle;

// The six picture-set name words (game data).
extern const char* const kCreditsPictureSets[6];

void Title_GetSceneNames(char* first, int32_t firstSize, char* second, int32_t secondSize);
void Title_OnLevelStarted(WorldInfo* world);
void Title_Update(WorldInfo* world);
void DemoScreen_GetName(char* buffer, int32_t size);
void DemoScreen_OnWorldReset(WorldInfo* world);
void FrontEnd_LoadLevelScene(WorldInfo* world);
void CreditsPictures_Load(WorldInfo* world);
void Credits_OnLevelStarted(WorldInfo* world);
// Picture i's weight and progress t at credits clock c, of n pictures over duration d.
float CreditsPictures_Weight(int32_t i, int32_t n, float duration, float clock, float* t);
void CreditsPictures_Draw();
void Credits_Update(WorldInfo* world);
void Credits_OnFrame(WorldInfo* world);
void FrontEnd_ResetGlobals();
