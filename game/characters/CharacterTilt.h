#pragma once

// The body tilt that leans a character's model to follow the ground under it.

#include <cstdint>

struct CharacterInstance;

// Mode 1 sets the tilt at once, mode 2 eases it; any other mode only probes
// the feet. A null character does nothing.
void Character_UpdateTilt(CharacterInstance* character, int32_t mode);
