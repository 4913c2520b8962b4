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
