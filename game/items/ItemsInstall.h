#pragma once

#include <cstdint>

// Connects the item code to the systems that reach it through their service
// tables (the character record's item operations) and gives the item-type
// reader the name tables it looks words up in.
void Items_InstallServices();

struct CharacterInstance;
// Non-zero when the character may take a "supercarry" item ("can_super_carry").
int32_t Game_SuperCarryCheck(const CharacterInstance* c);
