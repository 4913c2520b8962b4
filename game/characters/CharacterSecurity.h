#pragma once

// Type defaults and the named type ids the game's code refers to, and the
// security access of a character: the kinds of security door it may pass.

#include <cstdint>

struct CharacterInstance;
struct CharacterParams;
struct RyParser;

constexpr int32_t kNamedTypeCount = 105;

// The named type ids by position (-1 until resolved, and when the name is not listed).
extern int16_t CharacterNameTable[kNamedTypeCount];

struct NamedTypeEntry {
    const char* name;
    int16_t* id;
};
// The game's table, ended by a null name.
extern const NamedTypeEntry* gNamedTypeTable;

// The world terms of the door checks: door-type names.
struct SecurityWords {
    const char* girl = "Girl";
    const char* boy = "Boy";
    const char* houses[4] = {}; // for house bits 0, 1, 2 and 3
    const char* ability = nullptr;
    const char* snake = "Snake";
    const char* item = nullptr;
};
extern SecurityWords gSecurityWords;

// The parameters every type starts from before its text file is read.
extern CharacterParams gCharacterParamsTemplate;
// The take-over class of a name, -1 when not in the table; null: no table.
extern int32_t (*gTakeOverClassIndex)(const char* name);

void CharTypes_InitDefaults(const NamedTypeEntry* nameTable);
void Character_UpdateSecurityAccess(CharacterInstance* character);
