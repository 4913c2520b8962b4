#pragma once

// The HUD's, text's and overlays' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

// The freeze decision of the frame (the still behind menus and fades).
void ScreenOverlay_Step();
// Resets the two game panels when present.
void GamePanels_Reset();
// The game's HUD panel thing, made once at start-up in the global container,
// which updates it every frame; nothing when it exists already.
void GamePanel_Create();
// The game's HUD over the play frame (the GUI's full-screen stage), while the
// game is not paused and no menu is shown.
void GamePanels_Draw();
void StillScreen_Request();
void Hud_TextFrameStep();
// The text modes the HUD manager and the screen overlay print with, set each
// play frame from the game data.
extern int32_t gHudTextMode;
extern int32_t gOverlayTextMode;
void Hud_SetTextMode();
void ScreenOverlay_SetTextMode();
void ScreenOverlay_TimeStep();
void ScreenOverlay_FrameStep();
void Text_LanguageStep();
void ScreenOverlay_LevelFlagsStep();
void Overlay_DrawFrozenFrame();
void Text_LevelStep();
void KuboGameText_LoadFont();
void KuboGameText_Init();
void TorpedoPackets_InitPerm();
// Hands the status engine the game's page table and configuration.
void StatusScreen_Register();
void Hints_InitGame();
void GameMessages_InitPerm();
void ScreenDraw_InitMaterial();
// The HUD's pending word: set by the HUD while it waits on work of its own,
// cleared once the start-up has loaded the permanent data.
extern int32_t gHudPending;
void Hud_ClearPending();
// The 2-D screen drawing's permanent set-up: the still screen and the
// overlay materials.
void ScreenDraw_InitPerm();
// The screen drawing back to its state between levels.
void ScreenDraw_Reset();
// Writes the glyph name of a known action word, else leaves out unchanged.
void ButtonName_MapAlias(const char* action, char* out);
void Hud_StageDraw3();

// The status display after a save was loaded: its two counter blocks from the game data, its reset
// and the front end told.
void StatusHud_RefreshCounters();
void StatusHud_Reset(int32_t mode);
void FrontEnd_StatusLoaded();
