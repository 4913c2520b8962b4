// Ripples_UpdatePool plus RippleEffects_Draw with 64 live ripples, and
// Streaks_Age with 32 trails, each beside a plain loop writing the same
// number of vertices to memory. Ripples draw into the engine's primitive
// batches (a private frame arena and dynamic vertex buffer, emptied between
// rounds), so the figures are the game's work and the batches' own.
#include "game/gizmos/RippleEffects.h"
#include "game/levels/Ripples.h"
#include "game/characters/Streaks.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The plain loops' vertices go to memory here.
RyPolyVertex gSink[1024];
int32_t gSunk = 0;

// Copies n vertices over the start of gSink, so n must not exceed 1024; the two plain loops below
// pass 4 and 14. The last two arguments are ignored. DoNotOptimize keeps the compiler from
// dropping a copy that nothing reads back.
int32_t Sink(const RyPolyVertex* v, int32_t n, const float*, RYMTL*)
{
    std::memcpy(gSink, v, sizeof(RyPolyVertex) * static_cast<size_t>(n));
    gSunk += n;
    benchmark::DoNotOptimize(gSink);
    return 1;
}

// The frame's batch memory, as the engine sets it up for a frame.
struct PrimFrame {
    // Points the engine's vertex buffer and default material at this object's members. The vectors
    // have initialisers in the class, so both blocks of 1 << 20 (1,048,576) bytes exist before
    // this body takes their addresses.
    PrimFrame()
    {
        RyPrimInitFormats();
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = vertices.data();
        ryDynamicVertexBuffer.capacity = static_cast<uint32_t>(vertices.size());
        material.kind = 168;
        ryPrimDefaultMaterial3D = &material;
        Empty();
    }
    // The engine globals point into this object, so they are cleared here, before the member
    // vectors free their memory.
    ~PrimFrame()
    {
        ryFrameMeshArena = nullptr;
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial3D = nullptr;
        ryDListImmediate.Reset();
    }
    // Rewinds the arena and the vertex buffer without freeing them, and drops the meshes, contexts
    // and display list of the last round, which could otherwise refer to memory about to be
    // reused.
    void Empty()
    {
        cursor = arenaBytes.data();
        // The arena is given the address of the cursor member, not its value, so a PrimFrame must
        // stay where it is while ryFrameMeshArena points at it.
        arena = RyMemArena{&cursor, arenaBytes.data() + arenaBytes.size()};
        ryFrameMeshArena = &arena;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        ryDynamicVertexBuffer.used = 0;
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        ryDListImmediate.Reset();
    }
    std::vector<uint8_t> arenaBytes = std::vector<uint8_t>(1 << 20);
    std::vector<uint8_t> vertices = std::vector<uint8_t>(1 << 20);
    uint8_t* cursor = nullptr;
    RyMemArena arena{};
    RYMTL material{};
};

void BM_RipplesUpdateAndDraw(benchmark::State& state)
{
    std::vector<uint8_t> region(64 * 1024);
    uint8_t* cursor = region.data();
    RipplePool* pool = nullptr;
    // The pool is set up with memory from region, so region has to outlive every use of pool.
    Ripples_InitPool(&pool, &cursor, region.data() + region.size(), kRipplePoolMax);
    PrimFrame frame;
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint8_t from[4] = {255, 255, 255, 255}, to[4] = {255, 255, 255, 0};
    RYMTL* material = &frame.material;
    for (auto _ : state) {
        // Refilling stays out of the timing. Each round starts from a reset pool and empty
        // batches, so the draw's output does not pile up from round to round.
        state.PauseTiming();
        Ripples_Reset(pool);
        frame.Empty();
        for (int i = 0; i < kRipplePoolMax; ++i)
            Ripple_Add(pool, m, 0.1f, 1.0f, 1.0e6f, 0.0f, from, to, kRippleGrows | kRippleFades, material, nullptr);
        state.ResumeTiming();
        Ripples_UpdatePool(pool, 1.0f / 60.0f);
        RippleEffects_Draw(pool);
    }
    state.SetItemsProcessed(state.iterations() * kRipplePoolMax);
}
BENCHMARK(BM_RipplesUpdateAndDraw);

void BM_PlainRippleVertices(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < kRipplePoolMax; ++i) {
            // Four vertices per ripple, so 64 ripples copy 256 vertices a round.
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
            // The handle is null before a trail's first point and is then passed to all four
            // calls, which ties them to one trail. For t = 3 and p = 2 the two edges are (3, 2, 0)
            // and (3, 2.2, 0).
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
            // Four points plus one sample in each of the three gaps give 7 cross-sections of two
            // vertices, hence 14.
            RyPolyVertex v[14];
            for (int k = 0; k < 14; ++k) {
                v[k].position[0] = float(t);
                v[k].position[1] = float(k) * 0.1f;
                v[k].position[2] = 0.0f;
                v[k].colour = 0xFFFFFFFFu;
                // Even and odd vertices take opposite sides of the texture, while uv[1] climbs
                // from 0 to 13/14 along the trail.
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
