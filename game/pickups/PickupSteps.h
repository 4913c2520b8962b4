#pragma once

// The pickups' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Pickups_Step();
void PickupGroup_Update();
void PickupGroup_Release();
void Pickups_PlayerStep();
void Pickups_SelectGameConfig();
void Pickups_SetConfig();
