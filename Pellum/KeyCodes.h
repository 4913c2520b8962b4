#pragma once

#include <cstdint>

// The fixed table of physical keys in four code sets: 0 Mac virtual key
// code, 1 scan code, 2 Windows virtual key, 3 DirectInput key code.
enum : int { kKeySetMac = 0, kKeySetScan = 1, kKeySetVirtual = 2, kKeySetDirectInput = 3 };

// The first row holding the code; -1 for an unknown source set or code, 0 for
// an unknown target set.
int32_t ConvertKeyCode(int from, int to, uint32_t code);
// With useLayout, letters follow the current keyboard layout: a letter's
// virtual key names the key that types it, and a key whose virtual key is a
// letter gives the letter Shift types on it.
int32_t TranslateKeyCode(int from, int to, uint32_t code, bool useLayout);
// The Mac key code of an SDL scancode, -1 when the key has none.
int32_t MacKeyCodeFromSDLScancode(int scancode);
// Whether a scan code is an extended key.
bool IsExtendedScanCode(int32_t scan);
