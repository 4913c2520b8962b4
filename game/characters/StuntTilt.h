#pragma once

// A stunt's body rotation (turn, loop, roll, float and the Doomed fall) and the
// rolling types' locomotion.

#include <cstdint>

struct CharacterInstance;
struct GamePadState;

void Character_ApplyStuntTilt(CharacterInstance* character, float* matrix);
void Character_RollLocomote(CharacterInstance* character);
// The same turn of the draw matrix under the name the character drawing uses.
inline void CharAction_AdjustDrawMatrix(CharacterInstance* character, float* matrix)
{
    Character_ApplyStuntTilt(character, matrix);
}
