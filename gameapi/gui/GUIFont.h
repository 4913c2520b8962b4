#pragma once

// GUI fonts in their 16 layer copies, and the button fonts whose glyphs
// U+0531 to U+0544 are pad-button pictures: a default set per platform and
// three shaped after controller families, chosen by the pad on port 0.

#include <cstdint>

struct RyQFnt;

namespace GameGUI {
class GUIFont;
}

enum GUIButtonSet : int32_t { kButtonSetDefault, kButtonSetLogitech, kButtonSetPS, kButtonSetMadCatz, kButtonSets };

struct GUIButtonFontSet {
    RyQFnt* base = nullptr;
    RyQFnt* copies[16] = {};
};
GUIButtonFontSet& GUIButtonFonts_Set(int32_t set);

// The default set's file: "framework-data\gui\Font\buttons_" and the GUI
// platform's name.
void GUIButtonFonts_DefaultFileName(char* out, uint32_t capacity);
// Loads the missing copies (all again with force) of the four sets and
// copies their button glyph widths into every GUI font.
void GUIButtonFonts_Load(int32_t force);
void GUIButtonFontSet_Load(int32_t force, RyQFnt** copies, RyQFnt** base, const char* setName);
// The set a controller device kind selects (1 XBox ... 11 Standard, 0 none).
int32_t GUIButtonFonts_SetFor(int32_t deviceKind);
// The button font of a layer for a device kind: the selected set's copy,
// else the default set's.
RyQFnt* GUIButtonFonts_ForDevice(int32_t deviceKind, int32_t layer);
// The same for the pad on controller port 0 (no pad: the default set).
RyQFnt* GUIButtonFonts_ForPort0(int32_t layer);
// The device kind of a pad slot.
int32_t GamePad_GetDeviceKind(int32_t slot);
// Where the device kind of a slot comes from (tests put a fixed answer in).
extern int32_t (*gGUIPadDeviceKind)(int32_t slot);

// The layer of a render order: 0xFF the current draw layer; held to 0-15.
int32_t GUIFont_Layer(int32_t renderOrder);
// Releases the materials of a font and its layer copies and forgets them.
void GUIFont_ReleaseCopies(RyQFnt** base, RyQFnt** copies);
