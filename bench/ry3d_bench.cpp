#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/rysaverequests.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> SaveData(size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i) data[i] = (uint8_t)(i * 131 + 7);
    return data;
}

// The loaded-save checksum, in bytes per second.
void BM_RySaveChecksum(benchmark::State& state)
{
    const std::vector<uint8_t> data = SaveData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(RySaveChecksum(data.data(), (int32_t)data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RySaveChecksum)->Arg(64 << 10)->Arg(1 << 20);

void BM_zlib_crc32(benchmark::State& state)
{
    const std::vector<uint8_t> data = SaveData((size_t)state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), (uInt)data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_zlib_crc32)->Arg(64 << 10)->Arg(1 << 20);

std::vector<float> LogInputs()
{
    std::vector<float> in(1024);
    for (size_t i = 0; i < in.size(); ++i) in[i] = 0.001f + (float)i * 37.25f;
    return in;
}

void BM_RyLog10(benchmark::State& state)
{
    const std::vector<float> in = LogInputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RyLog10(in[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RyLog10);

void BM_log10f(benchmark::State& state)
{
    const std::vector<float> in = LogInputs();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(log10f(in[i]));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_log10f);

} // namespace

namespace {

// 10,000 draws, each with a render state of its own whose lights and view
// changed: two commands a draw into a list growing in frame memory.
constexpr int kEmitDraws = 10000;

struct EmitFixture {
    std::vector<uint8_t> memory = std::vector<uint8_t>(16 << 20);
    std::vector<RyRenderState> states = std::vector<RyRenderState>(kEmitDraws);
    uint8_t* cursor = nullptr;

    EmitFixture()
    {
        for (int i = 0; i < kEmitDraws; ++i) {
            std::memset(static_cast<void*>(&states[i]), 0, sizeof(RyRenderState));
            states[i].serial = uint32_t(i + 1);
            for (uint16_t& c : states[i].counters)
                c = 1;
            states[i].counters[RY_RS_LIGHTS] = uint16_t(i + 2);
            states[i].counters[RY_RS_CAMERA] = uint16_t(i + 2);
            states[i].lightColours[0][0] = float(i % 7) / 7.0f;
        }
    }
    void Rewind()
    {
        cursor = memory.data();
        RyFrameMemorySet(&cursor, memory.data() + memory.size());
        RyRenderStateEmitReset();
    }
};

void BM_RyRenderStateEmit(benchmark::State& state)
{
    static EmitFixture fixture;
    size_t bytes = 0;
    for (auto _ : state) {
        fixture.Rewind();
        RyDListSnapshot local;
        RyDListSnapshotReset(&local);
        RYDLIST list;
        for (RyRenderState& s : fixture.states)
            RyRenderStateEmit(nullptr, &local, &s, &list);
        benchmark::DoNotOptimize(list.head);
        bytes = size_t(fixture.cursor - fixture.memory.data());
    }
    state.counters["frame_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kEmitDraws);
    RyFrameMemorySet(nullptr, nullptr);
}
BENCHMARK(BM_RyRenderStateEmit);

// The same command and block bytes copied with memcpy: the floor for writing them.
void BM_memcpy_emit_bytes(benchmark::State& state)
{
    static EmitFixture fixture;
    fixture.Rewind();
    RyDListSnapshot local;
    RyDListSnapshotReset(&local);
    RYDLIST list;
    for (RyRenderState& s : fixture.states)
        RyRenderStateEmit(nullptr, &local, &s, &list);
    const size_t bytes = size_t(fixture.cursor - fixture.memory.data());
    RyFrameMemorySet(nullptr, nullptr);
    std::vector<uint8_t> target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), fixture.memory.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["frame_bytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * kEmitDraws);
}
BENCHMARK(BM_memcpy_emit_bytes);

} // namespace
