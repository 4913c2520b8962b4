#pragma once

// The level's visual-effect player as the game's rows reach it.

#include <cstdint>

// Starts the named effect at a point with an identity orientation; the
// effect's id, or -1 when it could not start.
int32_t LevelVfx_StartAt(const char* name, const float* position);
