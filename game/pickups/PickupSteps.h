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

// The pickup configuration: the selected table and its count.
struct PickupConfig {
    const void* configuration = nullptr;
    int32_t count = 0;
};
extern PickupConfig gPickupConfig;
void Pickups_SetConfigWord(const void* configuration, int32_t count);
