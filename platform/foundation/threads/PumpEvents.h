#pragma once

#include "host/cf/MacTypes.h"

// A thread of the framework's cooperative kind: the kernel thread id.
typedef UInt32 ThreadID;
constexpr ThreadID kNoThreadID = 0;

// The kinds of work PumpEvents does.
enum : UInt32 {
    kPumpThreads = 1,         // let other threads run
    kPumpEvents = 2,          // receive and dispatch pending events (main thread)
    kPumpMovies = 4,          // give movies time
    kPumpSystemActivity = 8,  // tell the system the user is active
    kPumpAll = 15,
};

// Dispatches pending work for code that waits or runs long. Times in
// seconds: returns at once when less than minInterval has passed since the
// last pump; each event receive waits up to eventTimeout; the kinds run at
// least once and again until duration has passed. Off the main thread the
// event part is skipped and the event time-out is slept instead. Returns the
// first failure of a thread yield or of the activity report, else 0.
OSStatus PumpEvents(UInt32 flags, double minInterval, double eventTimeout, ThreadID thread, double duration);

// Whether the system's activity report can be called.
bool CanUpdateSystemActivity();

// The movies part of the pump; the movie player installs it. Null removes it.
typedef void (*MovieTaskProc)();
void SetMovieTaskProc(MovieTaskProc proc);
