/*
 * Runs play as ordered tables of named steps, so the order of the rows is the order of the work.
 * Game_RenderStage prepares the frame at stage 5300 and draws at the later stages.
 * Game_PlayModeUpdate either hands over to the level change or runs World_Update, which chooses
 * between a playing and a paused table. Game_LevelChange takes the level down and returns the mode
 * to enter next. These parts meet in gPlayFrame and a few globals. Within the playing table,
 * Game_UpdateSplitViews binds and aims the players' views before Game_DrawPlayerViews uses them.
 */
#include "game/app/PlayFrame.h"
#include "game/levels/SplitScreenLayout.h"
#include "game/levels/LevelPlaySteps.h"
#include "game/transitions/TransitionSteps.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/CharacterDrawSteps.h"
#include "game/sound/GameMusic.h"
#include "game/levels/SuperCounterCounts.h"
#include "game/progress/SaveData.h"
#include "game/levels/WorldLoad.h"

#include "game/combat/Detonators.h"
#include "game/front-end/Customiser.h"

#include "game/aiscript/AIScriptSteps.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/actions/ActionSteps.h"
#include "game/actions/Transformations.h"
#include "game/builder/BuilderSteps.h"
#include "game/camera/CameraSteps.h"
#include "game/camera/CameraUpdate.h"
#include "game/camera/GameCamera.h"
#include "ry2api/rycore/rycamera.h"
#include <cstring>
#include "game/aiscript/AICharacterPass.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPose.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/specials/FloatingBricks.h"
#include "game/app/Pause.h"
#include "game/hub/HubScreens.h"
#include "game/app/KuboGameThingHooks.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"
#include "game/characters/CharacterSteps.h"
#include "game/cutscenes/CutsceneSteps.h"
#include "game/levels/LevelLights.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/cutscenes/CutsceneLookups.h"
#include "game/displays/DisplaySteps.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/displays/DisplayFrameSteps.h"
#include "game/front-end/MenuInputStep.h"
#include "game/front-end/TitleLevels.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/hud/HudSteps.h"
#include "game/transitions/FrameFx.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSteps.h"
#include "game/pickups/PickupSteps.h"
#include "game/app/GameFlow.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/app/GameServices.h"
#include "game/app/PermResources.h"
#include "game/levels/EffectSlots.h"
#include "game/hud/Hints.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/CharacterBuyMarkers.h"
#include "game/levels/LevelPaths.h"
#include "game/sound/SpecialSfx.h"
#include "game/levels/LevelLightPool.h"
#include "game/levels/Sparks.h"
#include "game/characters/Streaks.h"
#include "game/actions/SuperCarry.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/splitview/SplitViewRoutines.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/sound/MusicTrackPlayer.h"
#include "gameapi/charsys/WorldViewCamera.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/transitions/Fade.h"
#include "game/vehicles/VehicleSteps.h"
#include "game/characters/Flattening.h"
#include "gameapi/framework/GameFramework.h"

#include <new>

// Shared by the update and the render stages. Game_LevelChange itself assigns none of its fields,
// so clocks and countdowns carry over a change unless one of the steps resets them.
PlayFrameState gPlayFrame;

namespace {

// A table row takes a function without arguments, so this supplies the split screen.
void DrawPlayerViews() { Game_DrawPlayerViews(Framework_GetSplitScreen()); }

// Without a framework the game counts as not paused.
bool Paused() { return gGameFramework && gGameFramework->frame.paused != 0; }

// Game_PlayModeUpdate, before the level-change test.
GameStep gPlayStart[] = {
    {"Cutscene_FrameStart", Cutscene_FrameStart},
    {"Game_AutosaveTick", [] { Game_AutosaveTick(&gAutosave, gCurrentWorld); }},
    {"Vehicles_FrameStart", Vehicles_FrameStart},
    {"Vehicles_PhysicsStep", Vehicles_PhysicsStep},
};
// After it: the frame's set-up.
GameStep gPlaySetUp[] = {
    {"Cutscene_Step", Cutscene_Step},
    {"Engine_FrameStart", Engine_FrameStart},
    {"Profile_StartFrameTimer", Profile_StartFrameTimer},
    {"Hud_SetTextMode", Hud_SetTextMode},
};
// A boss fight that has taken its hits starts its challenge.
GameStep gPlayBossChallenge[] = {{"Challenge_Start", [] { Challenge_Start(2, 1); }}};
// These rows run even while overlayPause holds the world back, but not in the frame that leaves
// for a level change.
GameStep gPlayEnd[] = {
    {"ScreenOverlay_SetTextMode", ScreenOverlay_SetTextMode},
    {"PickupGroup_Update", PickupGroup_Update},
    {"Characters_UpdateBuyMarkers", Characters_UpdateBuyMarkers},
};

// World_Update 1-3: always.
GameStep gWorldStart[] = {
    {"SuperCarry_BeginFrame", SuperCarry_BeginFrame},
    {"StillScreen_StoreState", StillScreen_StoreState},
    {"Hud_TextFrameStep", Hud_TextFrameStep},
    {"WorldInfo_UpdateAnimVisibility", WorldInfo_UpdateAnimVisibility},
    {"Characters_DamageStep", Characters_DamageStep},
    {"Pickups_Step", Pickups_Step},
    {"GamePads_UpdatePlayers", GamePads_UpdatePlayers},
    {"Level_PlayAmbientSfx", Level_PlayAmbientSfx},
    {"Engine_SetPlayerPads", Engine_SetPlayerPads},
    {"Gui_FrameStep", Gui_FrameStep},
    {"MenuInput_Update", MenuInput_WorldStep},
    {"GameMusic_Update", GameMusic_Update},
    {"Music_Update", [] { Music_Update(Game_FrameTime); }},
};
// The world step while playing.
GameStep gWorldPlay[] = {
    {"DynamicLights_BeginFrame", [] { DynamicLights_BeginFrame(gCurrentWorld ? gCurrentWorld->lightPool : nullptr); }},
    // The level scene's own frame hook: the playing animation sets advance.
    {"GameAnimSys_Update", [] { GameAnimSys_Update(gCurrentWorld ? gCurrentWorld->animSys : nullptr); }},
    {"Game_ApplyLayerMask", Game_ApplyLayerMask},
    {"Cutscene_TriggerCheck", Cutscene_TriggerCheck},
    {"Cutscene_Update", Cutscene_Update},
    {"AdaptiveDifficulty_Update", AdaptiveDifficulty_Update},
    {"Camera_WorldStep", Camera_WorldStep},
    {"Characters_SupportSteps", Characters_SupportSteps},
    {"Effects_Step", Effects_Step},
    // The parts' world hook: thrown and released items follow their parts.
    {"Parts_CallWorldHook", Parts_CallWorldHook},
    {"ObjectEffects_Update", [] { ObjectEffects_Update(Game_FrameTime); }},
    {"Characters_SetSupportStep", Characters_SetSupportStep},
    {"Characters_InteractionStep", Characters_InteractionStep},
    {"Characters_DamageTimeStep", Characters_DamageTimeStep},
    {"Specials_Step", Specials_Step},
    {"GameLogic_Step", GameLogic_Step},
    {"Gizmos_Update", Gizmos_Update, StepWhen::NotBuilderPlay},
    // The builder's frame runs while the level is built too, when the gizmos stand still.
    {"Builder_Update", Builder_Update},
    {"Area_ScriptHook", Area_ScriptHook},
    {"Level_ScriptHook", Level_ScriptHook},
    {"LevelScripts_Update", AIGame_LevelScriptsStep},
    {"LevelSound_Step", LevelSound_Step, StepWhen::NoCutscene},
    {"Game_CountDownFirstTimers", [] {
         // The first two countdowns also run during cutscenes, unlike the six further down. A
         // countdown may end slightly below zero: 0.01 less a step of 0.016 leaves -0.006 and then
         // stays there. A test for expiry therefore has to be "0 or below", not "equal to 0".
         for (int i = 0; i < 2; ++i)
             if (gPlayFrame.countdowns[i] > 0.0f)
                 gPlayFrame.countdowns[i] -= Game_FrameTime;
     }},
    {"Characters_PreStep", Characters_PreStep, StepWhen::NoCutscene},
    {"Character_Update", Character_Update, StepWhen::NoCutscene},
    // The moved characters take their poses: locators, layers, riders and carried objects.
    {"Characters_PosePass", Characters_PosePass, StepWhen::NoCutscene},
    {"AIPathControlSys_Update", AIPathControlSys_Update, StepWhen::NoCutscene},
    {"GamePads_RefreshActivePlayers", GamePads_RefreshActivePlayers, StepWhen::Cutscene},
    {"CharActions_RoutinesStep", CharActions_RoutinesStep},
    {"Transformations_Step", Transformations_Step, StepWhen::NoCutscene},
    {"AdaptiveDifficulty_ClearUnlessCheat", AdaptiveDifficulty_ClearUnlessCheat, StepWhen::NoCutscene},
    {"Customiser_Step", Customiser_Step, StepWhen::NoCutscene},
    {"Utility_Step", Utility_Step, StepWhen::NoCutscene},
    {"Support_WorldStep", Support_WorldStep, StepWhen::NoCutscene},
    {"SpecialSfx_Update", [] { SpecialSfx_Update(gCurrentWorld); }, StepWhen::NoCutscene},
    {"Hint_Update", [] { Hint_Update(Game_FrameTime); }, StepWhen::NoCutscene},
    // A cutscene takes the hint off the screen; it fades in again after.
    {"Hint_ClearAlpha", Hint_ClearAlpha, StepWhen::Cutscene},
    {"Paths_UpdateAttached", [] { Paths_UpdateAttached(gCurrentWorld); }, StepWhen::NoCutscene},
    {"Effect_UpdateRain", [] {
         // The slot may be empty, or may refer to an effect flagged kEffectRefVfx. In both cases
         // its index is not one to pass to Effect_UpdateRain.
         const EffectRef rain = gEffectSlots[kEffectSlotRain];
         if (rain.index != kEffectNone && !(rain.flags & kEffectRefVfx))
             Effect_UpdateRain(gCurrentWorld, rain.index);
     }, StepWhen::NoCutscene},
    {"Area_Step", Area_Step, StepWhen::NoCutscene},
    {"Level_Step", Level_Step, StepWhen::NoCutscene},
    // The hub screen over play (the challenge's end) and its timer.
    {"HubScreens_Step", HubScreens_Step},
    {"Bolts_Step", Bolts_Step, StepWhen::NoCutscene},
    {"Game_CountDownTimers", [] {
         // The cutscene test is made inside the step, so countdowns 2 to 7 stand still while one
         // plays and go on afterwards from where they stopped.
         if (gCutscenePlaying)
             return;
         for (int i = 2; i < 8; ++i)
             if (gPlayFrame.countdowns[i] > 0.0f)
                 gPlayFrame.countdowns[i] -= Game_FrameTime;
     }},
    {"Support_Step", Support_Step, StepWhen::NoCutscene},
    {"TakeOver_Step", TakeOver_Step, StepWhen::NoCutscene},
    {"Gizmos_SecondPass", Gizmos_SecondPass, StepWhen::NoCutscene},
    {"Builder_PieceStep", Builder_PieceStep, StepWhen::NoCutscene},
    {"Rails_Step", Rails_Step, StepWhen::NoCutscene},
    {"Support_FourSteps", Support_FourSteps, StepWhen::NoCutscene},
    {"Vehicles_Update", Vehicles_Update, StepWhen::NoCutscene},
    {"Utility_StepZero", Utility_StepZero, StepWhen::NoCutscene},
    {"SpecialSystem_Step", SpecialSystem_Step, StepWhen::NoCutscene},
    {"Lightning_Step", Lightning_Step},
    {"LevelSelectMap_Step", LevelSelectMap_Step},
    {"World_CheckHazardZones", World_CheckHazardZones, StepWhen::NoCutscene},
    {"Ripples_Update", Ripples_Update},
    {"Streaks_Age", Streaks_AgeFrame},
    {"Sparks_Update", [] { Sparks_Update(gCurrentWorld); }, StepWhen::NoCutscene},
    {"ControlMode_Step", ControlMode_Step},
    {"GameCam_PositionPlayers", GameCam_PositionPlayers},
    {"GameCam_Update", GameCam_Update},
    {"GameCam_SecondPass", GameCam_SecondPass},
    {"GameCam_PostStep", GameCam_PostStep},
    {"Game_UpdateSplitViews", [] { Game_UpdateSplitViews(Framework_GetSplitScreen()); }},
    {"SplitScreen_ChooseLayout", [] { SplitScreen_ChooseLayout(Framework_GetSplitScreen(), gCurrentWorld); }},
    {"Gui_PlayerPanelStep", Gui_PlayerPanelStep},
    {"Game_DrawPlayerViews", DrawPlayerViews},
    {"StickCam_Step", StickCam_Step},
    {"CharInstances_Step", CharInstances_Step},
    {"GameCam_SplitStep", GameCam_SplitStep},
    {"Painting_ViewUpdate", Painting_ViewUpdate},
    {"Engine_StreamStep", Engine_StreamStep},
    {"Support_TimeStep", Support_TimeStep, StepWhen::NoCutscene},
    {"ScreenOverlay_TimeStep", ScreenOverlay_TimeStep},
    {"Builder_UpdateObstacleGroups", Builder_ObstacleGroupsStep},
};
// The world step while paused.
GameStep gWorldPaused[] = {
    {"Engine_PausedFlags", Engine_PausedFlags},
    {"Camera_CopyViewCamera", Camera_CopyViewCamera},
    {"LevelSelectMap_Step", LevelSelectMap_Step},
    {"Pickups_PlayerStep", Pickups_PlayerStep},
};
// 6, 8 and 10-12: after either branch.
GameStep gWorldEnd[] = {
    {"Area_EndHook", Area_EndHook},
    {"Level_EndHook", Level_EndHook},
    {"LevelLoading_FrameStep", LevelLoading_FrameStep},
    {"PlayFrame_GlobalSceneUpdate", PlayFrame_GlobalSceneUpdate},
    {"ScreenOverlay_FrameStep", ScreenOverlay_FrameStep},
};
// Kept apart from gWorldEnd because World_Update sets the shader time between the two tables.
GameStep gWorldAfterShaderTime[] = {
    {"Engine_EndOfFrame", Engine_EndOfFrame},
    {"Text_LanguageStep", Text_LanguageStep},
    {"ScreenOverlay_LevelFlagsStep", ScreenOverlay_LevelFlagsStep},
};
// Runs while paused too, after the caller's introDone flag has been cleared.
GameStep gWorldLast[] = {
    {"Transition_LevelChangeStep", Transition_LevelChangeStep},
    {"CharLogic_GameStep", CharLogic_GameStep, StepWhen::NoCutscene},
    {"DoorWeb_Step", DoorWeb_Step},
};
// The one table of World_Update that depends on more than the pause: level flags, the boss flag
// and a playing cutscene can each leave it out.
GameStep gWorldCharacterEnd[] = {
    {"CharLogic_EndStep", CharLogic_EndStep},
    {"Builder_EventStep", Builder_EventStep},
    {"CharActions_Step", CharActions_Step},
};

// Game_LevelChange 1-6, then the restart or the next area.
GameStep gChangeSteps[] = {
    {"Players_UpdateTable", Players_UpdateTable},
    {"Level_DispatchFinished", Level_DispatchFinished},
    {"Level_RunEndCallbacks", Level_RunEndCallbacks},
    // The counts the level left go into the save record before the level goes.
    {"SuperCounters_StoreSavedBlock", [] { SuperCounters_StoreSavedBlock(gSaveData.superCounters); }},
    {"Hint_Dismiss", Hint_Dismiss},
    {"Area_ExitHook", Area_ExitHook},
    {"Level_ExitHook", Level_ExitHook},
    // The characters' level instances and lights go before the level's objects.
    {"CharacterLights_Release", CharacterLights_Release},
    {"FloatingBricks_LevelEnd", FloatingBricks_LevelEnd},
    {"Builder_LevelEnd", Builder_LevelEnd},
    {"Pause_ClearState", Pause_ClearCurrent},
    {"HubScreen_Close", HubScreen_Close},
    {"GameCam_Reset", GameCam_Reset},
    {"Level_ReleaseThings", Level_ReleaseThings},
    // The front end's title objects and pictures were the level's.
    {"FrontEnd_ResetGlobals", FrontEnd_ResetGlobals},
    {"Vehicles_LevelEnd", Vehicles_LevelEnd},
    {"WorldInfo_ReleaseObjects", WorldInfo_ReleaseObjects},
    {"WorldInfo_ReleaseSounds", WorldInfo_ReleaseSounds},
    {"LevelTable_EndLevel", LevelTable_EndLevel},
    {"TakeOver_Reset", TakeOver_Reset},
    {"PadActionMasks_SetDefaults", PadActionMasks_SetDefaults},
};
// A restart skips this table. Whatever must be released on every way out of a level belongs in
// gChangeSteps; the rows here choose, load and prepare for a different level.
GameStep gChangeNext[] = {
    {"DoorDisplays_Stop", DoorDisplays_Stop},
    {"FrontEnd_SetUpNextArea", FrontEnd_SetUpNextArea},
    {"PickupGroup_Release", PickupGroup_Release},
    {"Level_SelectNext", Level_SelectNext},
    {"Characters_ReleaseForLevelChange", Characters_ReleaseForLevelChange},
    {"Characters_CopyControlBits", Characters_CopyControlBits},
    {"LevelMusic_End", LevelMusic_End},
    {"Level_PostLevelEnding", Level_PostLevelEnding},
    {"Level_ClearBumpAllocators", Level_ClearBumpAllocators},
    {"FrontEnd_AreaLoader", FrontEnd_AreaLoader},
    {"StateRecordTable_Reset", StateRecordTable_Reset},
    {"Level_RequestLoad", Level_RequestLoad},
};

// Stage 5300, once a frame before the world update: the current view's own
// camera, behind the character of its player.
GameStep gStageFrameStart[] = {
    {"World_SetViewCamera", [] {
         VirtualSplitScreenCharacter* adaptors[kMaxPlayers];
         for (int32_t i = 0; i < kMaxPlayers; ++i)
             adaptors[i] = gSplitScreenAdaptors[i];
         World_SetViewCamera(&gWorldViewRecord, adaptors, nullptr);
     }},
};
// Run by GameThing_RequestPause once a request is in place, so a refused pause asks for no still
// screen.
GameStep gPauseStillScreen[] = {{"StillScreen_Request", StillScreen_Request}};
// Takes the place of a stage's usual draws while the game speed is 0 or below.
GameStep gStageFrozen[] = {{"Overlay_DrawFrozenFrame", Overlay_DrawFrozenFrame}};
GameStep gStage2600[] = {
    {"Hud_StageDraw3", Hud_StageDraw3, StepWhen::NoCutscene},
    {"Gizmos_DrawPass2", Gizmos_DrawPass2},
};
GameStep gStage4100[] = {{"Vehicles_LateDraw", Vehicles_LateDraw}};
// A table of its own because Vehicles_LateDraw still runs during a pause and this row does not.
GameStep gStage4100Unpaused[] = {{"GameCam_LateDraw", GameCam_LateDraw}};
// Runs in each main pass that is drawn, whichever camera a cutscene uses. The view is selected
// first, and Level_SceneDraw comes last, after the clear, the scene camera and the shadow set-up.
GameStep gStage800Scene[] = {
    {"PlayFrame_SetMainView", PlayFrame_SetMainView},
    // The world's pre-update marks every instance set of its level scene active.
    {"WorldInfo_RefreshSetActivity", [] { WorldInfo_RefreshSetActivity(gCurrentWorld); }},
    {"Level_WorldDraw", Level_WorldDraw},
    {"Sky_Step", Sky_Step},
    {"Backdrop_Step", Backdrop_Step},
    {"Render_ClearScreen", Render_ClearScreen},
    {"Camera_SetSceneCamera", Camera_SetSceneCamera},
    // The main view's matrix of this frame and the last, once the scene camera has set it.
    {"Render_SwapCameraMatrix", Render_SwapCameraMatrix},
    // A playing cutscene's lighting and its shadow and reflection ranges.
    {"Cutscene_SetupShadows", [] { Cutscene_SetupShadows(gCurrentWorld, [](WorldInfo*) { Game_UpdateLighting(); }); }},
    {"Characters_ShadowStep", Characters_ShadowStep, StepWhen::NoCutscene},
    {"Level_SceneDraw", Level_SceneDraw},
};
// Left out while a cutscene shows its own camera.
GameStep gStage800World[] = {
    {"Sky_Draw", Sky_Draw},
    {"Gizmos_Draw", [] { GizmoSys_Draw(1, GizmoWorld_GizmoSys(gCurrentWorld), gCurrentWorld, gGameFixedTimeStep); }},
    {"Area_Draw", Area_Draw, StepWhen::NoCutscene},
    {"Level_Draw", Level_Draw, StepWhen::NoCutscene},
    // While a cutscene plays its gizmos are updated in their place.
    {"Cutscene_UpdateGizmos", [] { Cutscene_UpdateGizmos(gCurrentWorld); }, StepWhen::Cutscene},
    {"DoorWeb_Draw", DoorWeb_Draw, StepWhen::NoCutscene},
    {"Bolts_Draw", Bolts_Draw},
    {"Characters_Draw", Characters_Draw},
    {"Grapples_DrawHeldRopes", [] { GizmoGrappleManager_DrawHeldRopes(gCurrentWorld); }},
    {"ZipLines_Draw", ZipLines_Draw},
    {"Pickups_Draw", Pickups_Draw},
    {"Detonators_Draw", Detonators_Draw},
    {"Game_SetWandLight", [] {
         // Without a framework the clock is 0, which gives the middle strength of 0.8.
         gPlayFrame.wandLight = Game_WandLightStrength(gGameFramework ? gGameFramework->frame.totalTime : 0.0f);
     }},
    {"Gizmos_DrawPass0", [] { GizmoSys_Draw(0, GizmoWorld_GizmoSys(gCurrentWorld), gCurrentWorld, gGameFixedTimeStep); }},
    {"Builder_Draw", Builder_Draw},
    {"Vehicles_Draw", Vehicles_Draw},
    {"Customiser_Draw", [] { Customiser_Draw(Customiser_Of(gCurrentWorld)); }},
};
// Runs under a cutscene's own camera as well. The order matters for the picture: the fades come
// after the particles and parts and so cover them, while ripples and streaks are drawn after the
// fades.
GameStep gStage800Always[] = {
    // The game camera has nothing to do in this pass; its step keeps its place.
    {"GameCam_Stub", GameCam_Stub},
    {"Lightning_Draw", Lightning_Draw},
    // The start-up cutscene's fade in and out over its first and last frames.
    {"StartUpCutscene_DrawOverlay", [] { StartUpCutscene_DrawOverlay(gStartUpCutscene); }},
    {"PostEffects_Draw", PostEffects_Draw},
    {"PlayFrame_DrawParticles", PlayFrame_DrawParticles},
    {"Parts_Draw", [] { Parts_Draw(Paused() ? 1 : 0, RyFrameCounter.load()); }},
    {"Game_MainPassFades", [] {
         // Two places are enough because Game_MainPassFades adds at most one amount for the level
         // and one for the speed. A third fade there needs a longer array here.
         float amounts[2];
         const int32_t n = Game_MainPassFades(gCurrentWorld, gGameSpeed, amounts);
         for (int32_t i = 0; i < n; ++i)
             Screen_DrawFade(amounts[i]);
     }},
    {"Engine_EndOfPass", Engine_EndOfPass},
    {"PlayFrame_GlobalSceneDraw", PlayFrame_GlobalSceneDraw},
    {"Ripples_Draw", Ripples_Draw},
    {"Streaks_Draw", Streaks_Draw},
};
GameStep gStage800Debug[] = {{"Debug_Draw", Debug_Draw}};
GameStep gStage800End[] = {{"PlayFrame_EndOfPass", PlayFrame_EndOfPass}};

// Takes the row count from the array's type, so a table can grow or shrink without a count to keep
// in step.
template <size_t N> void Run(GameStep (&rows)[N]) { GameSteps_Run(rows, N); }

constexpr uint32_t kLevelNoBossChallenge = 1u << 24;
// The comparison is strict: nine hits are not enough, the tenth makes the challenge due.
constexpr int32_t kBossChallengeHits = 9;

// All conditions must hold in the same frame, including a transition level of exactly 0, so the
// challenge waits until a fade has gone completely. A world without a level record is not barred,
// since there is no flag to forbid it. The function records nothing: it stays true in later frames
// until one of the values it reads changes.
bool BossChallengeDue()
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return gPlayFrame.bossFlag == 1 && gCurrentWorld && gCurrentWorld->area &&
           gPlayFrame.areaHitCounter > kBossChallengeHits && !(level && (level->flags & kLevelNoBossChallenge)) &&
           !gTrailer.pauseLatch && !gCutscenePlaying && Transition_Level() == 0.0f;
}

} // namespace

// Handed to World_SetViewCamera at each stage 5300, so it is brought up to date before the world
// update of that frame.
WorldViewRecord gWorldViewRecord;

// Handles one frame of play. The start steps run in any case; after them the frame either switches
// to the level change and stops, or goes through set-up, world update, clocks and end steps. An
// early return advances none of the clocks.
void Game_PlayModeUpdate(KuboGameThing* thing)
{
    Run(gPlayStart);
    // A one-shot request: the flag is cleared once the front end has been refreshed.
    if (thing->refresh) {
        FrontEnd_RefreshStep();
        thing->refresh = 0;
    }
    // Direction 2 with a level below 1 is a fade-out still on its way. At 0.6 the change has to
    // wait; at 1.0 the screen is covered and the level may go.
    const bool fadeOutRunning = Transition_Direction() == 2 && Transition_Level() < 1.0f;
    // Four things must agree: a change is pending, no fade-out is running, a door destination (0
    // or above) has its latch set, and the running level is either -1 or the pending one. With a
    // running index of 3, for example, the change waits while gPendingLevel is null or has another
    // index.
    if (!Level_IsNoChangePending() && !fadeOutRunning && (gDoorDestination < 0 || gPlayFrame.doorChangeLatch) &&
        (gPlayFrame.runningLevelIndex == -1 || (gPendingLevel && gPlayFrame.runningLevelIndex == gPendingLevel->index))) {
        // The players' characters come back in the next level as they leave this one; a restart keeps only
        // who plays. Nothing recorded, nothing to restore.
        if (Players_Snapshot(8) > 0)
            gRestoreMode = gRestartPending ? 2 : 1;
        Game_SetMode(thing, kModeLevelChange);
        return;
    }
    // Placed after the level-change test, so a level about to be left does not have its cutscene,
    // timer and text mode set up once more.
    Run(gPlaySetUp);

    // The frame time is a global that the world's steps share. The clocks below use it as
    // World_Update left it, and the saved value is put back before the end steps.
    const float frameTime = Game_FrameTime;
    // While the overlay's pause byte is set the world does not move, no boss challenge starts and
    // none of the three clocks below advances.
    if (!gPlayFrame.overlayPause) {
        if (BossChallengeDue())
            Run(gPlayBossChallenge);
        // Passes the address of introDone, because World_Update clears the flag partway through
        // its own steps and not at the end.
        World_Update(gCurrentWorld, &thing->introDone);
    }
    // The clocks count different things: this one runs only with a door destination set, the next
    // only inside an area, and levelPlayTime in either case.
    if (gDoorDestination >= 0 && !gPlayFrame.overlayPause)
        gPlayFrame.worldClock += Game_FrameTime;
    if (gCurrentAreaIndex >= 0 && !gPlayFrame.overlayPause)
        gPlayFrame.runClock += Game_FrameTime;
    if (!gPlayFrame.overlayPause)
        gPlayFrame.levelPlayTime += Game_FrameTime;
    Game_FrameTime = frameTime;
    Run(gPlayEnd);

    // Tested last, so a request made during this frame's world update is answered in the same
    // frame. The flag is cleared to make it happen once.
    if (thing->goToTitles) {
        Level_StartTitles();
        thing->goToTitles = 0;
    }
}

// Runs one step of the world. The argument is not used: the steps read gCurrentWorld, so passing
// another world does not change what is updated.
void World_Update(WorldInfo* world, int32_t* introDone)
{
    (void)world;
    Run(gWorldStart);
    // The pause is read here after gWorldStart, so a pause set by one of those rows already
    // counts. It is read again further down: a pause that begins inside gWorldPlay does not switch
    // tables, but it does affect the shader time and the last table.
    if (!Paused())
        Run(gWorldPlay);
    else
        Run(gWorldPaused);
    Run(gWorldEnd);
    // Shaders count in sixtieths of a second.
    gPlayFrame.shaderTime = !Paused() || gGamePauseOverride ? Game_FrameTime / 0.016666668f : 0.0f;
    // These rows see the shader time of this frame. A frame of 0.0333 seconds gives 2.0, and a
    // paused frame without gGamePauseOverride gives 0.
    Run(gWorldAfterShaderTime);
    // The pointer may be null for a caller that keeps no such flag.
    if (introDone)
        *introDone = 0;
    Run(gWorldLast);
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // The mask covers three flag bits, and any one of them is enough to skip the table: 0x40 skips
    // it, 0x100 does not. A missing level record counts as having none of them set.
    if (!(level && (level->flags & 0xE0)) && gPlayFrame.bossFlag != 1 && !gCutscenePlaying && !Paused())
        Run(gWorldCharacterEnd);
}

// Called once for each render stage. Stage 5300 is the frame's bookkeeping; 800, 2600, 3000 and
// 4100 are drawing stages; any other number returns without effect. The time argument is not used.
void Game_RenderStage(KuboGameThing* thing, int32_t stage, float time)
{
    (void)time;
    // Handled ahead of the still-screen and frozen-speed tests, so the frame counts and latches
    // stay correct even when nothing is drawn.
    if (stage == 5300) {
        Run(gStageFrameStart);
        // Any speed other than exactly 1 drops the latch.
        if (gGameSpeed != 1.0f)
            gPlayFrame.speedLatch = 0;
        // A one-shot request that brings both speed factors back to normal.
        if (gPlayFrame.speedReset) {
            gPlayFrame.speedFactors[0] = gPlayFrame.speedFactors[1] = 1.0f;
            gPlayFrame.speedReset = 0;
        }
        const uint32_t count = Game_EngineFrame();
        // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFFF to 1 is 2
        // frames.
        const uint32_t passed = count - gPlayFrame.lastFrameCount;
        // One frame passed means none was skipped, and the result is capped at 2: passed 1 gives
        // 0, passed 3 gives 2, passed 10 also gives 2. Zero is handled separately, because 0 - 1
        // would wrap to a huge unsigned number and come out as 2.
        gPlayFrame.skippedFrames = passed == 0 ? 0 : static_cast<int32_t>(passed - 1 < 2 ? passed - 1 : 2);
        gPlayFrame.lastFrameCount = count;
        thing->introDone = 0;
        // The overlay's pause becomes the framework's pause at the start of the next frame. Until
        // then the byte itself holds the world. Without a framework it is kept, since there is
        // nowhere to hand it to.
        if (gPlayFrame.overlayPause && gGameFramework) {
            gGameFramework->frame.paused = gPlayFrame.overlayPause;
            gPlayFrame.overlayPause = 0;
        }
        return;
    }
    // Stage 3000 passes this test although the switch has no case for it: it draws the frozen
    // frame at speed 0 and otherwise nothing.
    if (stage != 800 && stage != 2600 && stage != 3000 && stage != 4100)
        return;
    // The still screen stands in for the whole picture, so it also comes before the frozen-frame
    // draw.
    if (gPlayFrame.stillScreenShown)
        return;
    // At speed 0 or below each of the four drawing stages shows the frozen frame in place of its
    // own tables. This also means that Game_MainPassFades is reached from here only with a speed
    // above 0.
    if (gGameSpeed <= 0.0f) {
        Run(gStageFrozen);
        return;
    }
    switch (stage) {
    case 2600: Run(gStage2600); break;
    case 4100:
        Run(gStage4100);
        // The overlay's pause byte pauses the late camera draw like the framework's pause.
        if (!gPlayFrame.overlayPause && !Paused())
            Run(gStage4100Unpaused);
        break;
    case 800:
        Run(gStage800Scene);
        if (!(gCutscenePlaying && gPlayFrame.cutsceneOwnsCamera))
            Run(gStage800World);
        Run(gStage800Always);
        // Drawn after the regular tables and before the end of the pass, which has to stay the
        // last step.
        if (gPlayFrame.debugDraw)
            Run(gStage800Debug);
        Run(gStage800End);
        break;
    default: break;
    }
}

// Takes the current level down and returns the mode to enter: the level start for a restart, the
// area preparation for a move to another level. The shared steps run first in both cases.
int32_t Game_LevelChange(KuboGameThing* thing)
{
    (void)thing;
    // Set before the steps, so all of them already find no current area. It also stops the run
    // clock, which needs an index of 0 or above.
    gCurrentAreaIndex = -1;
    Run(gChangeSteps);
    if (gRestartPending) {
        // Both latches of the request go: the restarted level is played, not left again.
        Game_PlayPendingMovie();
        gRestartPending = 0;
        gLevelChangePending = 0;
        return kModeLevelStart;
    }
    Run(gChangeNext);
    // Cleared only after the table, so its rows still see the change as pending.
    gLevelChangePending = 0;
    return kModePrepareArea;
}

// Records a request to pause and leaves the pausing itself to whoever takes it from the thing. At
// most one request exists at a time: another one is ignored while the first is waiting, while the
// game is paused, or outside the two play modes.
void GameThing_RequestPause(KuboGameThing* thing, int32_t padPort, uint8_t byte)
{
    if (!thing || thing->pauseRequest || Paused() || (thing->mode != kModePlayEntering && thing->mode != kModePlay))
        return;
    // Asked before anything is allocated, so a refusal leaves nothing to free.
    if (Gizmos_RefusePause())
        return;
    // Allocated without exceptions: if memory runs out the request is dropped and play goes on.
    // Otherwise the thing holds the only pointer to it, and whoever clears pauseRequest has to
    // delete the object.
    auto* request = new (std::nothrow) KuboGameThingPauseRequest;
    if (!request)
        return;
    request->kind = 1;
    request->padPort = padPort;
    request->byte = byte;
    thing->pauseRequest = request;
    Run(gPauseStillScreen);
}

// Draws either the one scene camera or one camera for each split view. The views are walked by
// their own index, not by player.
void Game_DrawPlayerViews(VirtualSplitScreen* state)
{
    // Begun in either case, because it selects view 0 for the frame.
    PlayerViews_BeginPass();
    if (!state || !VirtualSplitScreen_IsSplit(state)) {
        // A null camera keeps the scene camera as it is, which is what an unsplit screen or a
        // missing split-screen state needs.
        PlayerViews_DrawCamera(nullptr);
        return;
    }
    // Bounded by both the live count and the array size, so a larger viewCount cannot lead past
    // the last view.
    for (int32_t v = 0; v < state->viewCount && v < kSplitViews; ++v)
        PlayerViews_DrawCamera(&state->views[v].camera);
}

namespace {

// An empty player slot counts as not controlled, so callers may pass a null character.
bool ControlledByPlayer(const CharacterInstance* character)
{
    return character && (character->stateFlags & kCharacterPlayerControlled) != 0;
}

// Gives null when the player has no slot, or when the slot number lies outside the array; callers
// test for that and not for an index.
SplitScreenSlot* SlotOfPlayer(VirtualSplitScreen* s, int32_t player)
{
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, player);
    return slot >= 0 && slot < kSplitSlots ? &s->slots[slot] : nullptr;
}

// The index must lie within the array and below the live count. With two live views, 0 and 1 are
// valid, while 2 and the unbound mark -1 are not.
bool ValidView(const VirtualSplitScreen* s, int32_t view)
{
    return view >= 0 && view < kSplitViews && view < s->viewCount;
}

// Shows a character in the slot's view. A slot with a valid view keeps it and only changes the
// owner; otherwise the first free view is taken and marked as used. With two views and view 0 in
// use, the slot gets view 1.
void BindView(VirtualSplitScreen* s, SplitScreenSlot* slot, const CharacterInstance* owner)
{
    if (!ValidView(s, slot->view)) {
        slot->view = -1;
        for (int8_t v = 0; v < kSplitViews && v < s->viewCount; ++v)
            if (!s->views[v].inUse) {
                slot->view = v;
                s->views[v].inUse = 1;
                break;
            }
        // No view was free. The slot stays at -1, no owner is recorded, and the next update tries
        // again.
        if (slot->view < 0)
            return;
    }
    s->views[slot->view].boundCharacter = owner;
}

// The view's entry is cleared first, while the slot still knows its index; the -1 comes last. A
// second call finds no valid view and does nothing, so callers need not check whether one is
// bound.
void ReleaseView(VirtualSplitScreen* s, SplitScreenSlot* slot)
{
    if (!ValidView(s, slot->view))
        return;
    s->views[slot->view].boundCharacter = nullptr;
    s->views[slot->view].inUse = 0;
    slot->view = -1;
}

// Each player's view draws through that player's split camera, with the
// lens the level scene is drawn with; its projection follows.
void AimPlayerView(VirtualSplitScreen* s, int32_t player)
{
    SplitScreenSlot* slot = SlotOfPlayer(s, player);
    // Without a bound view or split cameras there is nothing to aim, and the view keeps its
    // previous camera.
    if (!slot || !ValidView(s, slot->view) || !gGameCamSplit || player >= kGameCamSplitCount)
        return;
    SplitScreenView& v = s->views[slot->view];
    // This copies the whole camera, its matrix included, so it has to come before the player's own
    // matrix is written.
    if (const RYCAMERA* lens = GameFramework_GetViewCamera(gGameFramework, 0))
        v.camera = *lens;
    std::memcpy(v.camera.world, gGameCamSplit[player].output, sizeof v.camera.world);
    // The combined matrix depends on both the lens and the new world matrix. It is worked out
    // after both are in place, and the projection is copied after that; in another order the view
    // would use last frame's values.
    RyCameraUpdate(&v.camera, 0);
    std::memcpy(v.projection, v.camera.viewProj, sizeof v.projection);
}

} // namespace

// Works in two passes: first each player's slot gets or loses its view, then the split between two
// players is placed and their views are aimed. The aiming relies on the bindings made in the first
// pass.
void Game_UpdateSplitViews(VirtualSplitScreen* state)
{
    if (!state)
        return;
    const KuboGameThing* thing = KuboGameThing_Instance();
    const bool playing = thing && (thing->mode == kModePlayEntering || thing->mode == kModePlay);
    // The player count is clamped to the size of PlayerSlots, which the loops below index with it.
    const int32_t count = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t k = 0; k < count; ++k) {
        SplitScreenSlot* slot = SlotOfPlayer(state, k);
        if (!slot)
            continue;
        // Read before the slot is changed, so the branches below judge the binding that the last
        // update left.
        const bool bound = ValidView(state, slot->view);
        if (!playing || gCutscenePlaying || state->layout == 3) {
            // A cutscene or another mode leaves no player view bound.
            ReleaseView(state, slot);
            continue;
        }
        if (ControlledByPlayer(PlayerSlots[k])) {
            // A view that already shows a camera keeps it.
            if (!bound || !state->views[slot->view].boundCharacter)
                BindView(state, slot, PlayerSlots[k]);
            continue;
        }
        const CharacterInstance* leader = nullptr;
        // A slot without a controlled character normally loses its view. With view mode 2, an
        // existing view and no lock it instead shows the first character present that no player
        // controls. With player 0 controlled and player 1 not, the search passes over 0 and finds
        // 1.
        if (bound && !state->locked && state->viewMode == 2)
            for (int32_t j = 0; j < count && !leader; ++j)
                if (PlayerSlots[j] && !ControlledByPlayer(PlayerSlots[j]))
                    leader = PlayerSlots[j];
        if (leader)
            BindView(state, slot, leader);
        else
            ReleaseView(state, slot);
    }
    // Cleared after the loop has used it, so a view mode set from elsewhere counts for one update.
    // During a cutscene it is kept and still applies when the cutscene ends.
    if (!gCutscenePlaying)
        state->viewMode = 0;
    // Two players on screen: their screen distance decides the split, and
    // each view gets its part of the screen.
    const CharacterInstance* first = PlayerSlots[0];
    const CharacterInstance* second = PlayerSlots[1];
    // The split needs exactly two active slots and a controlled character in both of the first two
    // places. The controlled test also rejects null, so the positions below can be read.
    if (playing && !gCutscenePlaying && state->activeSlots == 2 && ControlledByPlayer(first) &&
        ControlledByPlayer(second)) {
        // The distance settles the split first, the regions are then cut from it, and only after
        // that are the two cameras aimed.
        SplitView_PlaceSplit(state, Game_FrameTime, first->position, second->position);
        SplitView_SetRegions(state);
        AimPlayerView(state, 0);
        AimPlayerView(state, 1);
    } else if (state->activeSlots == 2) {
        // One player left: nothing holds the views apart, so the split eases
        // back into one view.
        state->separation = 0.0f;
    }
    // While the screen is whole the frame draws the one view of the level's
    // camera; the players' own views only while it is split.
    state->singleView = VirtualSplitScreen_IsSplit(state) ? 0 : 1;
}

// Pulses between 0.6 and 1.0, twice a second. The clock is turned into an angle of 65536 units to
// a full turn: 0.125 seconds gives 16384, a quarter turn, and so 1.0, while 0.375 seconds gives
// 49152 and 0.6.
float Game_WandLightStrength(float clock)
{
    // A 64-bit angle is needed because a 32-bit one would overflow after 16384 seconds of play.
    // The mask below then keeps only the part within one turn.
    const int64_t angle = RyTruncToInt64(2.0f * clock * 65536.0f);
    return 0.8f + 0.2f * Angle_Sin16(static_cast<uint32_t>(angle & 0xFFFF));
}

// Writes up to two covers into amounts, which must have room for both, and returns how many. The
// credits level at speed 0.25 gives 1.0 and 0.75; an ordinary level at full speed gives none.
int32_t Game_MainPassFades(const WorldInfo* world, float speedFactor, float* amounts)
{
    int32_t n = 0;
    const LevelRecord* level = world ? world->level : nullptr;
    // The level is tested for null first, so a missing level never matches a gCreditsLevel that is
    // null as well.
    if (level && (level->titlesLevel || (level->flags & (kLevelTitles | kLevelStatus)) || level == gCreditsLevel))
        amounts[n++] = 1.0f;
    // The slower the game, the stronger the cover: speed 0.75 gives 0.25. At 1 or above no amount
    // is added, so none is ever negative.
    if (speedFactor < 1.0f)
        amounts[n++] = 1.0f - speedFactor;
    return n;
}
