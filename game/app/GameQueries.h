#pragma once

// Small answers from the game's own objects: the global "Player2Active"
// message and the current level scene's zones.

#include <cstdint>

// The float of the global "Player2Active" message (null: none).
float* Game_Player2ActiveValue();
// The current level scene's zone holding the point (-1 none).
int16_t Scene_ZoneAt(const float* point);
