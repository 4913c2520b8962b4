#pragma once

// The level's walkable ground below a position.

// The level's ground below the position when its surface is walkable (flag 2
// of its surface-type entry), else kNoGroundHeight.
float Game_GetWalkableGroundHeight(const float* position);
