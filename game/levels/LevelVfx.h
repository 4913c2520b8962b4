#pragma once

// The level's visual-effect player as the game's rows reach it.

#include <cstdint>

// Starts the named effect at a point with an identity orientation; the
// effect's id, or -1 when it could not start.
int32_t LevelVfx_StartAt(const char* name, const float* position);
// Whether the effect of that id still runs in the level.
bool LevelVfx_IsAlive(int32_t id);
// The running effect moved to a point (its orientation kept).
void LevelVfx_MoveTo(int32_t id, const float* position);
void LevelVfx_Stop(int32_t id);
// The beam of the named definition from start to end, started or refreshed
// under the caller's handle (-1: none yet); nothing without the definition.
void LevelVfx_Beam(int32_t* handle, const char* definition, const float* start, const float* end);
