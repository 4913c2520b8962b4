/*
 * Steps the game thing through its modes with a table of handlers and decides when each switch
 * takes effect. An update first settles a queued pause request and the game speed, then runs the
 * current mode until it stops changing, and last applies the requested mode. Handlers therefore
 * have two ways to move on: Game_SetMode switches at once and lets the new mode run in the same
 * frame, while Game_RequestMode fills a single slot that is read after the loop. The handlers also
 * share the fade flags and the pending level and door with the loading code.
 */
#include "game/app/GameModes.h"

#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LegalScreen.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/chartypes/CharCollection.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelParticles.h"
#include "game/app/PlayFrame.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameServices.h"
#include "game/app/GameSteps.h"
#include "game/app/GameThingSteps.h"
#include "game/levels/LevelMemory.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/Pause.h"
#include "game/camera/CameraSteps.h"
#include "game/front-end/AreaLoading.h"
#include "game/controls/PadJoin.h"
#include "game/characters/CharacterTempChange.h"

#include <new>

int32_t gGameOneFrameFlag = 0;
uint8_t gGamePauseOverride = 0;
uint8_t gGamePauseScreen = 0;
float gGameSpeed = 1.0f;
uint8_t gAlternateFrontEnd = 0;
uint8_t gNoSkipFrontEnd = 0;

uint32_t Game_EngineFrame() { return gGameFramework ? gGameFramework->frame.frameCount : 0; }

namespace {

constexpr int kHistory = 10;

void PushHistory(KuboGameThing* thing)
{
    // Moves entries from the oldest end down, so none is overwritten before it has been copied;
    // the tenth drops out.
    for (int i = kHistory - 1; i > 0; --i)
        thing->history[i] = thing->history[i - 1];
    // Stores the mode being left with the frame it began, so this has to run before either field
    // changes.
    thing->history[0] = {thing->mode, thing->modeFrame};
}

bool FrameworkPaused() { return gGameFramework && gGameFramework->frame.paused != 0; }

void StartFadeOut()
{
    // Direction 2 covers the screen, here from level 0; the handlers below use direction 1 from
    // level 1 to uncover it.
    Transition_Start(kStandardTransition, 2, 0.0f);
    gGameFading = 1;
}

void ModeGoToTitles(KuboGameThing* thing)
{
    PadActionMasks_SetDefaults();
    // Without level data there is no titles level to read.
    if (gTitlesLevel) {
        gPendingLevel = gTitlesLevel;
        gCurrentLevelIndex = gTitlesLevel->index;
        gCurrentAreaIndex = gTitlesLevel->firstArea;
    } else if (FrontEnd_FrameworkFrontEndWaits()) {
        // No titles level: the framework's front end stands in for it, and
        // the game goes on once its start item has started it.
        return;
    } else if (gFrameworkFrontEnd.started && gLevels && gCurrentLevelIndex >= 0 && gCurrentLevelIndex < gLevelCount) {
        // The level the start chose begins in its first area.
        gCurrentAreaIndex = gLevels[gCurrentLevelIndex].firstArea;
    }
    // A direct switch, so the area is prepared in this same update. The waiting branch returns
    // before it and mode 5 tries again next frame.
    Game_SetMode(thing, kModePrepareArea);
}

void ModePlayEntering(KuboGameThing* thing)
{
    Game_PlayModeUpdate(thing);
    // The play update just run may have switched modes itself, so the mode is tested again. Play
    // proper also waits until no transition is left and no cutscene is active.
    if (thing->mode == kModePlayEntering && Transition_Type() < 0 && !gCutsceneActive) {
        GameCam_ResetForPlay();
        Game_SetMode(thing, kModePlay);
    }
}

void ModeLevelChange(KuboGameThing* thing)
{
    const int32_t r = Game_LevelChange(thing);
    // A level start is decided before any pending door is looked at, and as a request it first
    // runs in the next update.
    if (r == kModeLevelStart) {
        Game_RequestMode(thing, kModeLevelStart);
        return;
    }
    if (gDoorDestination >= 0 && gPendingLevel) {
        if (gPendingLevel->index != gDoorDestination)
            Game_SetLoading(1);
        // Parks the result for kModeLoadingThen, which passes it to AreaTransition_Update where
        // kModeLoadingLevel passes kModeLevelLoaded.
        thing->modeParameter = r;
        Game_SetMode(thing, kModeLoadingThen);
        return;
    }
    // Area preparation is set directly and runs in this frame; other results wait for the end of
    // the update.
    if (r == kModePrepareArea)
        Game_SetMode(thing, kModePrepareArea);
    else
        Game_RequestMode(thing, r);
}

void ModeShopFadeOut(KuboGameThing* thing)
{
    // Mode 15 has no row in the table, so the thing idles there until other code changes the mode.
    // A door destination that is still set holds this request back.
    if (Transition_IsFullyFadedOut() && gDoorDestination < 0) {
        Game_RequestMode(thing, 15);
    } else if (!Transition_IsFadingOut()) {
        StartFadeOut();
        Game_SetLoading(1);
    }
}

void ModeFadeOut(KuboGameThing* thing)
{
    if (Transition_IsFullyFadedOut()) {
        if (Transition_TableExists())
            Transition_Start(kStandardTransition, 1, 1.0f);
        gGameFading = 1;
        gGameFadeInPending = 1;
        // The fade-in begins with the next update; ModeFadeIn clears both flags again as it goes
        // to play.
        Game_RequestMode(thing, kModeFadeIn);
    } else if (!Transition_IsFadingOut()) {
        StartFadeOut();
    }
}

void ModeFadeIn(KuboGameThing* thing)
{
    // Without a transition table no fade could ever report full cover, so play starts at once.
    if (!Transition_TableExists()) {
        gGameFading = gGameFadeInPending = 0;
        Game_SetMode(thing, kModePlay);
        return;
    }
    if (!Transition_IsFadingOut()) {
        StartFadeOut();
        thing->fadeCountdown = 10;
        return;
    }
    if (!Transition_IsFullyFadedOut())
        return;
    // Holds the covered screen: ten updates count 10 down to 0, and the eleventh uncovers it and
    // enters play.
    if (thing->fadeCountdown != 0) {
        --thing->fadeCountdown;
        return;
    }
    Transition_Start(kStandardTransition, 1, 1.0f);
    gGameFading = gGameFadeInPending = 0;
    Game_SetMode(thing, kModePlay);
}

struct ModeRow {
    int32_t mode;
    void (*update)(KuboGameThing* thing);
};

// The mode table; 15 and 16 have no entry and wait for someone else.
const ModeRow kModes[] = {
    {kModeLegal, [](KuboGameThing*) { LegalScreen_Update(); }},
    {kModeWorldMap, [](KuboGameThing* t) { WorldMap_Update(t); }},
    {kModeLoadingLevel,
     [](KuboGameThing* t) {
         if (GameSteps_Runs("AreaTransition_Update"))
             AreaTransition_Update(t, kModeLevelLoaded);
     }},
    {kModeLoadingThen,
     [](KuboGameThing* t) {
         if (GameSteps_Runs("AreaTransition_Update"))
             AreaTransition_Update(t, t->modeParameter);
     }},
    {kModeStartGame,
     [](KuboGameThing* t) {
         // The permanent data is in by now: what is left goes to the levels.
         LevelMemory_Setup();
         // A game that starts (again) passes its front end again.
         gFrameworkFrontEnd = FrameworkFrontEndState{};
         Game_StartGame(t);
         FrontEnd_OnGameStart();
     }},
    {kModeGoToTitles, ModeGoToTitles},
    {kModePadCheck, [](KuboGameThing*) { GamePads_CheckPorts(); }},
    {kModePrepareArea, Game_PrepareArea},
    {kModeLevelStart, Game_LevelStart},
    {kModeLevelIntro, Game_LevelIntro},
    {kModeLevelLoaded, Game_LevelLoaded},
    {kModePlayEntering, ModePlayEntering},
    {kModePlay, Game_PlayModeUpdate},
    {kModeLevelChange, ModeLevelChange},
    {kModeShopFadeOut, ModeShopFadeOut},
    {kModeFadeOut, ModeFadeOut},
    {kModeFadeIn, ModeFadeIn},
};

// Modes 11 and 12 both count as play, so moving between them neither suspends the level's effects
// nor ends the players' temporary changes.
bool IsPlayMode(int32_t m) { return m == kModePlayEntering || m == kModePlay; }

} // namespace

void Game_SetMode(KuboGameThing* thing, int32_t mode)
{
    if (!thing)
        return;
    PushHistory(thing);
    // Both flags need the old mode, so they are worked out before it is overwritten. Setting the
    // same mode again still pushes the history and restamps the frame, but counts as no change.
    const bool changed = thing->mode != mode;
    const bool leavesPlay = IsPlayMode(thing->mode) && !IsPlayMode(mode);
    // The level's timed effects stop while play is left (shop, menus, level
    // change) and run again when it comes back, unless the pause holds them.
    if (leavesPlay)
        LevelEffects_Suspend(gCurrentWorld);
    else if (!IsPlayMode(thing->mode) && IsPlayMode(mode) && !FrameworkPaused())
        LevelEffects_Resume(gCurrentWorld);
    thing->mode = mode;
    thing->modeFrame = Game_EngineFrame();
    if (changed) {
        // A pending size request takes effect, and free characters arrive, on a change.
        LevelMemory_Resplit(0);
        Collection_UnlockFree();
    }
    // A player's temporary change lasts only as long as the play it started in.
    if (leavesPlay)
        TempChange_EndPlayers();
}

void Game_RequestMode(KuboGameThing* thing, int32_t mode)
{
    // There is one slot, so a later request in the same update replaces an earlier one; -1 means
    // none.
    if (thing)
        thing->requestedMode = mode;
}

void Game_ModeUpdate(KuboGameThing* thing)
{
    for (const ModeRow& row : kModes) {
        if (row.mode == thing->mode) {
            // The handler may have changed the mode, so the search ends here; going on could match
            // the new mode's row in the same pass.
            row.update(thing);
            return;
        }
    }
}

void KuboGameThing_UpdateGame(KuboGameThing* thing, ThingProcessData* data, const int32_t* registration)
{
    (void)data;
    if (registration && *registration == kGameThingCharacterPass) {
        GameSteps_Run(gCharacterPassSteps, kCharacterPassStepCount);
        return;
    }
    if (KuboGameThingPauseRequest* request = thing->pauseRequest) {
        // Taken off the thing before it is handled, which leaves the slot free for a new request;
        // this function now owns it and deletes it below.
        thing->pauseRequest = nullptr;
        if (request->kind == 1)
            Pause_Begin(0, request->padPort, request->byte);
        else
            Pause_End(0, request->flags & 1, (request->flags >> 1) & 1);
        delete request;
    }
    // Worked out after the pause request, so a resume already runs this update at full speed. The
    // override keeps the speed at 1 under a framework pause.
    gGameSpeed = FrameworkPaused() && !gGamePauseOverride ? 0.0f : 1.0f;
    GameSteps_Run(gUpdateStartSteps, kUpdateStartStepCount);
    if (gGameFramework)
        Game_FrameTime = gGameFramework->frame.frameTime;
    if (gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level->titlesLevel)
        GameSteps_Run(gTitlesLevelSteps, kTitlesLevelStepCount);

    // A direct switch runs the new mode in the same frame, except between 11 and 12.
    for (;;) {
        const int32_t m = thing->mode;
        Game_ModeUpdate(thing);
        // Going from 11 to 12 stops here, since both run Game_PlayModeUpdate and play would
        // otherwise advance twice in one frame.
        if (IsPlayMode(m) && IsPlayMode(thing->mode))
            break;
        // A handler that sets its own mode again also ends the loop and runs next frame.
        if (thing->mode == m)
            break;
    }

    GameSteps_Run(gUpdateEndSteps, kUpdateEndStepCount);
    // A request wins over a direct switch made in the same update: if 13 switches to 7 while 2 is
    // requested, 7 still runs, then 2 becomes current.
    if (thing->requestedMode != -1) {
        Game_SetMode(thing, thing->requestedMode);
        thing->requestedMode = -1;
    }
}

int32_t Game_CurrentMode()
{
    const KuboGameThing* thing = KuboGameThing_Instance();
    return thing ? thing->mode : -1;
}

void KuboGameThing_SetGoToTitles(KuboGameThing* thing, int32_t on)
{
    if (thing)
        thing->goToTitles = on ? 1 : 0;
}

void GameThing_RequestResume(KuboGameThing* thing, int32_t bit0, int32_t bit1)
{
    // The first queued request stands until an update consumes it, and a resume counts only while
    // a pause or the pause screen is up.
    if (!thing || thing->pauseRequest || !(FrameworkPaused() || gGamePauseScreen))
        return;
    auto* request = new (std::nothrow) KuboGameThingPauseRequest;
    if (!request)
        return;
    request->kind = 0;
    // Only the lowest bit of each argument counts: 3 and 1 pack to 3, 0 and 1 to 2.
    request->flags = static_cast<uint8_t>((bit0 & 1) | ((bit1 & 1) << 1));
    thing->pauseRequest = request;
}
