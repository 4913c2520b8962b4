#pragma once

// Which game the core runs: a game id chosen from the command line, and the
// game object created for it.

#include <cstdint>

class IKuboGame;

// The position of the chosen id (0 before option parsing, 1 after the reset).
extern int32_t GameId_Index;
// The null-terminated id table; entry 1 is this game's own id.
extern const char* const kGameIdTable[7];
// The engine's target frame rate, set when the game object is created.
extern float Game_TargetFrameRate;

void GameId_Reset();
// 1 and the index stored when the token matches an entry (case-insensitive).
int32_t GameId_Select(const char* token);
// DovanGame for index 1, else DefaultGame; stored as the game object, its id
// written to gameName (when given), then its Initialise runs.
IKuboGame* GameId_CreateGame(const char** gameName);
