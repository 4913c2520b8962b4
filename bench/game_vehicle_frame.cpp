// Sixteen vehicles of eight wheels each, run by the manager's frame (the
// per-vehicle update with its handling step) and drawn (wheel snapshot,
// wheel and axle matrices, effects), beside the handling step alone.
#include "bench/BenchVehicleFleet.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace {

using benchvehicles::kDt;
using benchvehicles::kVehicles;
int gModel;

// The fleet handed to a manager of its own: every car a player's, at full
// throttle, its wheels and axles handed to the part draw (no model scene is
// loaded, so no part is submitted).
struct ManagedFleet : benchvehicles::Fleet {
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    CharacterInstance characters[kVehicles];
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;

    ManagedFleet()
    {
        Game_FrameTime = kDt;
        // A definition every player drives.
        params.flagWords[kFlagWordD] = 0x1000u;
        entry.params = &params;
        // Every driver's pad record holds full throttle.
        pad.valid = 1;
        pad.stickY = 1.0f;
        VehicleManager* m = manager.get();
        m->flags = VEHICLE_MANAGER_LOADED;
        for (int i = 0; i < kVehicles; ++i) {
            // The manager's instances own their controllers from here on.
            poVehicle* pv = std::exchange(vehicles[i], nullptr);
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
            c.typeBlock.control = &pad;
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
                vi.controller = nullptr;
            }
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
    void Frame()
    {
        Update();
        Physics();
    }
};

void BM_VehicleManagerFrameAndDrawSixteenByEight(benchmark::State& state)
{
    ManagedFleet fleet;
    for (auto _ : state) {
        fleet.Update();
        state.PauseTiming();
        fleet.Physics();
        state.ResumeTiming();
    }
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
