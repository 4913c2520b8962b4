#pragma once

// The builder menus' rows: icon locator, text, item type, hint and the key a
// keyboard row stands for. Row numbers are fixed; menus are lists of them.

#include <cstdint>

struct WorldInfo;
class BuilderEditor;

struct BuilderItemRow {
    const char* icon;
    const char* text;     // a key until the table is prepared
    const char* itemType; // rows 33-64 only
    const char* hint;     // a key until prepared; null: the default hint
    uint8_t resolved;
    char key;
};

constexpr int32_t kBuilderItemRows = 164;
extern BuilderItemRow gBuilderItemTable[kBuilderItemRows];
// The naming keyboard's 40 rows, four lines of ten.
extern const uint8_t kBuilderKeyboardRows[40];

// At a builder level's load, after its pieces: resolves the rows' texts the
// first time and looks up their icons into the world's two icon tables.
void Builder_PrepareItemTable(BuilderEditor* builder, WorldInfo* world);
// The rows back to their keys, so that the next preparation resolves them
// again (resolved texts point into the string bank they came from).
void Builder_ResetItemTableTexts();
