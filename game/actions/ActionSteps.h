#pragma once

// The character actions' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include "game/actions/TakeOver.h"

#include <cstdint>

void Bolts_Step();
// The kept mounts' snapshot of the frame (TakeOver.h holds the take-over state).
void TakeOver_Step();
void CharActions_Step();
void BoltSys_Init();
void SpecialMoves_Configure();

