#pragma once

// A character's wand-light state: switching it on or off, and clearing the light
// attached to it.

#include <cstdint>

struct CharacterInstance;

// Switches the character's wand light state on or off (in spell mode 3 its casts light with it).
void Character_ToggleWandLight(CharacterInstance* character);
void Character_ClearAttachedState(CharacterInstance* character);
