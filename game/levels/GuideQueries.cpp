/*
 * Answers the script conditions' questions about the guide from gGuideManager and gCurrentWorld as
 * they are at each call.
 */
#include "game/levels/GuideQueries.h"

#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/progress/StoryYears.h"

#include <cstring>

GuideState* GuideManager_Get()
{
    // One shared snapshot, overwritten by the next call that finds a guide, so read it before
    // asking again.
    static GuideState state;
    const GuideManager* g = gGuideManager;
    if (!g)
        return nullptr;
    state = GuideState{};
    const AreaTask* task = g->CurrentTask();
    state.currentTask = task ? task->name : nullptr;
    float w[4];
    if (g->GetDoorMarkerPosition(w, false))
        std::memcpy(state.waypoint, w, sizeof state.waypoint);
    state.activeGuides = task && task->guideCharacter ? 1 : 0;
    state.guiding = g->FollowedEntry() ? 1u : 0u;
    return &state;
}

int32_t GuideManager_IsTaskComplete(const char* task)
{
    const GuideManager* g = gGuideManager;
    const AreaTask* t = g && gCurrentWorld ? Task_FindInWorldArea(gCurrentWorld, task) : nullptr;
    // A task missing from the world's area is looked for in the hub area.
    if (!t && g && gCurrentWorld)
        t = Task_FindInArea(Guide_GetYearHubArea(gCurrentWorld), task);
    return t && g->IsDone(t) ? 1 : 0;
}
