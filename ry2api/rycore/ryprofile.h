#pragma once

#include <cstdint>

// Marks the start and end of a timed section. There is no profiler on this
// platform: both do nothing and the stop returns 0.
void RyProfileStart();
int32_t RyProfileStop();
