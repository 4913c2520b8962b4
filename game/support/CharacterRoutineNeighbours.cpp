#include "game/support/CharacterRoutineNeighbours.h"

#include "platform/foundation/system/Pending.h"

void Character_UpdateChoose(CharacterInstance*, GamePadState*) { PENDING("Character_UpdateChoose"); }
void Character_UpdateCloak(WorldInfo*, CharacterInstance*, GamePadState*) { PENDING("Character_UpdateCloak"); }
void Character_UpdateShrug(CharacterInstance*) { PENDING("Character_UpdateShrug"); }
void Character_UpdateGreet(CharacterInstance*, int32_t) { PENDING("Character_UpdateGreet"); }
void Character_UpdateCongratulate(CharacterInstance*) { PENDING("Character_UpdateCongratulate"); }
void WandLight_UpdateCharacter(WorldInfo*, CharacterInstance*) { PENDING("WandLight_UpdateCharacter"); }
void Phobia_Update(CharacterInstance*) { PENDING("Phobia_Update"); }
void RideObject_Update(WorldInfo*, CharacterInstance*) { PENDING("RideObject_Update"); }
int32_t Minecart_Move(CharacterInstance*)
{
    PENDING("Minecart_Move");
    return 0;
}
