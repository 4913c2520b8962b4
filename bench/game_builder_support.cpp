// The builder's support pass at its per-frame budget of 1000 pieces over a
// settled level of 1000 placed pieces (every piece on the ground, so each
// step is the fit test of one piece and nothing moves).
#include "bench/BenchBuilderLevel.h"

#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderSupport.h"
#include "game/characters/CharacterPool.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct SettledLevel : benchbuilder::OneSlotLevel {
    BuilderEditor* builder = new BuilderEditor();

    SettledLevel() : OneSlotLevel("Brick")
    {
        theBuilderEditor = builder;
        gBuilderMode = 1;
        piece.yShift = -1;
        piece.character = piece.coupleCharacter = -1;
        PlaceGrid(builder, 0.5f, 0x1200, [](GizmoBase*) {});
    }
};

SettledLevel& Level()
{
    static SettledLevel* level = new SettledLevel(); // lives for the program
    return *level;
}

void BM_SupportPassBudget1000(benchmark::State& state)
{
    SettledLevel& l = Level();
    for (auto _ : state) {
        l.builder->changed = 1;
        l.builder->supportRestart = 1;
        Builder_SupportPass(l.builder, &l.world, 1000, nullptr);
        benchmark::DoNotOptimize(l.builder->supportMoved);
    }
    state.counters["pieces"] = static_cast<double>(l.builder->pendingList.count);
}
BENCHMARK(BM_SupportPassBudget1000)->Unit(benchmark::kMicrosecond);

// A snapshot's image at the 258,048-byte data limit, laid out as the packed
// gizmo records are: 64-byte records, each a name, a grid position, angles
// and mostly zero fields.
const std::vector<uint8_t>& FullImage()
{
    static const std::vector<uint8_t> image = [] {
        std::vector<uint8_t> bytes(258048, 0);
        for (size_t at = 0, i = 0; at + 64 <= bytes.size(); at += 64, ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Brick%04zu", i % 1000);
            std::memcpy(&bytes[at], name, std::strlen(name));
            const float position[3] = {static_cast<float>(i % 40) * 0.2286f, static_cast<float>(i / 1000) * 0.09144f,
                                       static_cast<float>((i / 40) % 25) * 0.2286f};
            std::memcpy(&bytes[at + 20], position, sizeof position);
            bytes[at + 34] = static_cast<uint8_t>((i & 3) << 6);
            bytes[at + 40] = static_cast<uint8_t>(i % 7);
        }
        return bytes;
    }();
    return image;
}

// Compressing and checksumming the image: the snapshot's work beyond the pack.
void BM_SnapshotLz2kAndChecksum(benchmark::State& state)
{
    const std::vector<uint8_t>& image = FullImage();
    RyLz2kInit(nullptr, nullptr, 1);
    std::vector<uint8_t> out(image.size() + 12);
    uint32_t packed = 0;
    for (auto _ : state) {
        packed = RyLz2kCompress(image.data(), out.data(), static_cast<uint32_t>(image.size()));
        benchmark::DoNotOptimize(Builder_Checksum(out.data(), packed / 4));
    }
    state.counters["bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_SnapshotLz2kAndChecksum)->Unit(benchmark::kMillisecond);

void BM_SnapshotZlibLevel1(benchmark::State& state)
{
    const std::vector<uint8_t>& image = FullImage();
    std::vector<uint8_t> out(compressBound(image.size()));
    uLongf packed = 0;
    for (auto _ : state) {
        packed = out.size();
        compress2(out.data(), &packed, image.data(), image.size(), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(packed);
}
BENCHMARK(BM_SnapshotZlibLevel1)->Unit(benchmark::kMillisecond);

void BM_SnapshotMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t>& image = FullImage();
    std::vector<uint8_t> out(image.size());
    for (auto _ : state) {
        std::memcpy(out.data(), image.data(), image.size());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SnapshotMemcpy)->Unit(benchmark::kMillisecond);

} // namespace
