// Sixteen vehicles of eight wheels each, run by the manager's frame (the
// per-vehicle update with its handling step) and drawn (wheel snapshot,
// wheel and axle matrices, effects), beside the handling step alone.
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/support/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Agent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kVehicles = 16;
constexpr float kDt = 1.0f / 30.0f;
int gModel;
int gDraws;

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

struct ManagedFleet {
    KineScene* scene = nullptr;
    RigidBody* ground = nullptr;
    VehicleSetup setup{};
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    CharacterInstance characters[kVehicles];
    CharListEntry entry;
    VehicleControls controls;
    KineLocalList<Entity, 256> moved;

    ManagedFleet()
    {
        KineAgentTable_Fill();
        if (!KineSolver::instance)
            KineSolver::Create();
        Game_FrameTime = kDt;
        gVehicleServices.drawPart = [](void*, const float*) { ++gDraws; };
        // Every car is a player's, at full throttle.
        gVehicleServices.definitionVehicleFlags = [](const CharacterInstance*) { return 0x1000u; };
        gVehicleServices.readPad = [](const CharacterInstance*, VehiclePad* out) {
            *out = VehiclePad{};
            out->stickY = 1.0f;
            return true;
        };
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
        VehicleManager* m = manager.get();
        m->flags = VEHICLE_MANAGER_LOADED;
        for (int i = 0; i < kVehicles; ++i) {
            const float x = float(i % 4) * 8.0f, z = float(i / 4) * 10.0f;
            KineMatrix at = KineIdentity();
            at.row[3] = KineVec(x, 1.0f, z, 1.0f);
            poVehicle* pv = new poVehicle;
            poVehicle_Setup(pv, scene, Box(KineVec(1.0f, 0.3f, 1.8f), x, 1.0f, z, 800.0f), &setup, &at);
            VehicleInstance& vi = m->instances[i];
            vi.manager = m;
            vi.controller = pv;
            vi.character = &characters[i];
            vi.flags = VEHICLE_READY;
            vi.topSpeed = vi.baseTopSpeed = 20.0f;
            for (int w = 0; w < pv->wheelCount; ++w) {
                vi.wheelVisuals[w].special = vi.axleVisuals[w].special = &gModel;
                vi.wheelVisuals[w].flags = 0x3u;
                vi.axleVisuals[w].flags = 0x1u;
            }
            CharacterInstance& c = characters[i];
            c.stateFlags = kCharActive | kCharPlayerControlled;
            c.entry = &entry;
            c.hitPoints = 6;
            c.body = pv->body;
            c.vehicleActive = 1;
            pv->ownerCharacter = &c;
            m->active[m->activeCount++] = &vi;
        }
        for (int i = 0; i < 30; ++i)
            Frame();
    }
    ~ManagedFleet()
    {
        for (VehicleInstance& vi : manager->instances)
            if (vi.controller) {
                poVehicle_Teardown(vi.controller);
                delete vi.controller;
            }
        scene->RemoveEntity(ground);
        delete ground;
        delete scene;
        gVehicleServices = VehicleServices{};
    }
    void Update()
    {
        Vehicles_UpdateManager(manager.get());
        Vehicles_DrawManager(manager.get());
    }
    void Handling()
    {
        for (int i = 0; i < manager->activeCount; ++i)
            poVehicle_Step(manager->active[i]->controller, kDt, &controls);
    }
    void Physics()
    {
        moved.count = 0;
        scene->Step(kDt, moved);
    }
    void Frame()
    {
        Update();
        Physics();
    }
};

void BM_VehicleManagerFrameAndDrawSixteenByEight(benchmark::State& state)
{
    ManagedFleet fleet;
    gDraws = 0;
    for (auto _ : state) {
        fleet.Update();
        state.PauseTiming();
        fleet.Physics();
        state.ResumeTiming();
    }
    state.counters["draws"] = benchmark::Counter(double(gDraws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VehicleManagerFrameAndDrawSixteenByEight)->Unit(benchmark::kMicrosecond);

void BM_VehicleHandlingAloneSameSixteen(benchmark::State& state)
{
    ManagedFleet fleet;
    for (auto _ : state) {
        fleet.Handling();
        state.PauseTiming();
        fleet.Physics();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehicleHandlingAloneSameSixteen)->Unit(benchmark::kMicrosecond);

} // namespace
