#include "game/vehicles/VehicleSteps.h"

#include "platform/foundation/system/Pending.h"

void Vehicles_FrameStart() { PENDING("Vehicles_FrameStart"); }
void Vehicles_PhysicsStep() { PENDING("Vehicles_PhysicsStep"); }
void Vehicles_Update() { PENDING("Vehicles_Update"); }
void Vehicles_CreateManagerPerm() { PENDING("Vehicles_CreateManagerPerm"); }
void Vehicles_LateDraw() { PENDING("Vehicles_LateDraw"); }
