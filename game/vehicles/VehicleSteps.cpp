#include "game/vehicles/VehicleSteps.h"

#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/poVehicle.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <new>

// The smoothing factors of this frame, before any vehicle code runs.
void Vehicles_FrameStart() { Vehicle_BuildFrameFactors(Game_FrameTime); }
// A poVehicle is not in the scene's controller list: its forces come from
// the handling step of the per-frame update, so the physics step has nothing to do.
void Vehicles_PhysicsStep() {}
void Vehicles_Update() { Vehicles_UpdateManager(gVehicleManager); }
void Vehicles_LevelEnd() { Vehicles_ReleaseAll(gVehicleManager); }

void Vehicles_CreateManagerPerm()
{
    if (!gVehicleManager) {
        VehicleManager* m = new VehicleManager;
        if (!m)
            return;
        gVehicleManager = m;
        for (VehicleInstance& vi : gVehicleManager->instances) {
            vi.manager = gVehicleManager;
            VehicleInstance_Reset(&vi);
        }
        VehicleTimedEmitters_Init(gVehicleManager);
        VehicleManager_ResetState(gVehicleManager);
        if (LevelContainer* perm = gLevelContainerManager ? gLevelContainerManager->globalContainer : nullptr)
            LevelContainer::AddThing(perm, gVehicleManager);
    }
    Vehicles_LoadPerm(gVehicleManager);
}

// The manager draws nothing of its own late in the frame (its render is empty).
void Vehicles_LateDraw() {}

void Vehicles_MainDraw() { Vehicles_DrawManager(gVehicleManager); }
void Vehicles_Draw() { Vehicles_MainDraw(); }

void Vehicles_DrawManager(VehicleManager* manager, void (*draw)(VehicleInstance*))
{
    if (!manager || !draw || !(manager->flags & VEHICLE_MANAGER_LOADED))
        return;
    for (int32_t i = 0; i < manager->activeCount && i < VEHICLE_INSTANCES; ++i)
        if (manager->active[i])
            draw(manager->active[i]);
}
