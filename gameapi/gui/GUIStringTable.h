#pragma once

// The framework's screen texts by slot, resolved from the string banks once
// the language is known, and the title texts.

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
