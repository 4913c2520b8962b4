#pragma once

// A character's side of the super carry: whether it holds an object, the
// object of a type it carries, the start of a carry and dropping what it holds.

#include <cstdint>

struct CharacterInstance;

// 1 while standing, walking or jumping with the object.
int32_t Character_IsSuperCarryHolding(const CharacterInstance* character);
void* Character_GetSuperCarriedOfType(const CharacterInstance* character, const void* itemType);
void Character_BeginSuperCarry(CharacterInstance* character, void* item, const float* matrix, int32_t skip);
void Character_DropCarriedItem(CharacterInstance* character);
