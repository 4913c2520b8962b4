#pragma once

// The fighting routines' answers from the game's own records: a breakable
// target's point, the character's type sounds and the held item's type.

#include <cstdint>

struct CharacterInstance;

// A breakable target record's centre and radius; false when the record is no breakable.
bool Combat_TargetRecordPoint(const void* record, float* point, float* radius);
// The character's own type sound of the slot (the guard's start), at its centre.
void Combat_CharacterSound(CharacterInstance* c, int32_t slot);
// The held item type's damage (0 with nothing in hand).
int32_t Combat_HeldItemStrength(const CharacterInstance* c);
// The held item type's 64-bit ability mask (0 with nothing in hand).
uint64_t Combat_HeldItemMask(const CharacterInstance* c);
