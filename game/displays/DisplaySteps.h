#pragma once

// The interactive displays' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

struct WorldInfo;

void InteractiveDisplays_Update();
// The level's load (once its scenes are in), start and unload.
void InteractiveDisplays_LevelLoad(WorldInfo* world);
void InteractiveDisplays_LevelStart(WorldInfo* world);
void InteractiveDisplays_LevelUnload(WorldInfo* world);
// Each render event of the game's render callback; the world and overlay passes draw.
void InteractiveDisplays_HandleDrawEvent(int32_t event);
// The game camera's eye and target, bent towards a display that wants the view.
void InteractiveDisplays_UpdateCamera(float* eye, float* target);
void InteractiveDisplays_InitPerm();
// Registers the level-select map display type.
void InteractiveDisplays_RegisterLevelSelectMap();
void DoorDisplays_Stop();
// A level starts on an empty display; the titles level refreshes the front end's instead.
void Display_ClearOrRefresh();
