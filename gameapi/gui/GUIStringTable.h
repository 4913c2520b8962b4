#pragma once

// The framework's screen texts by slot, resolved from the string banks once
// the language is known, and the title texts.

#include <cstddef>
#include <cstdint>

constexpr int32_t kFrameworkLabelSlots = 60;
constexpr int32_t kSystemTextSlots = 121;

extern const char* GAMENAME;
extern const char* GAMETITLE;
extern const char* GAMESUBTITLE;
// A missing id leaves the bank's blank marker in its slot.
extern const char* FrameworkLabelTable[kFrameworkLabelSlots];
// A missing id shows the id itself.
extern const char* SystemTextTable[kSystemTextSlots];
// The framework's two text tables: the first loaded into bank 0, the second
// (the labels) into bank 3.
extern const char* gGUIFrameworkStringTables[2];

// The text of an id, or the id when the banks lack it (or hold a blank).
const char* GUIText_LookupText(const char* id);
// Loads the table into bank 3 with the current language's column and fills
// the title texts and the label table.
void GUIText_LoadFrameworkLabels(const char* table);
const char* SystemTextId(int32_t slot);

// Formats the text with the arguments when its conversions are exactly the
// given ones ('d' an int, 's' a string, 'f' a double; "%%" passes), else
// copies it as it stands: a bank text must not read past the arguments.
void GUIText_FormatWith(char* out, size_t size, const char* format, const char* conversions, ...);
// Whether the text's conversions are exactly the given ones.
bool GUIText_FormatMatches(const char* format, const char* conversions);
