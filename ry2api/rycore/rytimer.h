#pragma once

// Engine ticks: performance-counter ticks since the base taken by RyTimerInit.

#include <cstdint>

struct RyTicks {
    uint32_t low;
    int32_t high;
};

void RyTimerInit();
// Ticks since the base. A reading equal to the base gives 0; a reading below
// it (the counter wrapped) has 0x7FFFFFFFFFFFFFFF added first.
void RyGetTicks(RyTicks* out);
// The arithmetic of RyGetTicks for one counter reading against a base.
RyTicks RyTicksFromReading(int64_t reading, int64_t base);
void RyTicksSub(RyTicks* out, const RyTicks* a, const RyTicks* b);
// 0 while the frequency is 0 (before RyTimerInit).
float RyTicksToSeconds(const RyTicks* ticks);
float RyTicksToMs(const RyTicks* ticks);

// The stored base and frequency (for inspection).
RyTicks RyTimerBase();
RyTicks RyTimerFrequency();
