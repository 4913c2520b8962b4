#pragma once

// Which surfaces are water.

#include <cstdint>

// Whether a row of the layer table, which the water surface type indexes, is
// water (its flag 8; only "water" has it).
bool Surface_IsWater(int32_t surfaceType);
