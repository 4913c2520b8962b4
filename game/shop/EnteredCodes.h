#pragma once

// The game's own kinds of entered extras code: codes that unlock characters
// in the shop and codes that unlock shop spells. An accepted character code
// is remembered in the save record so it cannot be used twice.

#include "game/hud/KuboapiText.h"

#include <cstdint>

constexpr int32_t kSpellCodeCount = 18;
constexpr int32_t kCharacterCodeCapacity = 16;

// One spell code, filled by the shop when it reads its file.
struct SpellCode {
    int32_t entry = -1;         // the shop entry
    int32_t bit = -1;           // its bit in the bought-spell mask
    const char* code = nullptr; // null: unused row
    int32_t message = -1;       // text id shown once accepted
};

struct EnteredCodeState {
    // The character codes (null ends the list) and how many of them are active.
    const char* const* characterCodes = nullptr;
    int32_t characterCodeCount = 0;
    // The save record's used-code bits (bit k in byte k / 8); null while no save is loaded.
    uint8_t* usedCodeBits = nullptr;
    SpellCode spellCodes[kSpellCodeCount];
    void* spellWheel = nullptr; // the spell-wheel state
};
extern EnteredCodeState gEnteredCodes;

// This game's character codes, null-ended.
extern const char* const kCharacterCodes[];
constexpr int32_t kActiveCharacterCodes = 12;

// 0: no matching code; 1: accepted (message set); 2: known but not allowed
// yet (message set).
int32_t ExtrasCode_Check(const char* code, const char** outMessage);
