#pragma once

// The current keyboard layout: which character a key types, which key
// types a character, the keys' names and the layout's language. The layout
// is SDL's keymap, read once per process; a change of layout while running
// is not seen.

#include "host/cf/MacTypes.h"

#include <cstdint>
#include <string>

class CString;

// A layout as characters (Unicode) per Mac key code 0 to 127, 0 where the
// key types nothing, and the language code ("fr", "en_GB").
struct KeyboardLayoutTable {
    uint32_t plain[128] = {};
    uint32_t shifted[128] = {};
    std::string language;
};

// Replaces the layout read from the system (null returns to it); the
// tables built from it, and the key names, are built afresh.
void SetKeyboardLayoutTable(const KeyboardLayoutTable* layout);

// The low byte of the character the key types (with Shift when shifted): 0
// with the byte set (0 when the key types nothing), -50 for a null output,
// a key code above 126 or a layout that cannot be read.
OSStatus GetCharForKeyCode(UInt32 keyCode, bool shifted, UInt8* out);
// The key that types the character without modifiers (a lower-case
// letter's key also under its capital), 0xFFFF when none.
UInt16 GetKeyCodeForChar(UInt8 character);
// The key's name for control settings: the "KeyNames" text when longer than
// one character, else the key's character upper-cased, else "UNKNOWN".
CString GetKeyName(UInt32 keyCode);
// The foundation's language number of the layout's language; 0, or -50 for
// a null output.
OSStatus GetKeyboardLanguage(SInt32* out);
inline OSStatus GetKeyboardLayoutLanguage(SInt32* out)
{
    return GetKeyboardLanguage(out);
}
