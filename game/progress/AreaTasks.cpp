/*
 * Finds the area task tied to a level, has the guide complete it, and records finished tasks as
 * bits per area. The three steps are independent: completing a task through the guide doesn't set
 * its bit here.
 */
#include "game/progress/AreaTasks.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GuideManager.h"

uint16_t gAreaTaskDone[kAreaProgressRecords] = {};

AreaTask* Progress_StoryUnlock(int32_t levelIndex, int32_t* outSlot)
{
    if (outSlot)
        *outSlot = -1;
    if (levelIndex < 0 || !gAreas)
        return nullptr;
    // The first match wins, so a level listed under two areas resolves to the lower area index.
    for (int32_t a = 0; a < gAreaCount; ++a) {
        AreaRecord& area = gAreas[a];
        for (int32_t t = 0; t < area.taskCount && t < kAreaTasks; ++t)
            if (area.tasks[t].level == levelIndex) {
                if (outSlot)
                    *outSlot = t;
                return &area.tasks[t];
            }
    }
    return nullptr;
}

void Progress_ApplyUnlock(GuideManager* guide, AreaTask* task)
{
    if (guide && task)
        guide->CompleteTask(task);
}

bool AreaProgress_SetTaskDone(int32_t areaIndex, int32_t slot)
{
    if (areaIndex < 0 || areaIndex >= kAreaProgressRecords || slot < 0 || slot >= kAreaTasks)
        return false;
    // Slot 3 sets 0x8; setting a bit twice changes nothing.
    gAreaTaskDone[areaIndex] |= uint16_t(1u << slot);
    return true;
}
