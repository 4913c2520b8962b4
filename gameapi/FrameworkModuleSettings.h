#pragma once

// Global settings of the framework's modules: words the game and the level
// code set and the modules read (cut-scene hooks, the current level's entity
// data, level markers and shared words). Main thread only.

#include <cstdint>

struct LevelEntityData;
struct CutScenePlayer;
class SpecialObject;

// The cut-scene hook block: the first three are the player's hooks
// (CutSceneHooks in CutScenePlayer.h); the last three are kept for the
// playback side.
void CutSceneHooks_Set1(void (*setActorMatrix)(SpecialObject* object, const float* matrix));
void CutSceneHooks_Set2(void (*setActorVisible)(SpecialObject* object, int visible));
void CutSceneHooks_Set3(void (*playerReset)(CutScenePlayer* player));
void CutSceneHooks_Set4(void* hook);
void CutSceneHooks_Set5(void* hook);
void CutSceneHooks_Set6(void* hook);
void CutSceneHooks_SetEnabled(int32_t value);
void* CutSceneHooks_Get(int32_t n); // hooks 4 to 6; null otherwise
int32_t CutSceneHooks_GetEnabled();

// The current level's entity data, read by effects and cut-scenes.
void LevelData_SetCurrent(LevelEntityData* data);
LevelEntityData* LevelData_GetCurrent();

// Two bytes set by the level code.
void LevelBytes_Set(uint8_t a, uint8_t b);
uint8_t LevelBytes_Get(int32_t n);

// A word shared by pickups and keyframe tracks; returns the previous value.
int32_t Settings_SwapWord(int32_t value);

// Two words and a 16-bit mode of the level module.
struct LevelMarker {
    int32_t a;
    int32_t b;
    uint16_t mode;
};
LevelMarker LevelMarker_Get();
void LevelMarker_Set(int32_t a, int32_t b, uint16_t mode);

// Stores the value in the first empty (0) of four words; nothing when all are used.
void SlotList4_Add(uintptr_t* list, uintptr_t value);
