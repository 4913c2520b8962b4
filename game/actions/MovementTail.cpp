#include "game/actions/MovementTail.h"

// The game has no knock-back of its own: a damaging surface hurts without
// moving the character.
void Character_KnockBack(CharacterInstance*, const float*, float, float, float, int32_t) {}

// No puppet of this game runs away on its own.
void Character_UpdateRunAway(CharacterInstance*) {}

// Every action of this game does its work in the control step's action
// update; nothing is left for after the move.
void CharAction_UpdateCharacter(CharacterInstance*) {}
