#include "game/vehicles/VehicleSteps.h"

#include "game/support/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/poVehicle.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <new>

// The smoothing factors of this frame, before any vehicle code runs.
void Vehicles_FrameStart() { Vehicle_BuildFrameFactors(Game_FrameTime); }
void Vehicles_PhysicsStep() { PENDING("Vehicles_PhysicsStep"); }
void Vehicles_Update() { PENDING("Vehicles_Update"); }

void Vehicles_CreateManagerPerm()
{
    if (!gVehicleManager) {
        void* block = RyMemAlloc(0, sizeof(VehicleManager), 16, "VehicleManager");
        if (!block)
            return;
        gVehicleManager = new (block) VehicleManager;
        for (VehicleInstance& vi : gVehicleManager->instances) {
            vi.manager = gVehicleManager;
            VehicleInstance_Reset(&vi);
        }
        VehicleTimedEmitters_Init(gVehicleManager);
        VehicleManager_ResetState(gVehicleManager);
    }
    Vehicles_LoadPerm(gVehicleManager);
}

void Vehicles_LateDraw() { PENDING("Vehicles_LateDraw"); }
