#pragma once

#include <cstdint>

// Adds an amount of studs to a counter: with apply extras (and the extras not
// suspended) the amount is multiplied by 2, 3, 4, 6, 8 and 10 for each
// multiplier extra switched on; the sum saturates at INT64_MAX and, with
// round to 10, is rounded down to a multiple of 10.
void Studs_AddScaled(int64_t* counter, int64_t amount, int32_t applyExtras, int32_t roundTo10);
