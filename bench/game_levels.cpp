// The level catalogues (420 levels, 72 areas of 40 levels, 8 episodes) read
// from memory files, beside a memchr line count over the same bytes (the
// floor); and the three configuration passes with the "terrain" pass over a
// 64 KiB level text, beside the parser tokenizing that text with no table.
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelConfig.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Generates catalogue and configuration texts once and times the engine's readers over them, each
// beside a cheaper walk of the same bytes. The catalogue benchmark reads levels, areas and
// episodes in turn into one arena through a shared cursor and leaves the results in globals, which
// it clears before the arena goes away. The configuration benchmark runs four passes over one text
// with a new WorldInfo per iteration. Rates are in bytes, so a reader and its counterpart can be
// compared directly.
struct Catalogues {
    std::string levels, areas, episodes;
    size_t Bytes() const { return levels.size() + areas.size() + episodes.size(); }
};

const Catalogues& Texts()
{
    static Catalogues c = [] {
        Catalogues t;
        // Six consecutive levels share a directory, so levels 0 to 5 are in area0 and level 419 is
        // in area69. Every seventh level is a hub, 60 in all.
        for (int i = 0; i < 420; ++i)
            t.levels += "level_start\r\ndir levels\\area" + std::to_string(i / 6) + "\r\nfile level" + std::to_string(i) +
                        "\r\nname_id LEVEL_" + std::to_string(i) + " ; its title\r\nstory_coins 1000\r\n"
                        "freeplay_coins 2000\r\nsplit_screen_mode 2\r\n" + (i % 7 == 0 ? "hub_level\r\n" : "") +
                        "level_end\r\n";
        for (int a = 0; a < 72; ++a) {
            t.areas += "area_start\r\ndir area" + std::to_string(a) + "\r\nfile area" + std::to_string(a) + "\r\n";
            for (int l = 0; l < 40; ++l)
                t.areas += "level level" + std::to_string((a * 40 + l) % 420) + (l % 5 == 0 ? " sub_area west" : "") +
                           "\r\n";
            t.areas += "timetrial_time 240\r\nstory_coins 5000\r\narea_end\r\n";
        }
        for (int e = 0; e < 8; ++e) {
            t.episodes += "episode_start\r\nname EPISODE_" + std::to_string(e) + "\r\n";
            // Eight episodes of nine areas name all 72 areas once; episode 7 takes 63 to 71.
            for (int a = 0; a < 9; ++a)
                t.episodes += "area area" + std::to_string(e * 9 + a) + "\r\n";
            t.episodes += "episode_end\r\n";
        }
        return t;
    }();
    return c;
}

void BM_LevelCataloguesRead(benchmark::State& state)
{
    Catalogues text = Texts();
    // Room for one record more of each kind than the texts declare, plus 256 spare bytes.
    std::vector<uint8_t> arena(sizeof(LevelRecord) * 421 + sizeof(AreaRecord) * 73 + sizeof(EpisodeRecord) * 9 + 256);
    for (auto _ : state) {
        uint8_t* cursor = arena.data();
        uint8_t* const end = arena.data() + arena.size();
        RyParser* p = RyParOpenMem("levels.txt", text.levels.data(), uint32_t(text.levels.size()));
        // Area lines name levels and episode lines name areas, so the catalogues are read in that
        // order. The cursor moves on from one table to the next, and starting it again at the
        // arena's front lets the next iteration overwrite all three.
        gLevels = LevelTable_Read(p, &cursor, end, kLevelCapacity, &gLevelCount, nullptr);
        RyParCloseFile(p);
        p = RyParOpenMem("areas.txt", text.areas.data(), uint32_t(text.areas.size()));
        gAreas = AreaTable_Read(p, &cursor, end, kAreaCapacity, &gAreaCount);
        RyParCloseFile(p);
        p = RyParOpenMem("episodes.txt", text.episodes.data(), uint32_t(text.episodes.size()));
        gEpisodes = EpisodeTable_Read(p, &cursor, end, kMaxEpisodes, &gEpisodeCount);
        RyParCloseFile(p);
        benchmark::DoNotOptimize(gEpisodes);
        state.PauseTiming();
        // The folder strings are freed separately from the arena. This must happen before the next
        // iteration overwrites the records, or the pointers to them would be lost; the pause keeps
        // it out of the timing.
        for (int32_t i = 0; gLevels && i < gLevelCount; ++i) {
            RyMemFree(0, gLevels[i].folder);
            RyMemFree(0, gLevels[i].commonFolder);
        }
        state.ResumeTiming();
    }
    // Checks the counts left by the last iteration. There is no return here, so the cleanup below
    // still runs after a failure.
    if (gLevelCount != 420 || gAreaCount != 72 || gEpisodeCount != 8)
        state.SkipWithError("the generated catalogues did not read whole");
    // These globals point into the local arena, so they must not outlive this function.
    gLevels = nullptr;
    gAreas = nullptr;
    gEpisodes = nullptr;
    gLevelCount = gAreaCount = gEpisodeCount = 0;
    gTitlesLevel = nullptr;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.Bytes()));
}
BENCHMARK(BM_LevelCataloguesRead)->Unit(benchmark::kMicrosecond);

size_t CountLines(const std::string& s)
{
    size_t n = 0;
    // The search resumes just past each newline found. At the end of the text the remaining length
    // is 0, memchr returns null and the loop stops; an empty text counts 0 lines.
    for (const char* at = s.data(), *end = s.data() + s.size(); (at = static_cast<const char*>(memchr(at, '\n', size_t(end - at))));
         ++at)
        ++n;
    return n;
}

void BM_LevelCataloguesLineCount(benchmark::State& state)
{
    const Catalogues& text = Texts();
    for (auto _ : state) {
        size_t n = CountLines(text.levels) + CountLines(text.areas) + CountLines(text.episodes);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.Bytes()));
}
BENCHMARK(BM_LevelCataloguesLineCount)->Unit(benchmark::kMicrosecond);

// A 64 KiB level text: configuration commands of all three passes, terrain
// lines and lines no pass knows, comments already stripped.
const std::string& ConfigText()
{
    static const std::string text = [] {
        static const char* const kLines[] = {
            "farclip 5000", "nearclip 0.3", "metal off", "backr 40", "blobshadow_fadenear 20",
            "conveyor xspeed 1.5 zspeed -2", "sfx_misc Wind", "load_icon_scene Hero",
            "surface kill turn_off unsafe", "layer water friction 0.5", "AIMessage door_open output 0 1",
            "camera_rain", "cam_look_rot_mul 0.8", "unknown_line with words", "lightup_radius 3.5",
        };
        std::string t;
        // The longest line is 30 characters plus the line end. As the last one is added below the
        // limit minus 64, the text ends at least 33 bytes short of the limit.
        for (int i = 0; t.size() < kLevelConfigParseBytes - 64; ++i) {
            t += kLines[i % 15];
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

void BM_LevelConfigPasses(benchmark::State& state)
{
    std::string text = ConfigText();
    std::vector<uint8_t> perm(sizeof(TerrainEntry) * 52);
    uint8_t* cursor = perm.data();
    Terrain_ResetBuiltIns();
    Terrain_SaveDefaults(&cursor, perm.data() + perm.size());
    std::vector<uint8_t> buffer(sizeof(TerrainEntry) * 50);
    LevelRecord level;
    for (auto _ : state) {
        // A new world with its cursor at the buffer's start gives the terrain overrides the same
        // room in each iteration. The level record is declared outside the loop and carries its
        // values over.
        WorldInfo world;
        world.bufferCursor = buffer.data();
        world.bufferEnd = buffer.data() + buffer.size();
        Level_RunBeforeLoadConfig(&world, &level, text.c_str(), nullptr, nullptr);
        Terrain_ReadLevelOverrides(&world, text.data(), uint32_t(text.size()));
        Level_RunMidLoadConfig(&world, &level, text.c_str(), nullptr, nullptr);
        Level_RunAfterLoadConfig(&world, &level, text.c_str(), nullptr, nullptr);
        benchmark::DoNotOptimize(level.farClip);
    }
    Terrain_ResetBuiltIns();
    // The text is walked four times per iteration, three configuration passes and the terrain one,
    // so its size counts four times.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 4);
}
BENCHMARK(BM_LevelConfigPasses)->Unit(benchmark::kMicrosecond);

void BM_LevelConfigTokenize(benchmark::State& state)
{
    std::string text = ConfigText();
    for (auto _ : state) {
        // Four walks, as the passes make.
        int64_t words = 0;
        for (int pass = 0; pass < 4; ++pass) {
            // Opening a new parser per walk keeps the setup cost in this figure too.
            RyParser* p = RyParOpenMem("tokens", text.data(), uint32_t(text.size()));
            while (RyParNextLine(p) > 0)
                while (RyParNextWord(p) > 0)
                    ++words;
            RyParCloseFile(p);
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()) * 4);
}
BENCHMARK(BM_LevelConfigTokenize)->Unit(benchmark::kMicrosecond);

} // namespace
