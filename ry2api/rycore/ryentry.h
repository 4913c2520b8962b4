#pragma once

// The game entry's state: the command line turned into the argument vector
// the framework receives, the engine options taken out of it, and the engine
// language chosen from the platform's preferred localisation.

#include "Pellum/WinTypes.h"

#include <cstdint>

constexpr int RY_ARGV_ENTRIES = 104;
constexpr int RY_MODULE_PATH_BYTES = 1024;

// Entry 0 is the module path; later entries point into the command line,
// which the tokeniser cuts in place. Arguments past the table's end are dropped.
extern char* RyArgv[RY_ARGV_ENTRIES];
extern int32_t RyArgc;
extern char RyModulePath[RY_MODULE_PATH_BYTES];

// Entry state, kept for the whole run.
extern HINSTANCE RyInstance;
extern LPSTR RyCommandLine;
extern int32_t RyShowCommand;

// 1: frames keep running while the window is not active; 0: the game pauses.
extern int32_t RyProcessWhenUnfocused;
inline int32_t& RyNoFocusProcess = RyProcessWhenUnfocused;

// Turns the line (cut in place; it must live for the run) into RyArgv/RyArgc
// and applies the engine's options, which never reach the framework.
void RyParseCommandLine(char* line);

// With false switches off the hot keys of the accessibility features that
// are off; with true puts the saved records back.
void RyAllowAccessibilityShortcutKeys(bool allow);
// Reads the three accessibility records into the saved copies.
void RySaveAccessibilityState();

// Sets the engine language from the platform's preferred localisation and
// returns it.
int32_t RyDetectSystemLanguage();
// Settles the engine language from the 23 supported-language flags; returns 1.
int32_t RySelectLanguage(const int32_t* supported);

// The shell's answer to the localisation query; replaceable for tests.
// Returns the position as text (as the shell gives it) into out.
typedef void (*RyLocalisationQuery)(char* out, int size);
RyLocalisationQuery RySetLocalisationQuery(RyLocalisationQuery query);
