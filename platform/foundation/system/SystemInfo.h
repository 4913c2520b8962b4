#pragma once

#include <cstdint>

// The system version as BCD (0x1068 for 10.6.8); 0 when it cannot be asked.
uint32_t GetSystemVersion();
// The number of processors; 0 when it cannot be asked.
int GetProcessorCount();
