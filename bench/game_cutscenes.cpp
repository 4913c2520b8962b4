// The cutscene table (544 generated definitions) and 60 cutscene scripts
// read from memory, in MB/s, beside a memchr line count over the same bytes
// (the floor); and the scene animation step of 60 instances.
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Generates cutscene definition and script texts once, then times parsing them, counting their
// lines, and stepping a set of animation instances. Texts() hands the same immutable strings to
// both text benchmarks, and Bytes() gives both the same byte total, so their rates compare
// directly. The parsing run first needs the global level list and the sample table in place, then
// sends definitions and scripts through one arena cursor. The animation run shares none of this
// and works on instances registered with the scene animation module.
struct CutsceneTexts {
    std::string defs;
    std::vector<std::string> scripts;
    size_t Bytes() const
    {
        size_t n = defs.size();
        for (const std::string& s : scripts)
            n += s.size();
        return n;
    }
};

const CutsceneTexts& Texts()
{
    static CutsceneTexts t = [] {
        CutsceneTexts c;
        // The moduli make names repeat as i grows: definition 45 gets directory part2, sfx theme0,
        // prop45 and door1, and being divisible by 3 it also carries the intro and play-once
        // lines.
        for (int i = 0; i < 544; ++i)
            c.defs += "cutscene_start\r\ndir story\\part" + std::to_string(i / 20) + "\r\nfile scene" + std::to_string(i) +
                      "\r\nlevel x ; its level\r\nsfx theme" + std::to_string(i % 9) + "\r\ncommon_object prop" +
                      std::to_string(i % 50) + "\r\n" + (i % 3 == 0 ? "level_intro\r\nplay_once\r\n" : "") +
                      "next_playlevel y arrival_door door" + std::to_string(i % 4) + "\r\ncutscene_end\r\n";
        for (int s = 0; s < 60; ++s) {
            std::string t;
            t += "fpsec 30\r\nfade_in_at_start 0.5\r\nfadescreen 10 20 30 40\r\nblobshadow_alpha 100\r\n";
            // Cues fall ten frames apart, from frame 1 for s0 to frame 111 for s11. The names must
            // match the twelve samples that BM_CutsceneTexts registers.
            for (int k = 0; k < 12; ++k)
                t += "play_sfx s" + std::to_string(k) + " frame " + std::to_string(10 * k + 1) + " pos 1 2 3\r\n";
            for (int k = 0; k < 8; ++k)
                t += "subtitle text line" + std::to_string(k) + " start_time " + std::to_string(k * 2) + " end_time " +
                     std::to_string(k * 2 + 2) + " colour 1 1 1 1 align bottom pos 0 -0.6\r\n";
            t += "tex_anim 3 12\r\ndrawgizmosys on\r\nunskippable\r\n";
            c.scripts.push_back(t);
        }
        return c;
    }();
    return t;
}

// Publishes two levels named x and y, the names used by the level and next_playlevel lines of the
// definitions. The caller's array must stay alive while gLevels points at it, hence the static
// array in the benchmark.
void SetUpLevels(LevelRecord* levels)
{
    for (int i = 0; i < 2; ++i) {
        levels[i] = LevelRecord{};
        levels[i].index = static_cast<int16_t>(i);
        levels[i].name[0] = static_cast<char>('x' + i);
    }
    gLevels = levels;
    gLevelCount = 2;
}

void BM_CutsceneTexts(benchmark::State& state)
{
    const CutsceneTexts& t = Texts();
    static LevelRecord levels[2];
    SetUpLevels(levels);
    // The cue samples "s0" to "s11" are in the sound system's table.
    static SoundInterface sound;
    // The library may call this function several times, so the samples are added only while no
    // sound system is set. The static object keeps gSoundSystem valid after the function returns.
    if (!gSoundSystem) {
        SoundInterface_InitSampleTable(&sound);
        for (int32_t i = 0; i < 12; ++i) {
            SfxSample record = SfxSample_Defaults();
            record.name = static_cast<char*>(RyMemAlloc(0, 16, 1, "bench"));
            std::snprintf(record.name, 16, "s%d", i);
            Sfx_AddSample(&sound, record);
        }
        gSoundSystem = &sound;
    }
    // No string bank: subtitle keys take the missing-text answer.
    std::vector<uint8_t> arena(1 << 22);
    // Working copies give the readers writable buffers and leave the shared texts untouched for
    // the line count.
    std::vector<char> defs(t.defs.begin(), t.defs.end());
    std::vector<std::vector<char>> scripts;
    for (const std::string& s : t.scripts)
        scripts.emplace_back(s.begin(), s.end());
    auto lists = std::make_unique<CutsceneScratchLists>();
    for (auto _ : state) {
        // Rewinding to the arena's start lets each pass reuse the same 4 MiB. The definitions go
        // in first and the scripts follow from wherever the cursor then stands.
        uint8_t* cursor = arena.data();
        CutsceneDefs_LoadText(defs.data(), static_cast<uint32_t>(defs.size()), nullptr, 0, &cursor,
                              arena.data() + arena.size());
        for (std::vector<char>& s : scripts) {
            LevelCutscene c;
            RyParser* p = RyParOpenMem("s.txt", s.data(), static_cast<uint32_t>(s.size()));
            CutsceneScript_Read(p, &c, lists.get(), nullptr, &cursor, arena.data() + arena.size());
            RyParCloseFile(p);
            // Finish takes the scratch lists that Read was given for this script, so it has to run
            // before the next script reuses them.
            CutsceneScript_Finish(&c, lists.get(), &cursor, arena.data() + arena.size());
            benchmark::DoNotOptimize(c.subtitleCount);
        }
        benchmark::DoNotOptimize(gCutsceneDefCount);
        // The table is cleared before the next pass rewinds the arena and loads the definitions
        // over the same memory.
        CutsceneTable_Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.Bytes()));
}
BENCHMARK(BM_CutsceneTexts);

void BM_CutsceneTextsLineCountFloor(benchmark::State& state)
{
    const CutsceneTexts& t = Texts();
    for (auto _ : state) {
        size_t lines = 0;
        auto count = [&](const std::string& s) {
            // Each hit moves p one past the newline. The texts end in a newline, so the last
            // search has length zero and returns null, which ends the loop.
            for (const char* p = s.data(); (p = static_cast<const char*>(memchr(p, '\n', s.data() + s.size() - p)));
                 ++p)
                ++lines;
        };
        count(t.defs);
        for (const std::string& s : t.scripts)
            count(s);
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.Bytes()));
}
BENCHMARK(BM_CutsceneTextsLineCountFloor);

// 60 looping instances stepped once a frame.
void BM_SceneAnimUpdateAll(benchmark::State& state)
{
    SceneAnim_ClearAll();
    std::vector<std::unique_ptr<SceneAnimInstance>> instances;
    for (int i = 0; i < 60; ++i) {
        auto& p = instances.emplace_back(std::make_unique<SceneAnimInstance>());
        // The instance is zeroed before Create fills it in; the speed and the repeat flag come
        // after, on top of what Create set.
        std::memset(p.get(), 0, sizeof *p);
        SceneAnim_Create(p.get(), 300.0f, 30.0f);
        p->speed = 0.5f + 0.01f * i;
        p->state |= kSceneAnimRepeat;
        SceneAnim_Start(p.get(), 1.0f);
    }
    for (auto _ : state)
        SceneAnim_UpdateAll(0, 0, 1.0f);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 60));
    // UpdateAll takes no instance list, so it reaches the instances through shared state. Clearing
    // that here, before the vector frees them, leaves no pointer to dead memory for a later
    // update.
    SceneAnim_ClearAll();
}
BENCHMARK(BM_SceneAnimUpdateAll);

} // namespace
