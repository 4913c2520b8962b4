/*
 * Handles the end of a level: finishing a challenge, choosing the level the hub map offers, and
 * cleaning up on leaving. Decisions read the shared play state and gLevelExit, while effects on
 * other systems go through gLevelExitServices, whose entries can be replaced one at a time.
 */
#include "game/support/LevelExit.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "game/support/GameServices.h"
#include "game/support/PlayModes.h"
#include "platform/foundation/system/Pending.h"

LevelExitState gLevelExit;

namespace {
constexpr int32_t kChallengeEndSound = 64;
constexpr uint32_t kStoryDone = 0x1000000;
constexpr uint32_t kOtherDone = 0x2000000;
constexpr uint32_t kAreaNoOffer = 0x146;
constexpr uint32_t kLevelSpecialKinds = 0xE0;

void PendingMark(uint32_t) { PENDING("LevelProgress_Mark"); }
const LevelRecord* PendingSelected()
{
    PENDING("Level_GetSelected");
    return nullptr;
}
void PendingSelect() { PENDING("LevelHandle_SetFromRecord"); }
const LevelRecord* PendingAreaLevel(const AreaRecord*, int32_t)
{
    PENDING("Area_GetLevelIndex");
    return nullptr;
}
int32_t CutsceneBusy() { return Cutscene_IsBusy() ? 1 : 0; }
void PendingPortals(int32_t) { PENDING("PortalDoors_End"); }
void PendingAreaCleanup(int32_t, int32_t) { PENDING("Area_Cleanup"); }
void PendingRelease(void*) { PENDING("SceneData_Release"); }
void PendingScreenReset() { PENDING("ScreenDraw_Reset"); }
} // namespace

LevelExitServices LevelExitServices_Defaults()
{
    // The initialisers are positional, so their order must match the member order of
    // LevelExitServices.
    return LevelExitServices{PendingMark,     DoorGuide_TakeDoorWebEntry,     PendingSelected,    PendingSelect,
                             PendingAreaLevel, CutsceneBusy, PendingPortals, PendingAreaCleanup,
                             PendingRelease,  PendingScreenReset};
}
LevelExitServices gLevelExitServices = LevelExitServices_Defaults();

void Challenge_EndUpdate(const float* timer)
{
    if (!timer)
        return;
    LevelExitServices& s = gLevelExitServices;
    if (*timer < 5.0f) {
        // Between 1.5 and 5.0 the end sound plays once, guarded by challengeEndSound. A timer of
        // 2.0 plays it and returns; 5.0 goes on to end the challenge.
        if (*timer > 1.5f && !gPlayState.challengeEndSound) {
            gGameServices.playGameSound(kChallengeEndSound);
            gPlayState.challengeEndSound = 1;
        }
        return;
    }
    gLevelExit.endWord = 1;
    if (Game_IsPlainPlay()) {
        s.markLevelProgress(kStoryDone);
        s.handDoorWebToGuide();
    } else {
        s.markLevelProgress(kOtherDone);
    }
    const LevelRecord* selected = s.selectedLevel();
    // An existing selection is kept unless this is free play and the level has one of the special
    // kind flags.
    if (!selected || (gPlayState.freePlay && (selected->flags & kLevelSpecialKinds)))
        s.selectAreaLevel();
}

const LevelRecord* HubMap_GetLevelChoice(WorldInfo* world)
{
    LevelExitState& st = gLevelExit;
    // These play kinds answer before the world is looked at, so a null world is fine here.
    if (st.playKind == 1 || st.playKind == 2)
        return st.storedLevel;
    LevelExitServices& s = gLevelExitServices;
    const AreaRecord* area = world ? world->area : nullptr;
    const int32_t areaIndex = world ? world->areaIndex : -1;
    // Free play or the first offer word skips the long list of conditions below, but an area is
    // still required.
    bool offer = gPlayState.freePlay || st.offerWords[0];
    if (!offer)
        offer = !gPlayState.frontEndSequence && !gPlayState.hubMode && !st.offerWords[1] && area &&
                !(area->flags & kAreaNoOffer) && !gPlayState.challengeMode && !s.cutsceneBusy() &&
                AreaSave_IsOpened(areaIndex);
    if (!offer || !area)
        return nullptr;
    if (st.statusCount > 0 || st.statusFlags[0] || st.statusFlags[1])
        return s.areaLevel(area, 0);
    return nullptr;
}

int32_t Level_LeaveCleanup(int32_t restart)
{
    LevelExitState& st = gLevelExit;
    // With nothing loaded the answer is 0, even when a restart was asked for.
    if (!st.loaded)
        return 0;
    LevelExitServices& s = gLevelExitServices;
    s.portalDoorsEnd(1);
    s.areaCleanup(1, restart);
    for (void*& scene : st.scenes) {
        if (scene)
            s.releaseScene(scene);
        // Cleared so that a second cleanup cannot release the same scene twice.
        scene = nullptr;
    }
    s.screenDrawingReset();
    return restart;
}
