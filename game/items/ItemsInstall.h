#pragma once

#include <cstdint>

struct CharacterInstance;
// Non-zero when the character may take a "supercarry" item ("can_super_carry").
int32_t Game_SuperCarryCheck(const CharacterInstance* c);
