/*
 * Each mode function here does its work, mostly by running a table of named steps, and then sets
 * or requests the mode that follows. Starting the game leads to the titles or to area preparation,
 * where the front end takes over the choice of mode. A loaded level normally passes through level
 * start and the intro into play. The functions are tied together by globals such as
 * gRestartPending, gDoorDestination and gLevelFlow, so the point at which each is set or cleared
 * matters.
 */
#include "game/levels/LevelFlow.h"

#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/hud/HudSteps.h"
#include "game/camera/CameraSteps.h"
#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LegalScreen.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSteps.h"
#include "game/support/GameFlow.h"
#include "game/support/GameMaths.h"
#include "game/support/GameModes.h"
#include "game/support/GameServices.h"
#include "game/support/GameSteps.h"
#include "game/support/SupportSteps.h"
#include "game/transitions/Fade.h"

LevelFlowState gLevelFlow;

namespace {

// Game start uses two tables because the current level and area are settled between them; the
// steps in gStartGameEnd run with both already chosen.
GameStep gStartGameSteps[] = {
    {"GameLogic_Reset", GameLogic_Reset},
    {"Players_InitSlots", Players_InitSlots},
    {"AIPathControl_Reset", AIPathControl_Reset},
    {"GameCam_ResetStart", GameCam_ResetStart},
};
GameStep gStartGameEnd[] = {
    {"Completion_Recount", Completion_Recount},
    {"Flock_SetValues", Flock_SetValues},
};
GameStep gPrepareAreaSteps[] = {
    {"Framework_SceneSlotStep", Framework_SceneSlotStep},
    {"Screen_Step", Screen_Step},
    {"AIMessages_AreaChange", AIMessages_AreaChange},
    {"SpawnGroups_AreaChange", SpawnGroups_AreaChange},
    {"CharacterGroup_Reset", CharacterGroup_Reset},
    {"GameFlags_Publish", GameFlags_Publish},
    {"Area_WriteCounterText", Area_WriteCounterText},
    {"GameLogic_AreaStep", GameLogic_AreaStep},
    {"Players_ClearSlots", Players_ClearSlots},
};
GameStep gLevelStartSteps[] = {
    {"CharIcons_Reset", CharIcons_Reset},
    {"LevelParticles_Reload", LevelParticles_Reload},
    {"Pause_ClearState", Pause_ClearState},
    {"Transition_LevelStart", Transition_LevelStart},
    {"Builder_ResetLevelState", Builder_ResetLevelState},
    {"LevelResources_Step", LevelResources_Step},
    {"Level_StartReset", Level_StartReset},
    {"GameMusic_TitlesVolume", GameMusic_TitlesVolume},
    {"Display_ClearOrRefresh", Display_ClearOrRefresh},
    {"CharLogic_LevelStart", CharLogic_LevelStart},
    {"GameLogic_LevelStarts", GameLogic_LevelStarts},
    {"Game_LevelStartHook", Game_LevelStartHook},
    {"Characters_DamageLevelStart", Characters_DamageLevelStart},
    {"Area_LevelStart", Area_LevelStart},
    {"Game_SetupSplitScreen", Game_SetupSplitScreen},
    {"Game_AutosaveCheckCurrent", Game_AutosaveCheckCurrent},
};
GameStep gIntroSteps[] = {
    {"GameMusic_StartIntro", GameMusic_StartIntro},
};
GameStep gLevelLoadedSteps[] = {
    {"FrontEnd_SequenceStart", FrontEnd_SequenceStart},
    {"Level_PostLevelStarted", Level_PostLevelStarted},
    {"Characters_CopyControlBits", Characters_CopyControlBits},
    {"Game_HooksStep", Game_HooksStep},
    {"FrontEnd_LoadAreaData", FrontEnd_LoadAreaData},
    {"Text_LevelStep", Text_LevelStep},
    {"GameSound_LevelStep", GameSound_LevelStep},
};

} // namespace

void Game_StartGame(KuboGameThing* thing)
{
    GameSteps_Run(gStartGameSteps);
    if (gRestartPending)
        Completion_UnlockAll(0);
    // -1 means no level is chosen yet; the game then starts at level 0, which also keeps -1 from
    // being used as a table index below.
    if (gCurrentLevelIndex == -1)
        gCurrentLevelIndex = 0;
    // Without a level table there is no area to start in.
    if (gLevels && gCurrentLevelIndex < gLevelCount)
        gCurrentAreaIndex = gLevels[gCurrentLevelIndex].firstArea;
    // With no last and no next area, the first Game_PrepareArea marks nothing as opened unless
    // these have been set in the meantime.
    gLastArea = -1;
    gDoorDestination = -1;
    gNextArea = -1;
    GameSteps_Run(gStartGameEnd);
    // Area preparation comes directly only when the alternate front end is on and gNoSkipFrontEnd
    // is off; every other combination goes to the titles.
    Game_SetMode(thing, gAlternateFrontEnd && !gNoSkipFrontEnd ? kModePrepareArea : kModeGoToTitles);
    FrontEnd_Start();
}

void Game_PrepareArea(KuboGameThing* thing)
{
    // Moving on from an area opens the one just left: last 3 and next 4 opens area 3. Staying in
    // the same area or restarting opens nothing.
    if (gNextArea >= 0 && gLastArea >= 0 && gNextArea != gLastArea && !gRestartPending)
        AreaSave_SetOpened(gLastArea, 1);
    if (gLevels)
        GameSteps_Run(gPrepareAreaSteps);
    Game_PlayPendingMovie();
    // The front end chooses the next mode (1, 2 or 10); without level data
    // the game waits for it.
    gGameServices.frontEndAreaStart(thing);
}

void Game_PlayPendingMovie()
{
    if (gLevelFlow.pendingMovie == -1)
        return;
    Movie_PlayPending(gLevelFlow.pendingMovie);
    gLevelFlow.movieFinished = 1;
    // Clearing the request keeps the next area preparation from playing the same movie again.
    gLevelFlow.pendingMovie = -1;
}

void Game_LevelStart(KuboGameThing* thing)
{
    // On a restart the steps below see whatever value the flag had before; otherwise they see 1.
    // After them it is 1 in both cases.
    if (!gRestartPending)
        gLevelFlow.levelStartFlag = 1;
    GameSteps_Run(gLevelStartSteps);
    if (gCurrentWorld)
        gCurrentWorld->postEffectStarted = 0;
    thing->introDone = 0;
    // Game_LevelIntro adds this frame time to its timer, so it is put back to the fixed step after
    // the start steps have run.
    Game_FrameTime = gGameFixedTimeStep;
    gLevelFlow.levelStartFlag = 1;
    Game_SetMode(thing, kModeLevelIntro);
}

void Game_LevelIntro(KuboGameThing* thing)
{
    gTransition.level = 1.0f;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // Any one of three things ends the wait: the music is ready, the timer has reached the intro
    // length, or the level has flag 0x400. With a length of 3.0, a timer of 2.9 waits and 3.0 goes
    // on.
    const bool ready = gGameServices.introMusicReady() || !(thing->introLength > thing->introTimer) ||
                       (level && (level->flags & (1u << 10)));
    if (!ready) {
        // The timer lets a level without its music go on after the intro length.
        thing->introTimer += Game_FrameTime;
        // The mode is left unchanged, so the wait goes on until a later call finds the intro
        // ready.
        return;
    }
    GameSteps_Run(gIntroSteps);
    Game_SetMode(thing, kModePlayEntering);
}

void Game_LevelLoaded(KuboGameThing* thing)
{
    const int32_t current = gCurrentWorld && gCurrentWorld->level ? gCurrentWorld->level->index : -1;
    // If another level was asked for during loading, this one is not started. With level 3 loaded,
    // level 5 pending and no second slot (-1), a level change is requested, and the early return
    // leaves levelReady, gRestartPending and the loaded steps untouched.
    if (gPendingLevel && gPendingLevel->index != current && gPendingLevel->index != gLevelFlow.secondLevelSlot) {
        gDoorDestination = -1;
        Game_RequestMode(thing, kModeLevelChange);
        return;
    }
    // Loading stays on, and lastLevel keeps its value, only when the door's destination is the
    // current level. With no destination (-1) or a different one, loading ends here.
    if (gDoorDestination < 0 || gDoorDestination != gCurrentLevelIndex) {
        gLevelFlow.lastLevel = gCurrentLevelIndex;
        Game_SetLoading(0);
    }
    gDoorDestination = -1;
    gLevelFlow.levelReady = 1;
    // The restart ends here, before the steps run, so neither they nor the following level start
    // treat this as a restart unless it is set again.
    gRestartPending = 0;
    GameSteps_Run(gLevelLoadedSteps);
    // The next intro must count from zero; a timer left over from an earlier level could end its
    // wait at once.
    thing->introTimer = 0.0f;
    const bool titles = gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level->titlesLevel;
    // The latch makes this happen once: the titles level opens menu page 2 and leaves the mode at
    // -1. With the latch cleared, later loads of the titles go on to level start.
    if (gLevelFlow.apiMenuByte && titles && gLevelFlow.titlesMenuLatch) {
        gLevelFlow.titlesMenuLatch = 0;
        SystemMenu_OpenPage(2);
        Game_SetMode(thing, -1);
        return;
    }
    Game_SetMode(thing, kModeLevelStart);
}
