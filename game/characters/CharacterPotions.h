#pragma once

// A drunk potion on the character: the drinking that starts a transformation,
// and the running effect's timer, end and particles.

#include <cstdint>

struct CharacterInstance;

// Drinks towards targetType; immediate skips waiting for the drink to end.
void Character_StartPotionTransformation(CharacterInstance* c, int32_t targetType, int32_t immediate, int32_t flag);
// Once a frame: the end of the drinking, the effect's time and its particles.
void Character_UpdatePotionEffect(CharacterInstance* c);
