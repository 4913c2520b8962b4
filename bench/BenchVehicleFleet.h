/*
 * Builds a scene with one fixed ground box and a grid of vehicles that share a single setup parsed
 * from text, then steps it on request. The constructor does all the preparation, from the agent
 * table and solver through the setup, frame factors and curves to the vehicles. Physics() advances
 * the scene by one kDt and leaves the entities that step reported in moved. The destructor takes
 * down vehicles, ground and scene in that order.
 */
#pragma once

// Sixteen poVehicles of eight wheels each on a box ground in a physics scene
// of their own, in a 4 x 4 grid, settled by nothing yet: what the vehicle
// benchmarks share. The fleet owns the vehicles it still holds.

#include "game/vehicles/VehicleSetup.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Agent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include <string>

namespace benchvehicles {

constexpr int kVehicles = 16;
constexpr float kDt = 1.0f / 30.0f;

// Takes half extents, not full sizes; a mass of zero gives a fixed body, and mass is set only
// where the body has a state.
inline RigidBody* Box(const KineVec4& half, float x, float y, float z, float mass)
{
    RigidBody* b = new RigidBody(mass > 0.0f ? MOTION_DYNAMIC : MOTION_FIXED);
    b->SetGeom(new BoxGeom(half));
    if (b->state)
        b->state->SetBoxMass(mass, half);
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z, 1.0f);
    b->SetMatrix(m);
    return b;
}

struct Fleet {
    KineScene* scene = nullptr;
    RigidBody* ground = nullptr;
    VehicleSetup setup{};
    poVehicle* vehicles[kVehicles] = {};
    VehicleControls controls; // full throttle
    KineLocalList<Entity, 256> moved;

    Fleet()
    {
        KineAgentTable_Fill();
        // An existing solver is kept, so a second fleet in the process reuses it.
        if (!KineSolver::instance)
            KineSolver::Create();
        scene = new KineScene(512);
        // Half a unit high and centred at -0.5, the ground has its top face at y = 0.
        ground = Box(KineVec(200.0f, 0.5f, 200.0f), 0, -0.5f, 0, 0.0f);
        scene->AddEntity(ground);
        std::string text = "WHEELBASE 3\nWHEELTRACK 2\nRADIUS 0.4\nSHOCKTRAVEL 1.0\nSPRINGRATE 0.5\nDAMPING 1.0\n";
        for (int i = 0; i < 8; ++i) {
            // Integer division pairs the wheels: i = 0 and 1 get z = -1, i = 6 and 7 get z = 1,
            // one on each side.
            const float z = -1.0f + float(i / 2) * (2.0f / 3.0f);
            text += "WHEELSTART\nLOCALPOS " + std::string(i % 2 ? "1" : "-1") + " 0.5 " + std::to_string(z) +
                    "\nWHEELEND\n";
        }
        VehicleSetup_ParseText(&setup, "Bench", text.data(), uint32_t(text.size()));
        Vehicle_BuildFrameFactors(kDt);
        VehicleCurves_Build();
        controls.flags = VEHICLE_CONTROL_ACTIVE | VEHICLE_CONTROL_ACCELERATE;
        for (int i = 0; i < kVehicles; ++i) {
            // Vehicle 5 lands in column 1, row 1: x = 8, z = 10.
            const float x = float(i % 4) * 8.0f, z = float(i / 4) * 10.0f;
            KineMatrix at = KineIdentity();
            at.row[3] = KineVec(x, 1.0f, z, 1.0f);
            vehicles[i] = new poVehicle;
            poVehicle_Setup(vehicles[i], scene, Box(KineVec(1.0f, 0.3f, 1.8f), x, 1.0f, z, 800.0f), &setup, &at);
        }
    }
    ~Fleet()
    {
        // An emptied slot is skipped, so a benchmark may destroy a vehicle itself if it nulls the
        // pointer.
        for (poVehicle* pv : vehicles)
            if (pv) {
                poVehicle_Teardown(pv);
                delete pv;
            }
        scene->RemoveEntity(ground);
        delete ground;
        delete scene;
    }
    Fleet(const Fleet&) = delete;
    Fleet& operator=(const Fleet&) = delete;

    void Physics()
    {
        // Starts the list afresh so that entries from earlier steps do not pile up in its fixed
        // space.
        moved.count = 0;
        scene->Step(kDt, moved);
    }
};

} // namespace benchvehicles
