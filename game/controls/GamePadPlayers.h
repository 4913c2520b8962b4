#pragma once

// The per-frame pad update of the players: every player's pad read, a player
// whose pad went away dropped, the idle times, and Start (or Escape) asking
// for the pause menu or the resume.

#include <cstdint>

struct WorldInfo;

// The keyboard, which the update reads beside the pads, from the engine's key
// state and pad ports.
// 1 when the key (a DirectInput key code) went down this frame.
int32_t PadPlayers_KeyPressed(int32_t key);
// The port whose device is the keyboard (1 before 0), -1 none.
int32_t PadPlayers_KeyboardPort();

// The update's game-wide words.
struct PadPlayerState {
    int32_t pausingPlayer = -1;
    int32_t pauseByKey = 0;
    int32_t inputLock = 0;   // non-zero: no Start handling
    int16_t excludedAction = -1;
    int32_t excludedAreas[2] = {-1, -1}; // areas where nobody is dropped
    int32_t reads[8] = {};               // this frame's read results
};
extern PadPlayerState gPadPlayers;

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyPause = 197;

void GamePads_UpdatePlayers(const WorldInfo* world);
