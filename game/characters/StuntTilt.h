#pragma once

// A stunt's body rotation (turn, loop, roll, float and the Doomed fall) and the
// rolling types' locomotion.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

// The character drawing turns the model matrix by it before the model is drawn
// (its draw-matrix adjustment is this one routine).
void Character_ApplyStuntTilt(CharacterInstance* character, float* matrix);
void Character_RollLocomote(CharacterInstance* character);
