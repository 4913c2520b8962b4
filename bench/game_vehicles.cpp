// Sixteen vehicles of eight wheels each driving on a box ground: one frame of
// the handling step (suspension casts, tyres, joints) for all of them, beside
// the physics scene's own step of the same bodies and joints.
#include "game/vehicles/VehicleSetup.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Agent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kVehicles = 16;
constexpr float kDt = 1.0f / 30.0f;

RigidBody* Box(const KineVec4& half, float x, float y, float z, float mass)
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
    std::vector<poVehicle*> vehicles;
    VehicleControls controls;
    KineLocalList<Entity, 256> moved;

    Fleet()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(512);
        ground = Box(KineVec(200.0f, 0.5f, 200.0f), 0, -0.5f, 0, 0.0f);
        scene->AddEntity(ground);
        std::string text = "WHEELBASE 3\nWHEELTRACK 2\nRADIUS 0.4\nSHOCKTRAVEL 1.0\nSPRINGRATE 0.5\nDAMPING 1.0\n";
        for (int i = 0; i < 8; ++i) {
            const float z = -1.0f + float(i / 2) * (2.0f / 3.0f);
            text += "WHEELSTART\nLOCALPOS " + std::string(i % 2 ? "1" : "-1") + " 0.5 " + std::to_string(z) +
                    "\nWHEELEND\n";
        }
        VehicleSetup_ParseText(&setup, "Bench", text.data(), uint32_t(text.size()));
        Vehicle_BuildFrameFactors(kDt);
        VehicleCurves_Build();
        controls.flags = VEHICLE_CONTROL_ACTIVE | VEHICLE_CONTROL_ACCELERATE;
        for (int i = 0; i < kVehicles; ++i) {
            const float x = float(i % 4) * 8.0f, z = float(i / 4) * 10.0f;
            KineMatrix at = KineIdentity();
            at.row[3] = KineVec(x, 1.0f, z, 1.0f);
            poVehicle* pv = new poVehicle;
            poVehicle_Setup(pv, scene, Box(KineVec(1.0f, 0.3f, 1.8f), x, 1.0f, z, 800.0f), &setup, &at);
            vehicles.push_back(pv);
        }
        for (int i = 0; i < 30; ++i)
            Frame(true);
    }
    ~Fleet()
    {
        for (poVehicle* pv : vehicles) {
            poVehicle_Teardown(pv);
            delete pv;
        }
        scene->RemoveEntity(ground);
        delete ground;
        delete scene;
    }
    void Handling()
    {
        for (poVehicle* pv : vehicles)
            poVehicle_Step(pv, kDt, &controls);
    }
    void Physics()
    {
        moved.count = 0;
        scene->Step(kDt, moved);
    }
    void Frame(bool withHandling)
    {
        if (withHandling)
            Handling();
        Physics();
    }
};

void BM_VehicleHandlingSixteenByEight(benchmark::State& state)
{
    Fleet fleet;
    for (auto _ : state) {
        fleet.Handling();
        state.PauseTiming();
        fleet.Physics();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehicleHandlingSixteenByEight)->Unit(benchmark::kMicrosecond);

void BM_PhysicsSceneStepSameBodies(benchmark::State& state)
{
    Fleet fleet;
    for (auto _ : state) {
        state.PauseTiming();
        fleet.Handling();
        state.ResumeTiming();
        fleet.Physics();
    }
}
BENCHMARK(BM_PhysicsSceneStepSameBodies)->Unit(benchmark::kMicrosecond);

} // namespace
