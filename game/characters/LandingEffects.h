#pragma once

// What a character's landings make: the splash into water and the
// landing and footstep effects after a move.

#include <cstdint>

struct CharacterInstance;

// A splash into water at a point: the player's pad rumbles in the shallows.
void Character_Splash(CharacterInstance* character, const float* position, int32_t unused, int32_t sound,
                      int32_t rumble);
// Landing and footstep sounds, jolts and rumble after the move.
void Character_UpdateLandingEffects(CharacterInstance* character);
