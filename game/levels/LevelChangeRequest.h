#pragma once

// What a script asks of the level flow when it ends a level or moves on:
// the story task that belongs to a level, the areas' task-done bits, the
// level change itself and the level's default completion.

#include <cstdint>

struct AreaRecord;
struct AreaTask;
struct LevelRecord;
struct WorldInfo;
class GuideManager;

// The task-done bits of each area (bit i: task slot i), by area index.
constexpr int32_t kAreaProgressRecords = 64;
extern uint16_t gAreaTaskDone[kAreaProgressRecords];

// The area task whose level is that level index, its slot written out (-1
// when none); null when none.
AreaTask* Progress_StoryUnlock(int32_t levelIndex, int32_t* outSlot);
// The guide completes the task (re-planning its route); nothing without one.
void Progress_ApplyUnlock(GuideManager* guide, AreaTask* task);
// Sets the task-done bit of the slot in the area's record; false when the
// area or slot is out of range.
bool AreaProgress_SetTaskDone(int32_t areaIndex, int32_t slot);

// The area's first level record and its index (-1 when none).
LevelRecord* Area_GetLevelIndex(const AreaRecord* area, int32_t* outIndex);

// The level the game changes to at the next opportunity: a level change
// request with no start menu; nothing for null.
void Level_SetRequested(LevelRecord* level);
// The level's default completion: the current level is marked finished for
// the play mode and, when no next level is chosen, the next level is the
// first level of the current area (Level_MarkFinishedAndChooseNext).
void Level_CompleteToArea(WorldInfo* world);
