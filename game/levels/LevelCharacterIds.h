#pragma once

// The level scripts' character ids bound by name: each row names a type of
// the character list and the variable that keeps its id (0xFFFF while the
// list has no such type).

#include <cstdint>

struct LevelCharacterIdRow {
    const char* name;
    uint16_t* id;
};
// The rows, ending with a null name.
extern const LevelCharacterIdRow kLevelCharacterIds[];
// Looks every row up again in the loaded character list.
void LevelCharacterIds_Bind();
