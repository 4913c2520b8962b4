// The swarm manager's frame over a 10,000-member crowd of grid packs (no
// scene), against a plain loop moving as many positions along the
// direction vectors of their headings.
#include "game/actions/SwarmManager.h"
#include "game/basics/GameAngles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t kPacks = 100, kSide = 10; // 100 packs of 10 x 10

void BM_VadadazManagerUpdate(benchmark::State& state)
{
    VadadazSettings settings;
    // The manager is given the address of settings, which is declared first and therefore outlives
    // it.
    cVadadazManager manager(nullptr, &settings);
    for (int32_t i = 0; i < kPacks; ++i) {
        VadadazPackSpec spec;
        // The packs stand on a 10 x 10 grid, 10 units apart: pack 23 is at x = 30, z = 20.
        spec.position[0] = static_cast<float>(i % 10) * 10.0f;
        spec.position[2] = static_cast<float>(i / 10) * 10.0f;
        spec.columns = spec.rows = kSide;
        spec.spacing = 0.5f;
        // The largest value, 99 x 600 = 59,400, fits in 16 bits, so no two packs share a yaw.
        spec.yaw = static_cast<uint16_t>(i * 600);
        VadadazManager_AddPack(&manager, spec);
    }
    ThingProcessData data;
    data.frameTime = 1.0f / 60.0f;
    // Run once ahead of the loop so that this first-time work is not measured.
    VadadazManager_Update(&manager, &data); // populates
    for (auto _ : state) {
        VadadazManager_Update(&manager, &data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPacks * kSide * kSide);
}
BENCHMARK(BM_VadadazManagerUpdate);

void BM_PlainHeadingMoves(benchmark::State& state)
{
    const int32_t n = kPacks * kSide * kSide;
    std::vector<float> x(n), z(n);
    std::vector<uint16_t> heading(n);
    // The cast wraps at 65,536: member 1,772 gets 65,564 - 65,536 = 28.
    for (int32_t i = 0; i < n; ++i)
        heading[i] = static_cast<uint16_t>(i * 37);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) {
            // Sine goes to x and cosine to z, so each member moves 1/60 of a unit per round along
            // its heading.
            x[i] += dt * Angle_Sin16(heading[i]);
            z[i] += dt * Angle_Cos16(heading[i]);
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(z.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainHeadingMoves);

} // namespace
