#pragma once

// Services of game systems the script conditions ask, under the names the
// conditions use.

#include <cstdint>

#include "game/levels/FightGroups.h"

struct CharacterInstance;

// Fight groups: the active group owning a spawn set, or the one of that name.
FightGroup* SpawnGroups_FindBySet(int32_t set);
FightGroup* SpawnGroups_FindByName(const char* name);
// The fight-group manager's front-of-queue character, or null.
CharacterInstance* SpawnGroups_FrontOfQueue();

// The guide: whether it exists, its current task name (null none), waypoint,
// active-guide count and guiding word.
struct GuideState {
    const char* currentTask = nullptr;
    float waypoint[3] = {};
    int32_t activeGuides = 0;
    uint32_t guiding = 0;
};
GuideState* GuideManager_Get();
int32_t GuideManager_IsTaskComplete(const char* task);

// Whether the named area is complete in the game's progress record.
int32_t Progress_IsAreaCompleteByName(const char* name);
// A level's progress word, the previous level's index (-1 none).
uint32_t Level_ProgressWord(int32_t index);
int32_t Level_PreviousIndex();

// AI messages: the value of a global message; false when there is none.
bool AIMessage_GetValue(const char* name, float* value);
// Cut scenes by name: started, finished.
int32_t CutScene_Started(const char* name);
int32_t CutScene_Finished(const char* name);
