/*
 * Holds placeholder bodies: each one only passes its own name to PENDING and touches none of its
 * arguments.
 */
#include "game/support/CharacterRoutineNeighbours.h"

#include "platform/foundation/system/Pending.h"

void Character_UpdateChoose(CharacterInstance*, GamePadState*) { PENDING("Character_UpdateChoose"); }
void Character_UpdateCloak(WorldInfo*, CharacterInstance*, GamePadState*) { PENDING("Character_UpdateCloak"); }
void WandLight_UpdateCharacter(WorldInfo*, CharacterInstance*) { PENDING("WandLight_UpdateCharacter"); }
