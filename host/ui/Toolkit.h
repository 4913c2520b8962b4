#pragma once

#include <string>

// The GTK 3 toolkit under the windows, views and controls of host/ui. Main
// thread only.
namespace host::ui {

// Opens the toolkit on the display in DISPLAY; false when there is none.
bool InitToolkit();
bool IsToolkitReady();
// Handles every toolkit event that is pending, without waiting.
void PumpToolkit();
// Pumps the toolkit and the host event loop's timers and events together for
// at most the given seconds, or until done() (when given) returns true.
bool RunToolkitFor(double seconds, bool (*done)(void*) = nullptr, void* userData = nullptr);

// For tests and tools without a display: starts a private X server (Xvfb,
// its display number chosen by the server) and points DISPLAY at it, once
// per process; the server is stopped when the process exits. True when
// DISPLAY is set afterwards.
bool EnsureDisplay();

} // namespace host::ui
