#pragma once

#include "host/cf/MacTypes.h"

// Chooses the clock GetMilliseconds reads: 1 the uptime clock, anything else
// the raw microsecond clock. Only the first call in a process counts; the
// application makes it at start-up with its setting "Timer".
void SetClockSource(SInt32 source);

// Monotonic milliseconds since system start; safe from any thread.
UInt64 GetMilliseconds();
