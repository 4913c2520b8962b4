// The builder's blocking query over 1000 placed pieces in one gizmo type,
// beside a plain loop testing the same stud-cell boxes (the floor).
#include "bench/BenchBuilderLevel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Compares the builder's point query with a linear search over copies of the same placement boxes.
// Both benchmarks call Level, which builds the level on first use and then shares it, and both
// sweep a 120 by 75 grid of points, one point per iteration.
struct PlacedLevel : benchbuilder::OneSlotLevel {
    std::vector<BuilderPlacement> boxes;

    PlacedLevel() : OneSlotLevel("Wall")
    {
        piece.navMesh = 1;
        PlaceGrid(nullptr, 0.0f, 0, [this](GizmoBase* g) {
            // Copied by value, so the plain loop reads one packed array instead of going through
            // each gizmo.
            boxes.push_back(*static_cast<BuilderPlacement*>(g->builderRecord));
        });
    }
};

PlacedLevel& Level()
{
    static PlacedLevel* level = new PlacedLevel(); // lives for the program
    return *level;
}

void BM_BlockAtPoint(benchmark::State& state)
{
    // The query takes no level argument; this call is here to make sure the level has been built.
    PlacedLevel& level = Level();
    const float S = Builder_StudSize();
    int32_t n = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(n % 120) * S, z = static_cast<float>((n / 120) % 75) * S;
        benchmark::DoNotOptimize(Builder_BlockAtPoint(x, z, 0.0f));
        ++n;
    }
    (void)level;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BlockAtPoint);

void BM_PlainBoxLoop(benchmark::State& state)
{
    PlacedLevel& level = Level();
    int32_t n = 0;
    for (auto _ : state) {
        // Same sweep as BM_BlockAtPoint, in whole cells: n = 121 gives x = 161, z = 161.
        const int32_t x = 160 + n % 120, z = 160 + (n / 120) % 75;
        int32_t result = 0;
        for (const BuilderPlacement& r : level.boxes)
            if (r.minX <= x && r.maxX >= x - 1 && r.minZ <= z && r.maxZ >= z - 1 && r.bottom <= 14) {
                // The first match ends the search, yet the item count still assumes 1000 pieces.
                result = 2;
                break;
            }
        benchmark::DoNotOptimize(result);
        ++n;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PlainBoxLoop);

} // namespace
