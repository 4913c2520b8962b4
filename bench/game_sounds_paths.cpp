// The game sound table read from a 324-line "audio\sfx.txt" through the file
// layer, beside the same file walked word by word with the engine parser
// alone; and the nearest-edge search on a 1,000-point path, beside a plain
// loop computing the squared distances of the same points. No sound thing is
// loaded: sample names are looked up and stored as missing.
#include "game/sound/GameSfx.h"
#include "game/basics/PathGeometry.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryspline.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kSfxPath = "audio\\sfx.txt";

// 300 table rows by name (with unknown names among them), then 24 character sound names.
void WriteSfxFile()
{
    static bool written = false;
    if (written)
        return;
    const std::string& root = FuzzDataRoot("/tmp/bench_sfx_XXXXXX");
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "char_sfx sfx_" + std::to_string(i) + " Sample" + std::to_string(i % 40) + "\r\n";
    for (int i = 0; i < 24; ++i)
        text += std::to_string(i) + " charsound_" + std::to_string(i) + "\r\n";
    std::string folder = root + "/audio";
    mkdir(folder.c_str(), 0755);
    FuzzDataRootWrite(folder + "/sfx.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    written = true;
}

void BM_GameSfxLoadTable(benchmark::State& state)
{
    WriteSfxFile();
    for (auto _ : state) {
        GameSfx_LoadTable(kSfxPath);
        benchmark::DoNotOptimize(gGameSfx.samples[0]);
    }
    GameSfx_InitTable();
}
BENCHMARK(BM_GameSfxLoadTable);

void BM_SfxFileParserWalkOnly(benchmark::State& state)
{
    WriteSfxFile();
    for (auto _ : state) {
        RyParser* p = RyParOpenFile(kSfxPath);
        int64_t words = 0;
        while (p && RyParNextLine(p) > 0)
            while (RyParNextWord(p) > 0)
                ++words;
        benchmark::DoNotOptimize(words);
        if (p)
            RyParCloseFile(p);
    }
}
BENCHMARK(BM_SfxFileParserWalkOnly);

// A closed wobbly ring of 1,000 points about the origin.
std::vector<float> RingPoints()
{
    std::vector<float> points;
    for (int i = 0; i < 1000; ++i) {
        const float a = 6.2831853f * float(i) / 1000.0f;
        const float r = 40.0f + 3.0f * std::sin(a * 7.0f);
        points.insert(points.end(), {r * std::cos(a), 0.0f, r * std::sin(a)});
    }
    return points;
}

void BM_PathFindSegment(benchmark::State& state)
{
    std::vector<float> points = RingPoints();
    const RySpline path{"ring", points.data(), 1000};
    const float position[3] = {12.0f, 0.0f, -7.0f};
    float end[3], start[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(Path_FindSegment(position, &path, end, start, 1));
}
BENCHMARK(BM_PathFindSegment);

void BM_SquaredDistancesOnly(benchmark::State& state)
{
    const std::vector<float> points = RingPoints();
    const float position[3] = {12.0f, 0.0f, -7.0f};
    for (auto _ : state) {
        float best = 1e30f;
        for (size_t i = 0; i < points.size(); i += 3) {
            const float dx = points[i] - position[0], dz = points[i + 2] - position[2];
            const float d = dx * dx + dz * dz;
            best = d < best ? d : best;
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_SquaredDistancesOnly);

} // namespace
