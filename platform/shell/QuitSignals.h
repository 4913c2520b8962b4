#pragma once

// SIGINT and SIGTERM end the application with status 0 at any point: the
// signal asks the running loop to quit (the game's loop through the
// application's quit event), and a process that has not ended within the
// grace time exits at once. The settings store and the saves are written
// through temporary files and renames, so neither is left half-written.
namespace shell {

// Installs the handlers once; call from main before any other thread starts.
void InstallQuitSignals(double graceSeconds = 1.2);

// What the main thread does on a quit signal while the toolkit's loop runs
// (the options dialog quits as its Quit button does); null for nothing.
using QuitSignalHandler = void (*)(void* data);
void SetQuitSignalHandler(QuitSignalHandler handler, void* data);

// True once a quit signal arrived.
bool QuitSignalReceived();

} // namespace shell
