#pragma once

#include <cstdint>

struct WorldInfo;

// Once a frame: unless paused or a cutscene runs, plays the level's ambient
// sample (no position) on the voice the level record keeps, so a loop that
// still plays is only refreshed. The game's ambient rule, when installed,
// must agree first. Nothing without a world, a level record or a sample.
void Level_PlayAmbientSfx(WorldInfo* world, int32_t paused);
