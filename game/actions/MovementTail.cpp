#include "game/actions/MovementTail.h"

// Every action of this game does its work in the control step's action
// update; nothing is left for after the move.
void CharAction_UpdateCharacter(CharacterInstance*) {}
