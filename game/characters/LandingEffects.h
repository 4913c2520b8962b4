#pragma once

// What a character's landings make: the splash into water and the
// landing and footstep effects after a move.

#include <cstdint>

struct CharacterInstance;

// A splash into water at a point: the water splash (Character_WaterSplash)
// under the name the movement step calls it by.
void Character_Splash(CharacterInstance* character, const float* position, int32_t side, int32_t effect,
                      int32_t withSound);
// Landing and footstep sounds, jolts and rumble after the move.
void Character_UpdateLandingEffects(CharacterInstance* character);
