#pragma once

// Small level helpers: the menu-stack queries the HUD, hub screens, players,
// AI, cameras and the level title use, and the level title's alpha.

#include <cstdint>

// The id of the top level's menu; -1 when the stack is empty or the top has none.
int32_t Menu_GetCurrentId();
// The id of the menu just below the top; -1 with fewer than two levels.
int32_t Menu_GetCoveredId();
// 1 when a level from just below the top down to level 1 has the menu id
// (level 0 is not examined); 0 otherwise.
int32_t Menu_IsInStack(int32_t id);
// The game's fixed menu set (installed at start-up; -1 ends a shorter set):
// 1 when the id is one of them.
constexpr int32_t kFixedMenuSetSize = 4;
extern int32_t gFixedMenuSet[kFixedMenuSetSize];
int32_t Menu_IsInFixedSet(int32_t id);
// The level title's alpha byte: sin(timer x quarter turn) x 128, scaled by
// (1 - cover) of the covering transition and of the prompt overlay.
uint8_t LevelTitle_AlphaByte(float timer, float transitionCover, float promptCover);

// A world's "Level" object ("Level", "Level1" .. "Level31") and its state.
struct LevelObjectEntry {
    char name[16];
    uint32_t words[4];
};
constexpr int32_t kLevelObjectSlots = 32;
// The progress record's named slots for those states.
struct LevelObjectProgress {
    char names[kLevelObjectSlots][16];
    uint32_t words[kLevelObjectSlots][4];
};
// Stores each named entry's words in the slot of its name, or the first empty
// slot (which takes the name); nothing when all slots hold other names.
void LevelObjects_StoreState(const LevelObjectEntry* entries, int32_t count, LevelObjectProgress* progress);
// Gives the entry the words of the slot with its name; 0 when there is none.
int32_t LevelObjects_RestoreState(const LevelObjectProgress* progress, LevelObjectEntry* entry);
