#pragma once

// The engine's current language and the front end's language table.

#include <cstdint>

constexpr int32_t RY_LANG_COUNT = 21;   // ids 0 to 20 have names
constexpr int32_t RY_LANG_NONE = 23;    // no language; ends the table

extern int32_t RyLangCurrent;
extern int32_t RyLangTerritory;

int32_t RyLangGetCurrent();
void RyLangSetCurrent(int32_t id);
// The upper-case name of the current language; ids outside 0 to 20 give "ENGLISH".
const char* RyLangGetName();
const char* RyLangNameOf(int32_t id);
int32_t RyLangGetTerritory();

struct RyLanguageRow {
    int32_t id;
    const char* displayName; // UTF-8
    const char* folder;
    const char* font;
    float scales[6];
};
// In the order of the language menu, ended by a row with id 23.
extern const RyLanguageRow RyLanguageTable[];
// The row of the current language; when it has none the current language
// becomes 23 and the end row is returned.
const RyLanguageRow* RyLangFindRow();
