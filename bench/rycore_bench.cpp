#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_RySinAngle(benchmark::State& state)
{
    uint32_t angle = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += RySinAngle(static_cast<int32_t>(angle & 0xFFFF));
        angle += 0x123;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RySinAngle);

void BM_sinf(benchmark::State& state)
{
    uint32_t angle = 0;
    float sum = 0.0f;
    for (auto _ : state) {
        sum += std::sin(static_cast<float>(angle & 0xFFFF) * 9.58738e-05f);
        angle += 0x123;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_sinf);

void BM_RyMtxMul(benchmark::State& state)
{
    float a[16], b[16], out[16];
    RyMtxSetRotationY(a, 0x1234);
    RyMtxSetRotateX(b, 0x2345);
    for (auto _ : state) {
        RyMtxMul(out, a, b);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RyMtxMul);

void BM_RyMtxMulAliased(benchmark::State& state)
{
    float a[16], b[16];
    RyMtxSetRotationY(a, 0x1234);
    RyMtxSetRotateX(b, 0x2345);
    for (auto _ : state) {
        RyMtxMul(a, a, b);
        benchmark::DoNotOptimize(a);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RyMtxMulAliased);

// Points transformed per second through one matrix.
void BM_RyVecMtxMulBatch(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<float> in(n * 3), out(n * 3);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(i % 97) * 0.25f;
    float m[16];
    RyMtxSetRotationY(m, 0x1234);
    m[12] = 1.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i)
            RyVecMtxMul(&out[i * 3], &in[i * 3], m);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_RyVecMtxMulBatch)->Arg(1024)->Arg(65536);

} // namespace
