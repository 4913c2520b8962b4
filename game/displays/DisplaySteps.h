#pragma once

// The interactive displays' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void InteractiveDisplays_Update();
void InteractiveDisplays_InitPerm();
// Registers the level-select map display type.
void InteractiveDisplays_RegisterLevelSelectMap();
void DoorDisplays_Stop();
