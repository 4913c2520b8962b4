// The full character text pass: 700 synthetic character files read from the
// text pak, beside a memcpy of the same text.
#include "Pellum/GamePath.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The whole text pass over 700 generated character files is timed, with a memcpy of the same bytes
// as the yardstick. TextPass writes the texts into one pak under a temporary root, points the path
// code at that root and keeps the entries, parameters and arena the pass fills. Both benchmarks
// share a single TextPass through Pass(). The full pass swaps the global character list for its
// own while it runs and restores it afterwards.
constexpr int kTypes = 700;

// One type's text: flags, values, locators, actions and a head-light block.
std::string TypeText(int i)
{
    // The text depends on the index alone, so each run parses the same input.
    std::string t = "; type " + std::to_string(i) + "\n";
    // The mass cycles through 1.5 to 5.5; type 7 gets 3.5.
    t += "mass " + std::to_string(1 + i % 5) + ".5\nradius 0.4\nminy -0.5\nmaxy 0.9\nscale 1.0\n";
    // Multiples of 3 become water vehicles and the rest baddies, so 234 of the 700 take the
    // vehicle keywords and 466 the others.
    t += i % 3 ? "baddie\nneutral off\ncan_open_doors\n" : "vehicle\nwater_vehicle\nwheel_base front_x 0.6 pivot centre\n";
    t += "run_speed 4.5\nwalk_speed 1.25\ntiptoe_speed 0.5\nturn_rate 2\njump_speed 2.2\nair_gravity -6\n";
    t += "hit_points 4\nviewrange 20\nheardistance 12\ncoinvalue 250\ntorpedo_capacity 3\n";
    t += "head_locator 2\nride_locator 5\nweapon_locator_1 7\nshadow_locators 1 2 3\nry_headlight_locator 4\n";
    t += "idle_action idle\nwalk_action walk\nrun_action run\njump_action jump\n";
    // A nested block that opens with headlight_start and ends at the closing brace; the keywords
    // after it belong to the type again.
    t += "headlight_start 1\nlocator 4\ncolour 1 1 0.5\nangle 30\nfalloff_end 6\n}\n";
    t += "hover_height 0.5 // hovering\ncombat_roll can_get_up\nstandard_brawler\n";
    return t;
}

// Holds pointers into its own vectors, so entries and params must keep their size once the
// constructor has run.
struct TextPass {
    std::string root;
    std::vector<CharListEntry> entries = std::vector<CharListEntry>(kTypes);
    std::vector<CharacterParams> params = std::vector<CharacterParams>(kTypes);
    std::vector<uint8_t> arena = std::vector<uint8_t>(8u << 20);
    size_t textBytes = 0;
    std::string allText;

    TextPass()
    {
        // mkdtemp writes the finished name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        static char pattern[] = "/tmp/chartext_bench_XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp";
        RyMemInit();
        RyThreadInitMain();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(root).c_str(), -1, kCFStringEncodingUTF8), true, 0);
        // Flushed after the root has changed, so that no path worked out under the former root is
        // used again.
        Pellum::FlushGamePathCache();
        std::vector<std::pair<std::string, std::string>> files;
        for (int i = 0; i < kTypes; ++i) {
            CharListEntry& e = entries[size_t(i)];
            // Fifty types share a folder, giving set0 to set13. Type 123 becomes
            // chars\set2\type123.txt inside the pak.
            std::snprintf(e.name, sizeof e.name, "type%d", i);
            std::snprintf(e.folder, sizeof e.folder, "set%d", i / 50);
            e.params = &params[size_t(i)];
            files.emplace_back(std::string("chars\\") + e.folder + "\\" + e.name + ".txt", TypeText(i));
            // Counts the text alone, without what the pak format adds, so both benchmarks report
            // their rate over the same number of bytes.
            textBytes += files.back().second.size();
            allText += files.back().second;
        }
        // Only this folder exists on disk; the set folders are just names within the pak.
        std::filesystem::create_directories(root + "/chars");
        const std::string pak = ry::test::PakBytes(files);
        std::FILE* f = std::fopen((root + "/chars/charstxt.fpk").c_str(), "wb");
        if (f) {
            std::fwrite(pak.data(), 1, pak.size(), f);
            std::fclose(f);
        }
    }
    ~TextPass()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// Built on the first call, so the pak is written once, and only if one of the two benchmarks runs.
TextPass& Pass()
{
    static TextPass pass;
    return pass;
}

void BM_CharTextFullPass700(benchmark::State& state)
{
    TextPass& p = Pass();
    // The list is global, so the former values are kept and put back at the end for whatever runs
    // next.
    CharListEntry* savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = p.entries.data();
    gCharListCount = kTypes;
    for (auto _ : state) {
        // The parameters return to their defaults with the clock stopped, so each pass fills fresh
        // records and the reset is not counted.
        state.PauseTiming();
        for (auto& params : p.params)
            params = CharacterParams{};
        state.ResumeTiming();
        // Rewound for each pass, so the iterations reuse the same 8 MB instead of using it up.
        uint8_t* cursor = p.arena.data();
        CharText_LoadAll(1, nullptr, &cursor, p.arena.data() + p.arena.size());
        benchmark::DoNotOptimize(cursor);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.textBytes));
    // Reports an error if bit 0 of the first entry is still clear after the loop, since a pass
    // that read nothing would otherwise look very fast.
    if (!(p.entries[0].kindFlags & 1u))
        state.SkipWithError("the texts were not read");
    gCharList = savedList;
    gCharListCount = savedCount;
}
BENCHMARK(BM_CharTextFullPass700)->Unit(benchmark::kMillisecond);

void BM_CharTextMemcpySameBytes(benchmark::State& state)
{
    TextPass& p = Pass();
    // Sized before the loop, so allocation is not part of the copy's time.
    std::vector<char> out(p.allText.size());
    for (auto _ : state) {
        std::memcpy(out.data(), p.allText.data(), p.allText.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p.allText.size()));
}
BENCHMARK(BM_CharTextMemcpySameBytes);

} // namespace
