#pragma once

// Freezing into a block of ice, breaking free and thawing, and shattering by a
// second freeze.

#include <cstdint>

struct CharacterInstance;

// The studs' worth a shattered creature scatters for a random value 0..65535.
int32_t Freeze_ShatterStuds(uint32_t random);
int32_t Character_Freeze(CharacterInstance* victim, float duration, CharacterInstance* attacker);
void Character_UpdateFrozen(CharacterInstance* character, float frameTime);
