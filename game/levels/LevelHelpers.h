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
// The level title's alpha byte: sin(timer x quarter turn) x 128, scaled by
// (1 - cover) of the covering transition and of the prompt overlay.
uint8_t LevelTitle_AlphaByte(float timer, float transitionCover, float promptCover);
