#pragma once

#include "host/cf/MacTypes.h"
#include "host/events/EventLoop.h"

// Runs the application event loop for exactly as long as the callback: the
// loop's first (one-shot) timer calls it, and its return quits the loop.
typedef void (*MainLoopCallback)();
void RunMainEventLoop(MainLoopCallback callback);
void MainLoopTimerProc(host::events::TimerId timer, void* userData);
