#pragma once

// The main window, the Direct3D object with the adapter's answers, the
// shader-model level and the single-instance guard.

#include "Pellum/WinTypes.h"
#include "ry2api/rycore/ryd3dstate.h"

#include <cstdint>

// The window the engine draws into; 0 until one was adopted.
extern HWND RyMainWindow;
// The window adopted last (for the single-instance guard).
extern HWND RyLastAdoptedWindow;
// Incremented on every adoption.
extern int32_t RyWindowSetupCount;
extern uint8_t RyMainWindowCreated;
// Start-up option 87: no single-instance check when a window is adopted.
extern uint8_t RySkipInstanceCheck;

// Creates the Direct3D object (a fatal error without one) and reads the
// adapter's capabilities, identifier and desktop mode and shape.
void RyDirect3DInit(RyD3DState* state);
// Settles RyShaderModelLevel once; a machine below the minimum gets the
// "machine unable to run this game" message through the fatal handler. Returns 1.
int RyShaderModelCheck();
// The "machine unable to run this game" message in the engine language.
const char* RyMinimumSpecMessage(int32_t language);

// Left and top of a window of the given size from the settings: negative
// values centre it on the desktop.
void RyMainWindowPlacement(int32_t* left, int32_t* top);
// Registers "VendrelWindow" and creates the main window; 1 when it was adopted.
int RyCreateMainWindow(HINSTANCE instance, int showCommand, int iconId);
// The single-instance guard and the adoption; 0 when another instance runs.
int RyAdoptWindow(HWND window, int showCommand);
