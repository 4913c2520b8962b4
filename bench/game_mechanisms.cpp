// The nearest plug with every filter on over 500 plugs (the sight ray through
// the collision query, with no level geometry loaded), beside a plain nearest-point loop over
// the same positions; and the hack manager's late update over 200 puzzles
// watching 32 gizmos each, beside a plain loop reading the same output bits.
#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/levels/GameWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
constexpr int kPlugs = 500;
constexpr int kPuzzles = 200;
constexpr int kWatched = 32;

// The list reaches the plugs through the manager, while the vector keeps bare pointers in creation
// order and owns nothing. Deleting the gizmos is the destructor's job.
struct Plugs {
    GizmoPlugManager manager;
    std::vector<GizmoPlug*> plugs;
    Plugs()
    {
        for (int i = 0; i < kPlugs; ++i) {
            auto* p = static_cast<GizmoPlug*>(manager.NewGizmo(nullptr, nullptr, 0));
            // The strides 37 and 53 scatter the plugs over a field of about 50 by 48 units without
            // random numbers, so both benchmarks see the same layout. Plug 3 gets 111 % 101 = 10,
            // so x is 5.0, and 159 % 97 = 62, so z is 31.0.
            p->position[0] = static_cast<float>((i * 37) % 101) * 0.5f;
            p->position[2] = static_cast<float>((i * 53) % 97) * 0.5f;
            // The masks cycle through 1, 2, 4, 8 and 16, a hundred plugs each. The 0x7 passed to
            // the search shares a bit with the first three, 300 plugs out of 500.
            p->acceptMask = static_cast<uint16_t>(1u << (i % 5));
            p->plugFlags = kPlugLineTest;
            manager.gizmos.Append(p);
            plugs.push_back(p);
        }
    }
    ~Plugs()
    {
        // The head is read afresh on each turn and unlinked before it is deleted, so the loop
        // never follows a link out of a freed gizmo.
        while (GizmoBase* g = manager.gizmos.First()) {
            manager.gizmos.Unlink(g);
            delete g;
        }
    }
};

void BM_PlugFindNearestAllFilters(benchmark::State& state)
{
    Plugs level;
    const float at[3] = {25.0f, 0.0f, 25.0f};
    for (auto _ : state) {
        GizmoPlug* p = GizmoPlug_FindNearest(&level.manager, at, nullptr, true, true, 0x7, true, false, nullptr);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * kPlugs);
}
BENCHMARK(BM_PlugFindNearestAllFilters);

void BM_PlainNearestPoint(benchmark::State& state)
{
    Plugs level;
    // The positions are copied into one flat array, three floats to a plug, before timing starts.
    // The timed loop then never touches the gizmos themselves.
    std::vector<float> xyz;
    for (GizmoPlug* p : level.plugs)
        xyz.insert(xyz.end(), p->position, p->position + 3);
    const float at[3] = {25.0f, 0.0f, 25.0f};
    for (auto _ : state) {
        float best = 1.0e9f;
        int found = -1;
        for (int i = 0; i < kPlugs; ++i) {
            float d = 0.0f;
            for (int k = 0; k < 3; ++k)
                d += (xyz[i * 3 + k] - at[k]) * (xyz[i * 3 + k] - at[k]);
            // Squared distances order the plugs as true distances would, so no root is taken. The
            // strict test keeps the lower index on a tie.
            if (d < best) {
                best = d;
                found = i;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kPlugs);
}
BENCHMARK(BM_PlainNearestPoint);

class Lamp : public GizmoBase {
public:
    uint32_t GetOutput(int32_t, int32_t) override { return on; }
    uint32_t on = 0;
};

struct Hacks {
    GizHackManager manager;
    std::vector<std::unique_ptr<Lamp>> lamps;
    LevelRecord record;
    WorldInfo world;
    Hacks()
    {
        world.level = &record;
        for (int i = 0; i < kWatched; ++i) {
            lamps.push_back(std::make_unique<Lamp>());
            lamps.back()->managed = 1;
            lamps.back()->on = (i % 3) == 0;
        }
        // All puzzles share the same 32 lamps, each starting one lamp further on: slot 30 of
        // puzzle 5 watches lamp 35 % 32 = 3. One flipped lamp therefore changes one slot in every
        // puzzle.
        for (int p = 0; p < kPuzzles; ++p) {
            auto* puzzle = new GizHack_SequencePuzzle();
            for (int i = 0; i < kWatched; ++i)
                puzzle->watched[i] = {Gizmo_Handle(lamps[(i + p) % kWatched].get()), 0};
            puzzle->watchedCount = kWatched;
            puzzle->Prepare(&world);
            manager.gizmos.Append(puzzle);
        }
    }
    // The puzzles hold handles to the lamps, and this body deletes them before the lamps, as
    // members, are destroyed.
    ~Hacks()
    {
        while (GizmoBase* g = manager.gizmos.First()) {
            manager.gizmos.Unlink(g);
            delete g;
        }
    }
};

void BM_HackPostUpdate(benchmark::State& state)
{
    Hacks level;
    int frame = 0;
    for (auto _ : state) {
        // A few lamps change each frame, so puzzles keep counting.
        level.lamps[frame % kWatched]->on ^= 1;
        ++frame;
        level.manager.PostUpdate(&level.world, 1.0f / 30);
    }
    state.SetItemsProcessed(state.iterations() * kPuzzles * kWatched);
}
BENCHMARK(BM_HackPostUpdate);

void BM_PlainOutputBits(benchmark::State& state)
{
    Hacks level;
    // Handles are resolved to pointers ahead of the timing, 32 in a row for each puzzle in list
    // order, so slot i of puzzle p is at p * kWatched + i.
    std::vector<GizmoBase*> watched;
    for (GizmoBase* g = level.manager.gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        for (int i = 0; i < kWatched; ++i)
            watched.push_back(Gizmo_AsBase(static_cast<GizHackPuzzle*>(g)->watched[i].gizmo));
    std::vector<uint32_t> masks(kPuzzles);
    int frame = 0;
    for (auto _ : state) {
        level.lamps[frame % kWatched]->on ^= 1;
        ++frame;
        for (int p = 0; p < kPuzzles; ++p) {
            // Slot i fills bit i, so 32 slots just fit the word; a larger kWatched would shift
            // past its width.
            uint32_t mask = 0;
            for (int i = 0; i < kWatched; ++i)
                mask |= (watched[p * kWatched + i]->GetOutput(0, 0) ? 1u : 0u) << i;
            masks[p] = mask;
        }
        benchmark::DoNotOptimize(masks.data());
    }
    state.SetItemsProcessed(state.iterations() * kPuzzles * kWatched);
}
BENCHMARK(BM_PlainOutputBits);
} // namespace
