// The particle frame step and layer drawing with the store full from 256
// running emitters (16 of them replaced every frame), beside a copy of the
// store's particle slots; the courtyard torch's flame with 2,000 particles
// live; and ".ptl" reading of 400 version-51 types beside a plain read and
// copy of the same file.
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/levels/BufferedDataFile.h"

#include "bench/BenchFileCopy.h"
#include "sample/SampleCourtyard.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int64_t gChains = 0;

void CountDraw(const RyPartBlock* first, RyPartRenderDef*, RYMTL*, float, const float*, int32_t, float, float, float,
               float)
{
    for (const RyPartBlock* b = first; b; b = b->next)
        ++gChains;
}

int32_t AddType(const ptltest::TypeFields& fields)
{
    std::vector<uint8_t> bytes = ptltest::File(51, {fields}, -1, 0).b;
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
    BufferedDataFile_Open("ptl", 0);
    Particles_ReadTypeStream(2, nullptr);
    BufferedDataFile_Close();
    return Particles_FindType(fields.name);
}

void BM_ParticleFrameFullStore(benchmark::State& state)
{
    ParticleSystemScope scope;
    particleSystem.drawBlocks = CountDraw;
    ptltest::TypeFields fields;
    fields.name = "Dust";
    fields.rate = 64;
    fields.on = 1.0f;
    fields.off = 0.0f;
    fields.lifetime = 1.0f;
    fields.rateDivisor = 1.0f;
    const int32_t type = AddType(fields);
    std::vector<int16_t> handles(PARTICLE_EMITTER_POOL, -1);
    for (size_t i = 0; i < handles.size(); ++i) {
        const float at[3] = {float(i % 16), 0.0f, float(i / 16)};
        Particles_StartEmitterAt(&handles[i], type, at, 0);
    }
    for (int i = 0; i < 120; ++i)
        Particles_Update(0);
    size_t next = 0;
    for (auto _ : state) {
        for (int k = 0; k < 16; ++k, next = (next + 1) % handles.size()) {
            Particles_DetachEmitter(&handles[next]);
            const float at[3] = {float(next % 16), 0.0f, float(next / 16)};
            Particles_StartEmitterAt(&handles[next], type, at, 0);
        }
        Particles_Update(0);
        for (int layer = 0; layer < PARTICLE_LAYERS; ++layer)
            Particles_RenderLayer(0, layer);
    }
    state.counters["blocks"] = double(particleModule.normal.used);
    state.counters["chains/frame"] = benchmark::Counter(double(gChains), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ParticleFrameFullStore);

// The torch's flame as the courtyard's effect link emits it, at a moving
// point each frame, at the rate that keeps 2,000 of its particles live (its
// lifetime times the rate): the frame step and the layers' drawing.
void BM_TorchFlame2000Live(benchmark::State& state)
{
    ParticleSystemScope scope;
    particleSystem.drawBlocks = CountDraw;
    std::string bytes = ry::test::ParticleTypeFile({sample::SampleCourtyard_FlameType()});
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(reinterpret_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    BufferedDataFile_Open("ptl", 0);
    Particles_ReadTypeStream(2, nullptr);
    BufferedDataFile_Close();
    const int32_t type = Particles_FindType(sample::kCourtyardFlameType);
    const ParticleType* record = Particles_TypeAt(type);
    if (!record) {
        state.SkipWithError("the flame type did not load");
        return;
    }
    constexpr float kStep = 1.0f / 60.0f;
    const int32_t rate = int32_t(2000.0f / sample::SampleCourtyard_FlameType().lifetime);
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint32_t frame = 0;
    auto step = [&] {
        const float at[3] = {2.0f * float((frame++ % 120) - 60) / 60.0f, 1.2f, -2.0f};
        Particles_Emit(type, at, zero, nullptr, rate, kStep, identity, identity, Particles_EmitDrawOrder(record), 0);
        Particles_Update(0);
    };
    for (int i = 0; i < 120; ++i)
        step();
    for (auto _ : state) {
        step();
        for (int layer = 0; layer < PARTICLE_LAYERS; ++layer)
            Particles_RenderLayer(0, layer);
    }
    state.counters["slots"] = double(particleModule.normal.used) * RY_PART_BLOCK_PARTICLES;
    state.counters["chains/frame"] = benchmark::Counter(double(gChains), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TorchFlame2000Live);

// The memory floor: one copy of every particle slot of the store.
void BM_ParticleStoreCopy(benchmark::State& state)
{
    const size_t bytes = size_t(PARTICLE_NORMAL_BLOCKS) * RY_PART_BLOCK_PARTICLES * sizeof(RyPart);
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_ParticleStoreCopy);

std::vector<uint8_t> FourHundredTypes()
{
    std::vector<ptltest::TypeFields> types(400);
    static std::vector<std::string> names(400);
    for (size_t i = 0; i < types.size(); ++i) {
        names[i] = "Type" + std::to_string(i);
        types[i].name = names[i].c_str();
        types[i].sounds = 2;
    }
    return ptltest::File(51, types, -1, 1).b;
}

void BM_PtlLoad400Types(benchmark::State& state)
{
    ParticleSystemScope scope;
    std::vector<uint8_t> bytes = FourHundredTypes();
    for (auto _ : state) {
        Particles_InitTypes();
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
        BufferedDataFile_Open("ptl", 0);
        benchmark::DoNotOptimize(Particles_ReadTypeStream(0, nullptr));
        BufferedDataFile_Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_PtlLoad400Types);

// The same bytes read from a file and copied: the floor of any reader.
void BM_PtlPlainReadAndCopy(benchmark::State& state)
{
    Bench_PlainReadAndCopy(state, FourHundredTypes(), ".ptl");
}
BENCHMARK(BM_PtlPlainReadAndCopy);

} // namespace
