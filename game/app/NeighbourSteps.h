#pragma once

// The gameplay units' and the game core's other steps the frame runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>
#include "game/app/EngineSteps.h"

struct RYCAMERA;


void Support_FrameStep();
void Support_WorldStep();
void Support_Step();
void Support_FourSteps();
void Support_TimeStep();
void Utility_Step();
void Utility_StepZero();
void GameLogic_Step();
void GameLogic_Reset();
void GameLogic_AreaStep();
void GameLogic_LevelStarts();
void Rails_Step();
void Ripples_Update();
void Ripples_Init();
void ControlMode_Step();
void Lightning_Step();
void LevelSound_Step();
void Characters_InteractionStep();
void CharActions_RoutinesStep();
void LevelResources_Step();
void LevelParticles_Reload();
void Streaks_Init();
void Completion_Recount();
void GameFlags_Publish();
// The level start reset with the pending restart as its restart argument.
void Level_StartReset();
void Level_StartReset(int32_t restart);
void World_CheckHazardZones();
void Game_SetupSplitScreen();
void WorldInfo_UpdateAnimVisibility();
void Game_InstallHooks();
void ControlsOverlay_Configure();
void GamePads_UpdatePlayers();
void GamePads_RefreshActivePlayers();
void Game_HooksStep();
void GameSound_LevelStep();
void Level_PlayAmbientSfx();
void LevelMusic_End();
void Game_LevelStartHook();
void GameOptions_SetLowBits();
void StickCam_Step();
void Hint_Dismiss();
// The main pass's draws of neighbours without a draw of their own yet.
void PlayFrame_SetMainView();
void Sky_Step();
void Backdrop_Step();
// The main pass's clear: one colour (mode 0x1F00) at depth 1.0.
constexpr uint32_t kPlayClearSingleColour = 0x1F00;
void Render_ClearScreen();
// The main view's last two view matrices: each swap flips the current slot and copies the view's
// matrix into it; the first swap after a reset fills both.
struct CameraMatrixPair {
    float matrices[2][16] = {};
    int32_t current = 0;
    uint8_t reset = 1;
};
extern CameraMatrixPair gCameraMatrixPair;
void Render_SwapCameraMatrix();
void Render_ResetCameraMatrices();
void Sky_Draw();
void Bolts_Draw();
void Pickups_Draw();
void Builder_Draw();
void Lightning_Draw();
void PostEffects_Draw();
void PlayFrame_DrawParticles();
// A full-screen fade of the given amount (0 to 1) over the pass.
void Screen_DrawFade(float amount);
void Engine_EndOfPass();
void PlayFrame_GlobalSceneDraw();
void Ripples_Draw();
void Debug_Draw();
void PlayFrame_EndOfPass();
// The player views' pass and one player view's camera.
void PlayerViews_BeginPass();
void PlayerViews_DrawCamera(const RYCAMERA* camera);

void GamePads_Init();
// The pads' join step for a join request; the handled word is set on success.
struct FrameworkEventData;
void GamePads_JoinStep(FrameworkEventData* event);
struct WorldInfo;
// 1 when a second player may drop in now (null: the current world).
int32_t GamePads_CanPlayerJoin(const WorldInfo* world);
// The save-slot progress query: the game data and the completion percentage.
void GameData_FillSaveProgress(FrameworkEventData* event, float percent);
void GameSound_Play(int32_t id);
void Specials_OnObjectCreated(FrameworkEventData* event);
void Specials_OnObjectDestroyed(FrameworkEventData* event);
void GamePads_OnInputEvent(FrameworkEventData* event);
void Render_TellMenuResult();
void Flocks_SetDefinitionTable();
void Creatures_SetGameTable();
void Creatures_SetDefaultList();
void IconTemplate_LoadMask();
void GameRules_ApplyCharacterDefaults();
void AbilityPrompts_ResetTables();
void DoorAbilities_Lookup();
void DefaultAbilities_Lookup();
void MessageSystem_Create();

// Start-up installation's neighbours: the level and area tables' set-up, the collection file and
// set-up, the default ladder, the techno gizmo tables, the special-thing registry, the take-over
// hooks, the language texts and the sound-effect table.
void LevelTable_SetupArrays();
void AreaTable_SetupFromCursor(uint8_t** cursor, uint8_t* end);
void Ladder_InitDefault();
void TechnoGizmo_InitTables();
void SpecialThing_Register(const char* name, float radius, void (*callback)());
void LanguageText_InitTables();
// The save-data start-up's neighbours: the sound layer's two option routines, the GUI's "DontDraw"
// scene group and the level builder's editor.
void GameSfx_ApplyOptions(const uint8_t* options);
void GuiSceneGroup_LookUpDontDraw();
void Builder_CreateEditor(uint8_t** cursor, uint8_t* end);

// Per-level resets the level start runs.
void GameProgress_Reset(struct WorldInfo* world);
void CharActionRoutines_Reset();
void CharInteraction_Reset();
void LevelResources_Reset(struct WorldInfo* world);
void RedLetter_Lookup(struct WorldInfo* world);
void GameInterface_LevelStartHook(int32_t value);
void Pickups_LevelReset(struct WorldInfo* world);
