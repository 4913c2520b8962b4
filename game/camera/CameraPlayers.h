#pragma once

// The players as the cameras see them, read from the characters in the
// player slots: the game's own answers to the cameras' player questions.

#include <cstdint>

struct CamPlayer;

// The number of player slots holding an active character.
int32_t GameCam_CountPlayers();
// Slot k's character (0..7); 0 when the slot holds none or it is not active.
int32_t GameCam_ReadPlayer(int32_t slot, CamPlayer* out);
// 1 while the current level's camera socks are attached.
int32_t GameCam_LevelHasSocks();
// 1 while the current level's shop shows its own camera, with its eye and target.
int32_t GameCam_ShopView(float* eye, float* target);

// The game's state as the cameras read it.
uint32_t GameCam_FrameCounter();  // the framework's frame count
float GameCam_GameTime();         // the play timer
int32_t GameCam_Paused();         // the game core's pause flag
int32_t GameCam_FreeRoam();       // the area's free-roam word
uint32_t GameCam_LevelFlagWord(); // the current level's first flag word (0 none)
int32_t GameCam_IsBuilderLevel(); // second flag word bit 0x2
// The level file's narrow_socks flag, or second flag word bit 0x80.
int32_t GameCam_NarrowSocksLevel();
// The level's split orientation (1 vertical, 2 horizontal, 0 none).
int32_t GameCam_SplitOverride();
// 1 while entry index of the extras table is switched on.
int32_t GameCam_ExtraOn(int32_t index);
// The game random number scaled to 0..1.
float GameCam_RandomUnit();
// The current area may use the builder (area flag 0x1000000).
int32_t GameCam_BuilderArea();
// The builder plays its level (test play from the builder or the start points).
int32_t GameCam_BuilderPlayMode();
// The upper and lower weights of the player's split-screen view; 0 when it has none.
int32_t GameCam_ViewLookWeights(int32_t player, float* upper, float* lower);
// Restarts the split-screen state's split decision.
void GameCam_RequestResplit();
