// Flow-box commands that finish the level or change to another: the level
// and its extra levels marked completed, then the end-of-level sequence; or
// the cut-scene, the builder, the hub door or the requested level.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/builder/BuilderModes.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/hub/HubLevels.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/front-end/LevelEnd.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

constexpr int32_t kExtraLevels = 16;

LevelRecord* NamedLevel(const char* value)
{
    char name[64];
    return AIGame_FlowCopyName(value, name) ? Level_FindByName(name, nullptr) : nullptr;
}

} // namespace

void FlowAct_CompleteLevel(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    // The level of index 1 is never marked; the sequence still starts.
    LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    if (level && level->index != 1)
        Level_MarkCompleted(level);

    const char* cutscene = nullptr;
    char cutsceneName[64] = {};
    LevelRecord* newLevel = nullptr;
    GizmoDoor* door = nullptr;
    LevelRecord* extra[kExtraLevels] = {};
    int32_t extraCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        char** w = &words[i];
        const char* v = nullptr;
        if (!*w)
            continue;
        if ((v = AIGame_FindKeyValue(w, 1, "cutscene=")) && AIGame_FlowCopyName(v, cutsceneName))
            cutscene = cutsceneName;
        else if ((v = AIGame_FindKeyValue(w, 1, "newlevel=")))
            newLevel = NamedLevel(v);
        else if ((v = AIGame_FindKeyValue(w, 1, "door="))) {
            char name[64];
            door = gCurrentWorld && AIGame_FlowCopyName(v, name) ? GizmoDoor_FindByName(0, gCurrentWorld, name) : nullptr;
        } else if ((v = AIGame_FindKeyValue(w, 1, "ExtraLevel=")) && extraCount < kExtraLevels) {
            if (LevelRecord* l = NamedLevel(v))
                extra[extraCount++] = l;
        }
    }
    // Levels a door finishes with this one.
    if (door && extraCount > 0) {
        const bool story = gPlayState.freePlay == 0;
        for (int32_t i = 0; i < extraCount; ++i)
            if (gLevelBestTimes && extra[i]->index >= 0 && extra[i]->index < gLevelBestTimeCount)
                gLevelBestTimes[extra[i]->index].flags |= story ? 1u << 24 : 1u << 25;
        // the game progress keeps no per-level entry to refresh.
    }
    LevelEnd_Start(cutscene, newLevel, door);
}

void FlowAct_GoToNewLevel(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const bool freePlay = gPlayState.freePlay != 0;
    char name[64];
    // In story play a cut-scene of the level takes over.
    if (!freePlay && gCurrentWorld && AIGame_FlowCopyName(AIGame_FindKeyValue(words, count, "cutscene="), name))
        if (LevelCutscene* c = LevelCutscenes_FindByName(gCurrentWorld->cutscenes, name)) {
            Cutscene_Queue(c, gCurrentWorld->cutscenes, nullptr);
            return;
        }
    // "freeplay_level=" holds "level=": each word is taken by the first key it holds.
    const char* freePlayLevel = nullptr;
    const char* storyLevel = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        if ((v = AIGame_FindKeyValue(&words[i], 1, "freeplay_level=")))
            freePlayLevel = v;
        else if ((v = AIGame_FindKeyValue(&words[i], 1, "level=")))
            storyLevel = v;
    }
    const char* levelName = freePlay && freePlayLevel ? freePlayLevel : storyLevel;
    if (!levelName)
        return;
    if (RyStrIStr(levelName, "builder")) {
        Builder_RequestBuilderLevel();
        return;
    }
    LevelRecord* target = NamedLevel(levelName);
    if (!target)
        return;
    if (Hub_LevelNumber(target) > 0 && Hub_EnterThroughLevelDoor(target))
        return;
    Level_SetRequested(target);
}

// The episode's level select opens when its hub door can be used.
void FlowAct_ActivateEpisodeLevelSelect(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const char* v = AIGame_FindKeyValue(words, count, "episodeId=");
    EpisodeRecord* episode = v ? Episode_FindById(AIGame_ToInt(RyStrToFloat(v))) : nullptr;
    if (!episode || !Episode_DoorUsable(episode, -1))
        return;
    Area_ClearCurrent();
    if (gCurrentWorld)
        gCurrentWorld->episode = episode->index;
    Menu_Push(kMenuEpisode, -1);
}

void FlowAct_SetAreaAchievement(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    if (!AIGame_FlowHasWord(words, count, "superkit_built") || !gCurrentWorld)
        return;
    if (uint16_t* progress = Area_ProgressWord(gCurrentWorld->area))
        *progress |= 0x8000;
}
