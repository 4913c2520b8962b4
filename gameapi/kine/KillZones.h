#pragma once

// The level's two kill-zone lists, asked by the world update's hazard check: the query set-up
// around the default camera within a range, then whether a point lies in a kill zone of one list
// (0 or 1).

#include <cstdint>

void Framework_ZoneQuerySetup(float range);
int32_t Collision_InKillZone(int32_t list, const float* position);
