// Navigation graph generation from a 256 x 256 tile map with seeded random
// raised blocks (AIGraph_Generate: cover, edges, jump and drop links, set-up),
// in tiles per millisecond, beside a plain scan of the same tile heights, the
// memory-bandwidth floor; "vs_scan" is how many scans one generation costs.
#include "gameapi/ai/AIGraphGenerate.h"

#include "physics/ComplexGeom.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>

namespace {

constexpr int kTiles = 256;

// Flat ground with one tile in twelve raised by a step, a jump or a wall.
void FillMap(TileMapGeom* geom)
{
    geom->SetGrid(float(kTiles), float(kTiles), kTiles, kTiles);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, 11);
    const float raised[3] = {0.05f, 0.3f, 1.5f};
    for (int z = 0; z < kTiles; ++z)
        for (int x = 0; x < kTiles; ++x) {
            const int r = pick(random);
            const float y = r < 3 ? raised[r] : 0.0f;
            geom->SetCell(x, z, KineTileCell{{y, y, y, y}});
        }
}

float ScanHeights(TileMapGeom* geom)
{
    float sum = 0.0f;
    for (int z = 0; z < kTiles; ++z)
        for (int x = 0; x < kTiles; ++x) {
            const KineTileCell* c = geom->GetCell(x, z);
            sum += c->h[0] + c->h[1] + c->h[2] + c->h[3];
        }
    return sum;
}

double SecondsPerScan(TileMapGeom* geom)
{
    constexpr int kRounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        benchmark::DoNotOptimize(ScanHeights(geom));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_GraphGenerate(benchmark::State& state)
{
    TileMapGeom geom;
    FillMap(&geom);
    AIGraphGenerateParams params;
    params.jumpLinkFlags = 0x4;
    double seconds = 0.0;
    int64_t nodes = 0;
    for (auto _ : state) {
        AIManager manager;
        const auto start = std::chrono::steady_clock::now();
        ConvexGraph* graph = AIGraph_Generate(&manager, &geom, params);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        nodes = graph ? int64_t(graph->nodes.count) : 0;
        benchmark::DoNotOptimize(graph);
    }
    const double tiles = double(kTiles) * kTiles;
    const double perGeneration = seconds / double(state.iterations());
    state.counters["tiles_per_ms"] = tiles / (perGeneration * 1000.0);
    state.counters["cells"] = double(nodes);
    state.counters["vs_scan"] = perGeneration / SecondsPerScan(&geom);
}
BENCHMARK(BM_GraphGenerate)->Unit(benchmark::kMillisecond);

void BM_TileHeightScan(benchmark::State& state)
{
    TileMapGeom geom;
    FillMap(&geom);
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanHeights(&geom));
    state.counters["tiles_per_ms"] =
        benchmark::Counter(double(kTiles) * kTiles * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TileHeightScan)->Unit(benchmark::kMicrosecond);

} // namespace
