#pragma once

// A character's detonator throws: a tap of the special button throws one, a
// second tap sets it off once it lies still; a creature attack throws a spread.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

int32_t Character_UpdateThrowDetonator(CharacterInstance* character, int32_t strict);
EffectPart* Character_ThrowDetonator(CharacterInstance* character);
int32_t Character_ThrowDetonatorSpread(CharacterInstance* character, int32_t mode, float spacing, int32_t object);
