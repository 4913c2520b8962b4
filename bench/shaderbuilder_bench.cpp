#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A textured, lit material with a second layer.
RYMTL TexturedMaterial()
{
    RYMTL m{};
    m.stateA = 1u << 28;
    m.desc.diffuseMapTID[0] = 1;
    m.desc.diffuseMapTID[1] = 2;
    m.desc.bytes6[2] = 2;
    RyMtlSetFlag(m.desc, 6, true); // layer 1 present
    m.desc.bytes4[0] = 1;
    return m;
}

struct Builder {
    Builder() : builder(std::make_unique<HLSLShaderBuilder>(0, 1))
    {
        builder->Parse(ryEmbeddedShaderSource, ryEmbeddedShaderSourceLength);
        builder->SetShaderModel(6, 8, 2);
        builder->AddUniformArrayLimit("skinMatrix", 24);
        StringBufferCreate(&vertex, 71680);
        StringBufferCreate(&pixel, 71680);
    }
    ~Builder()
    {
        StringBufferDestroy(&vertex);
        StringBufferDestroy(&pixel);
    }
    std::unique_ptr<HLSLShaderBuilder> builder;
    StringBuffer vertex{};
    StringBuffer pixel{};
};

// One vertex and pixel text pair from the embedded source: the preamble,
// three silent runs and two output runs.
void BM_ShaderGeneratePair(benchmark::State& state)
{
    ryShaderLevel = 6;
    Builder b;
    const RYMTL m = TexturedMaterial();
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    for (auto _ : state) {
        ShaderBuilderGen::Generate(b.builder.get(), &filter, &b.vertex, &b.pixel);
        benchmark::DoNotOptimize(b.vertex.buffer);
    }
    state.SetBytesProcessed(state.iterations() * (b.vertex.length + b.pixel.length));
}
BENCHMARK(BM_ShaderGeneratePair);

// The anchor: copying as many bytes as one generated pair holds.
void BM_MemcpyGeneratedSize(benchmark::State& state)
{
    ryShaderLevel = 6;
    Builder b;
    const RYMTL m = TexturedMaterial();
    const ShaderMtlDescFilter filter(&m.desc, &m, 0, 0);
    ShaderBuilderGen::Generate(b.builder.get(), &filter, &b.vertex, &b.pixel);
    const size_t bytes = static_cast<size_t>(b.vertex.length + b.pixel.length);
    std::vector<char> from(bytes, 'x'), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyGeneratedSize);

// What every shader fetch pays: the filter and the key with its hash.
void BM_ShaderKeyPerFetch(benchmark::State& state)
{
    ryShaderLevel = 6;
    const RYMTL m = TexturedMaterial();
    for (auto _ : state) {
        const ShaderMtlDescFilter filter(&m.desc, &m, 0x04, 0);
        ShaderObjectKey key;
        uint32_t hash = 0;
        key.Compute(&hash, filter, 0);
        benchmark::DoNotOptimize(hash);
    }
}
BENCHMARK(BM_ShaderKeyPerFetch);

} // namespace
