#pragma once

// The character actions' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Bolts_Step();
void TakeOver_Step();
void TakeOver_Reset();
void CharActions_Step();
void BoltSys_Init();
void SpecialMoves_Configure();

// Per-level resets the level start runs.
void MagicEffects_ResetTables();
void TakeOver_SetupDisplay(struct WorldInfo* world);
