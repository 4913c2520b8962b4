#pragma once

// Characters touching characters: the per-frame contact pass that hands the
// taking-part characters to the bump solver, and the pair handler.

#include "game/characters/CharacterBumps.h"

#include <cstdint>

struct CharacterInstance;

using CharacterPairCallback = int32_t (*)(CharacterInstance*, CharacterInstance*);

void Characters_ContactPass();
int32_t Character_OnContact(CharacterInstance* a, CharacterInstance* b);
// The 32-bit per-frame sets of the pass.
struct ContactSets {
    uint32_t indexed = 0;
    uint32_t wreckTimer = 0;
    uint32_t noWreckTimer = 0;
    uint32_t carriers = 0;
    uint32_t flatteners = 0;
};
extern ContactSets gContactSets;
// The actions the pass tests (ids -1 until the action table names them).
struct ContactActionIds {
    int16_t inBarrel = -1;
    int16_t flatten = -1;
    int16_t punch = -1;
};
extern ContactActionIds gContactActions;
