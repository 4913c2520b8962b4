#include "game/pickups/PickupSteps.h"

#include "platform/foundation/system/Pending.h"

void PickupGroup_Update() { PENDING("PickupGroup_Update"); }
void PickupGroup_Release() { PENDING("PickupGroup_Release"); }
void Pickups_PlayerStep() { PENDING("Pickups_PlayerStep"); }
void Pickups_SetConfig() { PENDING("Pickups_SetConfig"); }
