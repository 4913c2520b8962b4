#pragma once

// The main window's procedure: the engine's view of the window (active or
// not, client size, screen shape), the hidden cursor in full screen, and the
// close request turned into a quit request.

#include "Pellum/WinUser.h"

#include <cstdint>

// 1 while the window is active.
extern uint32_t RyAppActive;
// The client size the window procedure last saw.
extern uint32_t RyClientWidth;
extern uint32_t RyClientHeight;
// The engine's current screen shape: the detected one when the setting is 3
// (automatic), else the setting.
extern int32_t RyScreenShape;

LRESULT RyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline LRESULT RyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return RyWindowProc(window, message, wParam, lParam);
}
