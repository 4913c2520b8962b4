#pragma once

// The level's sound preload: the samples a level's gizmos, special objects,
// bolt types and cutscenes play are marked needed when the level starts, so
// the sample bank has them loaded before they are asked for.

struct WorldInfo;

// Nothing for the titles and credits levels.
void LevelSfx_Preload(WorldInfo* world);
