#pragma once

// Services of game systems the script conditions ask that are not built yet;
// each answers neutrally until its system lands.

#include <cstdint>

#include "game/levels/FightGroups.h"

struct CharacterInstance;

// The random map's pick of a character type; negative when it has none.
int32_t RandomMap_PickCharacterType();
// The position of an id in the game's shop table, -1 when not listed.
int32_t IdTable28_Find(int32_t id);
// Whether a character type may be played (bought or free).
int32_t CharType_IsAvailable(int32_t typeId);
// Refreshes the stick-waggle count from the character's pad.
void Character_UpdateStickWaggle(CharacterInstance* character);
// The ride record (of four) the character rides, or null.
void* Character_FindRideRecord(const CharacterInstance* character);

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
