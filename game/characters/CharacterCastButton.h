#pragma once

#include <cstdint>

struct CharacterInstance;

// Whether the cast button casts (1), is held (2) or neither (0): the action button while casting,
// for non-players and for players without spell-wheel entries; the cast-state bits otherwise.
int32_t Character_GetCastButtonState(const CharacterInstance* character);
