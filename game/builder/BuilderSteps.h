#pragma once

// The level builder's steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Builder_Update();
void Builder_PieceStep();
void Builder_LevelEnd();
void Builder_EventStep();
void Builder_ResetLevelState();
void Builder_LoadDefaultScene();

// Per-level resets the level start runs.
void BuilderHud_Reset(struct WorldInfo* world);
