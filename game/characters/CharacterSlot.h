#pragma once

// A player's character slot as a selection screen leaves it: switched to a
// picked character type, or refreshed.

#include <cstdint>

// With a type of 0 or more the player's slot character becomes that type
// (when the type is loaded for the level); with -1 the slot keeps its own.
// 1 when the slot then holds a character of the asked type (or, refreshed,
// any character), 0 otherwise; nothing changes on 0.
int32_t CharacterSlot_RefreshSwitch(int32_t player, int32_t type);
