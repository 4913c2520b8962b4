#pragma once

// Services of game systems the script conditions ask, under the names the
// conditions use.

#include <cstdint>

// The previous level's index (-1 none).
int32_t Level_PreviousIndex();

// AI messages: the value of a global message; false when there is none.
bool AIMessage_GetValue(const char* name, float* value);
// Cut scenes by name: started, finished.
int32_t AIGame_CutSceneStarted(const char* name);
int32_t AIGame_CutSceneFinished(const char* name);
