#pragma once

// The level's steps in the play frame, its start-up and the game thing's
// update: the main pass's level draws, the level exit, the game-wide timed
// effects' load and the split-screen phase step.

#include <cstdint>

// The framework's level draw follows the current world's level scene (none
// without a world or a drawable scene); the scene draw draws it through the
// framework (per view when split).
void Level_WorldDraw();
void Level_SceneDraw();
// The scripts' EarlyUpdate hooks, area then level, in the gameplay draw.
void Area_Draw();
void Level_Draw();
// Leaving the level: the game thing's level change (the mode is not read).
void Level_ExitRoutine(int32_t mode);
// "stuff\\general.par" as the game-wide timed effects (slot 0); a missing
// file is skipped.
void Effects_LoadGeneralPar();
// The particle frame, once a frame whoever asks first.
void Effects_Step();
void SplitScreen_FrameStep();
