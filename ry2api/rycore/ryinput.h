#pragma once

// The engine's input start-up, the per-frame pad update, the keyboard read
// and the platform's key names.

#include "Pellum/WinTypes.h"

#include <cstdint>

class CString;

// Creates the input object and enumerates the devices once.
void RyInputInit(HWND window, HINSTANCE instance);
// Enables input device 10 to 13.
void RyInputEnableDevice(int32_t device);
// The mouse-type flag the input system reports.
int32_t RyInputMouseType();
// The first two bytes of the input system (start-up codes 91 and 90).
void RyInputSetSelection(uint8_t first, uint8_t second);
// Frees the 16 pad slots and clears the four port records; makes the default
// pad record and one for each pad whose holder is given (pads 0 to 3), its
// address stored in the holder: the view of port 0 to 3 (RyPadPortViews).
void RyPadRecordsInit(void** const holders[4]);
// Polls the pads once per frame.
void RyPadUpdate();
// Whether the pads were polled since the last input latch: a second poll in
// the same frame finds every device already read and reports none connected.
bool RyPadPolledThisFrame();
// Refreshes the primary controller view from its pad record.
void RyPadReadPrimary();
// The input context's frame latch (the first step of the frame end).
void RyPadInputLatch();
// Flips the double-buffered key state and reads the keyboard; the new half.
uint8_t* RyKeyboardRead();
// With kind 3 a DirectInput key code to the platform's key code (0 for none).
int32_t RyKeyCodeTranslate(int32_t kind, int32_t unused, int32_t keyCode);
// Whether a DirectInput key code stands for a platform key at all: the
// translation's 0 means none but is also the platform code of one key.
bool RyKeyCodeHasPlatformKey(int32_t keyCode);
// The current layout's name for a platform key code, "UNKNOWN" without one.
void RyKeyNameQuery(int32_t platformKeyCode, CString& out);
