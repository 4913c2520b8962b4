#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/ry3d/rysaverequests.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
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
