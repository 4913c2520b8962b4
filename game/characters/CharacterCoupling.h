#pragma once

// A trailer coupled behind a main body: the link both ways, the body's join
// locator and the trailer's couple point, and the trailer's coupling flags.

#include <cstdint>

struct CharacterInstance;

// Coupling flags.
constexpr uint32_t kCouplingDontRotate = 0x1; // the trailer keeps its own yaw
constexpr uint32_t kCouplingTagMain = 0x4;    // tagging the trailer tags the main body

struct CharacterCoupling {
    const CharacterInstance* owner = nullptr;
    CharacterInstance* body = nullptr;    // for a trailer: what it is coupled behind
    int32_t joinLocator = -1;             // for a trailer: the body's join locator
    int32_t couplePoint = -1;             // for a trailer: its own couple point, -1 none
    uint32_t flags = 0;
};

// The body's coupled object becomes the trailer and the trailer's record
// names the body. False, changing nothing, without both or for one character.
bool Character_Couple(CharacterInstance* body, CharacterInstance* trailer, int32_t joinLocator, int32_t couplePoint);
void Character_Uncouple(CharacterInstance* body, CharacterInstance* trailer);
// The character's coupling record (empty for a character never coupled); null without a character.
CharacterCoupling* Character_Coupling(const CharacterInstance* character);
