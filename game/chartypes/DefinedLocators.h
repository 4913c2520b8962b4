#pragma once

// The defined locator names of "chars\defined_locators.txt": the first word of
// each line, in order. A name's index is a character-locator id: item places
// name their locator by it, and a type's "define_locator" maps ids 0-7 onto
// locators of its own model.

#include <cstdint>

struct RyParser;

// Reads the names into the arena from the cursor, as far as it holds; the
// cursor moves past them. The count (0: none, and the table is empty).
int32_t DefinedLocators_Read(RyParser* parser, uint8_t** cursor, uint8_t* end);
int32_t DefinedLocators_Init(const char* path, uint8_t** cursor, uint8_t* end);
// Forgets the table (the arena it lives in is the caller's).
void DefinedLocators_Clear();
int32_t DefinedLocators_Count();
// The index of a name (case ignored), -1 when absent or the table is empty.
int32_t CharLocator_FindByName(const char* name);
inline int32_t Locator_FindByName(const char* name) { return CharLocator_FindByName(name); }
