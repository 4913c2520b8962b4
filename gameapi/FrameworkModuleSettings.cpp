/*
 * Stores values that the game and level code set and other modules read back. Cut-scene hooks 1 to
 * 3 go straight into the player's own hook block, while everything else stays in this file's
 * static variables. Pointers are kept as given and never freed here, so whoever sets one must keep
 * its target alive or replace it. There is no locking.
 */
#include "gameapi/FrameworkModuleSettings.h"

#include "gameapi/CutScenePlayer.h"

namespace {

void* s_cutSceneHooks[3] = {};
int32_t s_cutSceneHooksEnabled = 0;
LevelEntityData* s_levelData = nullptr;
uint8_t s_levelBytes[2] = {};
int32_t s_sharedWord = 0;
LevelMarker s_marker{};

} // namespace

void CutSceneHooks_Set1(void (*hook)(SpecialObject*, const float*)) { cutSceneHooks.setActorMatrix = hook; }
void CutSceneHooks_Set2(void (*hook)(SpecialObject*, int)) { cutSceneHooks.setActorVisible = hook; }
void CutSceneHooks_Set3(void (*hook)(CutScenePlayer*)) { cutSceneHooks.playerReset = hook; }
void CutSceneHooks_Set4(void* hook) { s_cutSceneHooks[0] = hook; }
void CutSceneHooks_Set5(void* hook) { s_cutSceneHooks[1] = hook; }
void CutSceneHooks_Set6(void* hook) { s_cutSceneHooks[2] = hook; }
void CutSceneHooks_SetEnabled(int32_t value) { s_cutSceneHooksEnabled = value; }
int32_t CutSceneHooks_GetEnabled() { return s_cutSceneHooksEnabled; }

void* CutSceneHooks_Get(int32_t n)
{
    // Hooks 4 to 6 map to entries 0 to 2, so hook 5 reads entry 1. Numbers 1 to 3 give null even
    // when those hooks are set, because they are stored in the player's block.
    return n >= 4 && n <= 6 ? s_cutSceneHooks[n - 4] : nullptr;
}

void LevelData_SetCurrent(LevelEntityData* data) { s_levelData = data; }
LevelEntityData* LevelData_GetCurrent() { return s_levelData; }

void LevelBytes_Set(uint8_t a, uint8_t b)
{
    s_levelBytes[0] = a;
    s_levelBytes[1] = b;
}

// An index other than 0 or 1 reads as 0, which cannot be told from a stored 0.
uint8_t LevelBytes_Get(int32_t n) { return n == 0 || n == 1 ? s_levelBytes[n] : 0; }

// Returning the old value lets a caller set the word for a while and then put the previous one
// back.
int32_t Settings_SwapWord(int32_t value)
{
    const int32_t previous = s_sharedWord;
    s_sharedWord = value;
    return previous;
}

LevelMarker LevelMarker_Get() { return s_marker; }

void LevelMarker_Set(int32_t a, int32_t b, uint16_t mode) { s_marker = {a, b, mode}; }

// Duplicates are not checked, and adding 0 leaves the slot empty. With {1, 0, 2, 0}, adding 9
// fills the second word.
void SlotList4_Add(uintptr_t* list, uintptr_t value)
{
    if (!list)
        return;
    for (int i = 0; i < 4; ++i)
        if (list[i] == 0) {
            list[i] = value;
            return;
        }
}
