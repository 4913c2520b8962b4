// The game configuration reader over a 2,000-line "stuff\game.txt" beside a
// bare walk of the same text with the parser alone, and the shared
// polynomial sine over every 16-bit angle beside the C library's sinf.
#include "game/basics/GameAngles.h"
#include "game/app/GameConfig.h"
#include "game/app/GameRules.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string ConfigText()
{
    static const char* const kLines[] = {
        "die_air off speed 3 jump_speed 2.5 no_gravity_chance 40",
        "hearts display max 4 extramax 6 collect",
        "walljump slidespeed 1.5 checksurfacetype off",
        "punch_gap 0.35 ; both gaps",
        "levelname normal builder user",
        "supercarry throw bash jump always_throw off",
        "targeting rot_time 2.5",
        "fadetype_ingame blackcrossfade",
        "items using_targeting quick_targeting off pick_up_get_out",
        "lunge speed 1.5 gravity -10.0",
    };
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        // The 10 must match the number of strings in kLines; the last pass, i = 1999, takes index
        // 9.
        text += kLines[i % 10];
        text += "\r\n";
    }
    return text;
}

void BM_GameConfigRead(benchmark::State& state)
{
    std::string text = ConfigText();
    std::vector<uint8_t> arena(4096);
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("game.txt", text.data(), static_cast<uint32_t>(text.size()));
        // The reader gets both pointers by address, so they are set again each pass to offer it
        // the whole 4,096 bytes.
        uint8_t* cursor = arena.data();
        uint8_t* end = arena.data() + arena.size();
        GameConfig_Read(p, &cursor, &end, 48);
        RyParCloseFile(p);
    }
    // Keeps rules read from the sample text from carrying over into benchmarks run later.
    GameRules_ResetDefaults();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GameConfigRead);

void BM_ParserWalkOnly(benchmark::State& state)
{
    std::string text = ConfigText();
    for (auto _ : state) {
        RyParser* p = RyParOpenMem("game.txt", text.data(), static_cast<uint32_t>(text.size()));
        int64_t words = 0;
        while (RyParNextLine(p) > 0)
            while (RyParNextWord(p) > 0)
                ++words;
        benchmark::DoNotOptimize(words);
        RyParCloseFile(p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParserWalkOnly);

void BM_AngleSin16AllAngles(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        // A 16-bit counter would wrap from 65535 to 0 and never end this loop.
        for (uint32_t a = 0; a < 65536; ++a)
            sum += Angle_Sin16(a);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_AngleSin16AllAngles);

void BM_SinfAllAngles(benchmark::State& state)
{
    for (auto _ : state) {
        float sum = 0.0f;
        // The factor is a full turn in radians divided by 65536: a = 16384 gives about 1.5708, a
        // quarter turn.
        for (uint32_t a = 0; a < 65536; ++a)
            sum += sinf(static_cast<float>(a) * 9.58738e-5f);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_SinfAllAngles);

} // namespace
