// ".par" reading of 128 version-20 definitions beside a plain read and copy
// of the same file, and the part update with all 192 parts flying and
// predicting their hits.
#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/levels/BufferedDataFile.h"

#include "bench/BenchFileCopy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> OneHundredTwentyEightDefs()
{
    static std::vector<std::string> names(128);
    std::vector<partest::ParDef> defs(128);
    for (size_t i = 0; i < defs.size(); ++i) {
        names[i] = "Def" + std::to_string(i);
        defs[i].name = names[i].c_str();
        defs[i].hitPart = "Def0";
    }
    return partest::ParFile(20, defs).b;
}

void BM_ParLoad128Defs(benchmark::State& state)
{
    std::vector<uint8_t> bytes = OneHundredTwentyEightDefs();
    for (auto _ : state) {
        TimedFx_Reset();
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
        BufferedDataFile_Open("par", 0);
        benchmark::DoNotOptimize(TimedFx_ReadStream(0, nullptr, 0));
        BufferedDataFile_Close();
    }
    TimedFx_Reset();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParLoad128Defs);

void BM_ParPlainReadAndCopy(benchmark::State& state)
{
    Bench_PlainReadAndCopy(state, OneHundredTwentyEightDefs(), ".par");
}
BENCHMARK(BM_ParPlainReadAndCopy);


void BM_PartsUpdate192Flying(benchmark::State& state)
{
    const EffectPartPool savedPool = effectParts;
    const PartSweepSettings savedSweep = partSweep;
    std::vector<uint8_t> memory(sizeof(EffectPart) * PART_POOL_SIZE + 16);
    uint8_t* bump = memory.data();
    Parts_Init(PART_POOL_SIZE, &bump, memory.data() + memory.size(), 0);
    partSweep.cast = partest::GroundCast;
    int64_t frames = 0;
    for (auto _ : state) {
        // Every part in the air, thrown up again when it has come down.
        for (int32_t i = 0; i < effectParts.count; ++i) {
            EffectPart& p = effectParts.parts[i];
            if ((p.flags & PART_STATE_LIVE) && !(p.flags & PART_STATE_REST))
                continue;
            const float at[3] = {float(i % 16), 2.0f + float(i % 7), float(i / 16)};
            const float v[3] = {1.0f, 6.0f, -0.5f};
            PartDesc d = partModule.defaults;
            d.position = at;
            d.velocity = v;
            d.gravity = -9.8f;
            d.flags = PART_SPIN | PART_TUMBLE;
            d.spinBase[1] = 4000;
            Part_Create(&d, 0);
        }
        Parts_Update(1.0f / 60.0f);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    Parts_Reset();
    effectParts = savedPool;
    partSweep = savedSweep;
    TimedFx_Reset();
}
BENCHMARK(BM_PartsUpdate192Flying);

} // namespace
