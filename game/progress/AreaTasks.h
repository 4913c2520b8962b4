#pragma once

// The area tasks a finished level unlocks and the task-done bits of each area.

#include <cstdint>

struct AreaTask;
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
