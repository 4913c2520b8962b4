#pragma once

// The engine's and the framework's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Engine_FrameStart();
void Profile_StartFrameTimer();
void Engine_SetPlayerPads();
void Engine_StreamStep();
void Engine_PausedFlags();
void PlayFrame_GlobalSceneUpdate();
void Engine_EndOfFrame();
// The save icon's scene.
struct RyGScene;
extern RyGScene* gSaveIconScene;
void QuickFont_SetCoordinateMode3();
void DynamicLights_Init();
void StateRecordTable_Reset();
// Opens the framework's system-menu flow on its first page.
void SystemMenuFlow_Open();
void SaveIcon_LoadScene();
// Reads a scene file into the permanent buffer and adds it to the scene table
// under the name; null (slot -1) when the file is missing or does not fit.
RyGScene* PermScene_Load(const char* path, const char* name, int32_t* slot);
