#pragma once

// Characters touching characters: the per-frame contact pass that hands the
// taking-part characters to the bump solver, and the pair handler.

#include "game/characters/CharacterBumps.h"

#include <cstdint>

struct CharacterInstance;

using CharacterPairCallback = int32_t (*)(CharacterInstance*, CharacterInstance*);

// 1 when one of the two is being magic-pushed (MagicPushed, first phase, by a
// pusher in MagicPush) into the other, and the other is an active non-player
// that the push may knock: not exempt, knockable (+4565 bit 5), neither
// "can_take_over" nor "immune_to_magicpush".
int32_t Magic_IsPushKnock(CharacterInstance* a, CharacterInstance* b);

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
