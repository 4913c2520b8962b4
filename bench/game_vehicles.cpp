// Sixteen vehicles of eight wheels each driving on a box ground: one frame of
// the handling step (suspension casts, tyres, joints) for all of them, beside
// the physics scene's own step of the same bodies and joints.
#include "bench/BenchVehicleFleet.h"

#include <benchmark/benchmark.h>

namespace {

using benchvehicles::kDt;

// The handling step of every vehicle, then the scene step; settled for 30 frames first.
struct Fleet : benchvehicles::Fleet {
    Fleet()
    {
        for (int i = 0; i < 30; ++i)
            Frame(true);
    }
    void Handling()
    {
        for (poVehicle* pv : vehicles)
            poVehicle_Step(pv, kDt, &controls);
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
