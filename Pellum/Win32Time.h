#pragma once

#include "Pellum/WinTypes.h"

// The performance counter of the Win32 layer.

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
