// Ripples_UpdatePool plus Ripples_DrawPool with 64 live ripples, and
// Streaks_Age with 32 trails, each beside a plain loop writing the same
// number of vertices to memory. Drawing goes to a sink that copies the
// vertices, so the figures are the game's own work.
#include "game/gizmos/RippleEffects.h"
#include "game/levels/Ripples.h"
#include "game/characters/Streaks.h"
#include "ry2api/ry3d/ryprim_gen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

RyPolyVertex gSink[1024];
int32_t gSunk = 0;

int32_t Sink(const RyPolyVertex* v, int32_t n, const float*, RYMTL*)
{
    std::memcpy(gSink, v, sizeof(RyPolyVertex) * static_cast<size_t>(n));
    gSunk += n;
    benchmark::DoNotOptimize(gSink);
    return 1;
}
int32_t HighDetail() { return 3; }

void BM_RipplesUpdateAndDraw(benchmark::State& state)
{
    std::vector<uint8_t> region(64 * 1024);
    uint8_t* cursor = region.data();
    RipplePool* pool = nullptr;
    Ripples_InitPool(&pool, &cursor, region.data() + region.size(), kRipplePoolMax);
    const RippleDrawHooks saved = gRippleDraw;
    gRippleDraw.renderDetail = HighDetail;
    gRippleDraw.drawPoly = Sink;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint8_t from[4] = {255, 255, 255, 255}, to[4] = {255, 255, 255, 0};
    auto* material = reinterpret_cast<RYMTL*>(&region[0]);
    for (auto _ : state) {
        state.PauseTiming();
        Ripples_Reset(pool);
        for (int i = 0; i < kRipplePoolMax; ++i)
            Ripple_Add(pool, m, 0.1f, 1.0f, 1.0e6f, 0.0f, from, to, kRippleGrows | kRippleFades, material, nullptr);
        state.ResumeTiming();
        Ripples_UpdatePool(pool, 1.0f / 60.0f);
        Ripples_DrawPool(pool);
    }
    gRippleDraw = saved;
    state.SetItemsProcessed(state.iterations() * kRipplePoolMax);
}
BENCHMARK(BM_RipplesUpdateAndDraw);

void BM_PlainRippleVertices(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kRipplePoolMax; ++i) {
            RyPolyVertex v[4] = {};
            for (int k = 0; k < 4; ++k) {
                v[k].position[0] = float(k) * 0.5f;
                v[k].colour = 0xFFFFFFFFu;
            }
            Sink(v, 4, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRipplePoolMax);
}
BENCHMARK(BM_PlainRippleVertices);

void BM_StreaksAge(benchmark::State& state)
{
    std::vector<uint8_t> region(256 * 1024);
    uint8_t* cursor = region.data();
    Streaks_Init(&cursor, region.data() + region.size(), nullptr);
    static StreakTrail* handles[kStreakTrails];
    for (auto _ : state) {
        state.PauseTiming();
        Streaks_Reset();
        for (int t = 0; t < kStreakTrails; ++t) {
            handles[t] = nullptr;
            for (int p = 0; p < 4; ++p) {
                const float edges[6] = {float(t), float(p), 0, float(t), float(p) + 0.2f, 0};
                Streak_AddPoint(edges, 1.0e6f, 0xFFFFFFFFu, &handles[t], 0, uint32_t(t) + 1);
            }
        }
        state.ResumeTiming();
        Streaks_Age(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kStreakTrails);
}
BENCHMARK(BM_StreaksAge);

void BM_PlainStreakVertices(benchmark::State& state)
{
    // Four points with one sample per gap at 60 frames a second: 14 vertices a trail.
    for (auto _ : state) {
        for (int t = 0; t < kStreakTrails; ++t) {
            RyPolyVertex v[14];
            for (int k = 0; k < 14; ++k) {
                v[k].position[0] = float(t);
                v[k].position[1] = float(k) * 0.1f;
                v[k].position[2] = 0.0f;
                v[k].colour = 0xFFFFFFFFu;
                v[k].uv[0] = k & 1 ? 0.99f : 0.01f;
                v[k].uv[1] = float(k) / 14.0f;
            }
            Sink(v, 14, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kStreakTrails);
}
BENCHMARK(BM_PlainStreakVertices);

} // namespace
