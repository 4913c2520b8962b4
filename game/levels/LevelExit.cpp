/*
 * Finishing a level sets a bit in its best-time record and, when the selection is missing or
 * unsuitable, selects the current area's first level. The hub map's offer finds its level through
 * the same area lookup, so both depend on the area's own list. The offer and the clean-up read
 * their conditions from gLevelExit, which other code must fill in first.
 */
#include "game/levels/LevelExit.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/NeighbourSteps.h"
#include "game/app/PlayModes.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "game/hud/HudSteps.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/PortalDoors.h"

LevelExitState gLevelExit;

namespace {
constexpr uint32_t kStoryDone = 0x1000000;
constexpr uint32_t kOtherDone = 0x2000000;
constexpr uint32_t kAreaNoOffer = 0x146;
constexpr uint32_t kLevelSpecialKinds = 0xE0;

// The current level's best-time record carries its progress flags.
void MarkLevelProgress(uint32_t flag)
{
    const WorldInfo* w = gCurrentWorld;
    // The world's level record wins over its levelIndex. Without a world the index is -1, which
    // the range test below rejects.
    const int32_t index = w ? (w->level ? w->level->index : w->levelIndex) : -1;
    if (gLevelBestTimes && index >= 0 && index < gLevelBestTimeCount)
        gLevelBestTimes[index].flags |= flag;
}
void SelectAreaLevel()
{
    LevelHandle_SetFromRecord(&gCurrentLevelIndex, LevelExit_AreaLevel(gCurrentWorld ? gCurrentWorld->area : nullptr, 0));
}
} // namespace

const LevelRecord* LevelExit_AreaLevel(const AreaRecord* area, int32_t index)
{
    if (!area || index < 0 || index >= area->levelCount)
        return nullptr;
    return Level_FindByIndex(area->levels[index]);
}

LevelRecord* LevelExit_DefaultLevel(const LevelRecord*) { return gTitlesLevel ? gTitlesLevel : gNewGameLevel; }
LevelRecord* (*gLevelExitHook)(const LevelRecord* level) = LevelExit_DefaultLevel;

void Level_MarkFinished()
{
    if (Game_IsPlainPlay()) {
        MarkLevelProgress(kStoryDone);
        DoorGuide_TakeDoorWebEntry();
    } else {
        MarkLevelProgress(kOtherDone);
    }
}

void Level_MarkFinishedAndChooseNext()
{
    Level_MarkFinished();
    const LevelRecord* selected = LevelTable_GetRecord(gCurrentLevelIndex);
    // The mask covers 0x20, 0x40 and 0x80, so in free play a level with flags 0x40 is replaced,
    // while one with flags 0 stays.
    if (!selected || (gPlayState.freePlay && (selected->flags & kLevelSpecialKinds)))
        SelectAreaLevel();
}

const LevelRecord* HubMap_GetLevelChoice(WorldInfo* world)
{
    LevelExitState& st = gLevelExit;
    // These kinds return before any world or area test, so the result may be null if no level was
    // stored.
    if (st.playKind == 1 || st.playKind == 2)
        return st.storedLevel;
    const AreaRecord* area = world ? world->area : nullptr;
    const int32_t areaIndex = world ? world->areaIndex : -1;
    bool offer = gPlayState.freePlay || st.offerWords[0];
    // offerWords[1] blocks only this ordinary path; free play or offerWords[0] has already allowed
    // the offer.
    if (!offer)
        offer = !gPlayState.frontEndSequence && !gPlayState.hubMode && !st.offerWords[1] && area &&
                !(area->flags & kAreaNoOffer) && !gPlayState.challengeMode && !Cutscene_IsBusy() &&
                AreaSave_IsOpened(areaIndex);
    if (!offer || !area)
        return nullptr;
    // Permission alone is not enough: at least one status must be set as well.
    if (st.statusCount > 0 || st.statusFlags[0] || st.statusFlags[1])
        return LevelExit_AreaLevel(area, 0);
    return nullptr;
}

int32_t Level_LeaveCleanup(int32_t restart)
{
    LevelExitState& st = gLevelExit;
    if (!st.loaded)
        return 0;
    PortalDoors_End(1);
    Area_Cleanup(1, restart);
    // Clearing each slot keeps a later call from releasing the same scene twice.
    for (void*& scene : st.scenes) {
        SceneData_Release(static_cast<RyGScene*>(scene));
        scene = nullptr;
    }
    ScreenDraw_Reset();
    return restart;
}
