#pragma once

// What a character keeps of its hang on a grapple while scripts steer it:
// the grapple state byte (5 while an AI helper holds on) and the climb byte
// (0 none, 1 up, 2 down).

#include <cstdint>

struct CharacterInstance;

struct CharacterGrappleState {
    const CharacterInstance* owner = nullptr;
    uint8_t state = 0;
    uint8_t climb = 0;
};

// The character's record (empty for one never set); null without a character.
CharacterGrappleState* Character_GrappleState(const CharacterInstance* character);
