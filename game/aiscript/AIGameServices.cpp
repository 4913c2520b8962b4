// The services the conditions ask, answered from the game systems that keep them.
#include "game/aiscript/AIGameServices.h"

#include "game/progress/StoryYears.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/levels/GuideManager.h"
#include "gameapi/cutscene/SceneAnimInstance.h"

#include <cstring>

FightGroup* SpawnGroups_FindBySet(int32_t set) { return FightGroup_FindByNumber(gFightGroupManager, set); }

FightGroup* SpawnGroups_FindByName(const char* name) { return FightGroup_FindByName(gFightGroupManager, name); }

CharacterInstance* SpawnGroups_FrontOfQueue()
{
    return gFightGroupManager && gFightGroupManager->cueCount ? gFightGroupManager->cue[0] : nullptr;
}

GuideState* GuideManager_Get()
{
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
    if (!t && g && gCurrentWorld)
        t = Task_FindInArea(Guide_GetYearHubArea(gCurrentWorld), task);
    return t && g->IsDone(t) ? 1 : 0;
}

int32_t Progress_IsAreaCompleteByName(const char* name)
{
    int32_t index = -1;
    return Area_FindByName(name, &index) ? AreaSave_IsComplete(index) : 0;
}


// The first word of the level's progress record in the save data (by the
// level's own index); 0 without save data or for a level outside the table.
uint32_t Level_ProgressWord(int32_t position)
{
    if (!gLevels || position < 0 || position >= gLevelCount || !gSaveData.levels)
        return 0;
    const int32_t slot = gLevels[position].index;
    if (slot < 0 || uint32_t(slot) >= SaveLayout::kLevelCapacity)
        return 0;
    uint32_t word;
    std::memcpy(&word, gSaveData.levels + uint32_t(slot) * SaveLayout::kLevelEntryBytes, sizeof word);
    return word;
}

int32_t Level_PreviousIndex() { return gLevelFlow.lastLevel; }



namespace {
// The flag word of the level's cut-scene of that name; 0 without one.
uint32_t CutsceneFlags(const char* name)
{
    LevelCutscene* c = gCurrentWorld ? LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name) : nullptr;
    return c && c->instance ? c->instance->state : 0u;
}
} // namespace

// Started: it has begun (and may still be running).
int32_t CutScene_Started(const char* name)
{
    return (CutsceneFlags(name) & (kSceneAnimStarted | kSceneAnimAnimating)) ? 1 : 0;
}

int32_t CutScene_Finished(const char* name) { return (CutsceneFlags(name) & kSceneAnimEnded) ? 1 : 0; }

