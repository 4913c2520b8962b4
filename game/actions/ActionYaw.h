#pragma once

// The yaw an action turns a character to, from a direction on the ground.

#include <cstdint>

// The 16-bit yaw (65536 per turn) of the direction (dx, dz); dx 0 gives 0
// ahead and 0x8000 behind.
uint16_t Action_YawTowards(float dx, float dz);
