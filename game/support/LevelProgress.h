#pragma once

// The level progress record of the level as played (the world's first slot) or of the spare record.

#include <cstdint>

struct WorldInfo;

// Resets the record from nothing: the world's special objects, gizmos, flow boxes and animation
// objects as loaded, the raw state cleared (its float at byte 40 2,000,000.0).
void LevelProgress_Reset(WorldInfo* world, int32_t second);
