#pragma once

#include "Pellum/WinTypes.h"

// The game's Windows-style program entry: runs the whole game (engine
// start-up, the framework's frame loop, shutdown) and returns 0. The shell
// calls it once, on the main thread, from its first event-loop timer, with
// (module handle, 0, command line, 0).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

typedef int (*GameEntryFunction)(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                                 int showCommand);
