#pragma once

// The body tilt that leans a character's model to follow the ground under it.

#include <cstdint>

struct CharacterInstance;

// Mode 1 sets the tilt at once, mode 2 eases it; any other mode only probes
// the feet. A null character does nothing.
void Character_UpdateTilt(CharacterInstance* character, int32_t mode);
// The pitch (about X) and roll (about Z) that turn straight up onto normal.
void Math_VecToAngles16Pitch(const float* normal, uint16_t* pitch, uint16_t* roll);
