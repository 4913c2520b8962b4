#pragma once

// The player each character's tag hint points at, by the character's pool
// index: the player index of the character to tag to, -1 none.

#include <cstdint>

struct CharacterInstance;

// The character's entry (null for none or an index outside the pool).
int8_t* Character_TagToIndex(const CharacterInstance* c);
// Every entry back to none.
void TagHints_Reset();
