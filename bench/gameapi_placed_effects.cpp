// 128 running placed effects with a lightning beam each: one frame of the
// set (instances, nodes, beams) and both draw passes' geometry (the beams
// have no material, so no batch is handed to the render core), beside a
// plain walk over the same instance records.
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxDraw.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Fixture for both benchmarks: the constructor loads a small script from memory and starts one
// effect per slot, and Beams() must run before a frame's update and draws for the beams to be in
// it.
struct PlacedEffects {
    PlacedEffects()
    {
        EffectScript_Init(false);
        std::string text = "Begin Hold\n";
        for (int i = 0; i < 8; ++i)
            text += "Wait 100\nSFX quiet 1\n";
        text += "End\nBEAM_BEGIN Bolt\nBEAM_TYPE 0\nBEAM_DEVIATION 0.2\nBEAM_END\n";
        RyParser* p = RyParOpenMem("bench.vfx", text.data(), uint32_t(text.size()));
        EffectScript_LoadFrom(p, "bench.vfx", false);
        RyParClose(p);
        gEffectScriptLoads = 1;
        thing = new VfxThing(nullptr);
        thing->set = VfxSet_Create();
        bolt = VfxBeamDef_Find("Bolt", true);
        for (int i = 0; i < kVfxInstanceSlots; ++i) {
            float m[16];
            std::copy(kIdentity, kIdentity + 16, m);
            // Element 12 is the x translation, so effect i stands at x = i, the same x that
            // Beams() gives its beam.
            m[12] = float(i);
            Vfx_Start(thing, 0, m, -1, 0);
            // The array has no initialiser, so each handle is set to -1 before its address first
            // goes to Vfx_StartBeam.
            beams[i] = -1;
        }
    }
    // The thing goes first, while the script and the beam definitions its effects were started
    // from are still loaded.
    ~PlacedEffects()
    {
        delete thing;
        EffectScript_Release();
        BeamDefinitions_Release();
    }
    void Beams()
    {
        for (int i = 0; i < kVfxInstanceSlots; ++i) {
            // Beam 5, for example, runs from (5, 0, 0) to (5, 4, 2), about 4.47 units long.
            const float a[4] = {float(i), 0, 0, 1}, b[4] = {float(i), 4, 2, 1};
            Vfx_StartBeam(thing, &beams[i], a, b, bolt, 0);
        }
    }
    VfxThing* thing = nullptr;
    EffectBeamType* bolt = nullptr;
    int32_t beams[kVfxInstanceSlots];
};

void PlacedEffects_Frame(benchmark::State& state)
{
    PlacedEffects fx;
    for (auto _ : state) {
        fx.Beams();
        VfxSet_Update(fx.thing, 1.0f / 60.0f);
        VfxThing_DrawEffects(fx.thing, nullptr, 0);
        VfxThing_DrawEffects(fx.thing, nullptr, 2);
        benchmark::DoNotOptimize(fx.thing->set->instances[0].time);
    }
    // Items are effects rather than frames, so the rate compares directly with the plain walk's.
    state.SetItemsProcessed(state.iterations() * kVfxInstanceSlots);
}
BENCHMARK(PlacedEffects_Frame);

void PlacedEffects_PlainWalk(benchmark::State& state)
{
    PlacedEffects fx;
    for (auto _ : state) {
        float sum = 0.0f;
        // Taken by reference, so the time is written back into the real records. With the matrix
        // read as well, each record costs a load and a store but no script, node or beam work.
        for (VfxInstance& inst : fx.thing->set->instances) {
            inst.time += 1.0f / 60.0f;
            sum += inst.matrix[12];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kVfxInstanceSlots);
}
BENCHMARK(PlacedEffects_PlainWalk);

} // namespace
