// The customiser's material and accessory pools built over a character table
// of 400 types with real definitions (18 custom, the rest collected, many
// parts shared in another letter case), beside a plain loop gathering the
// same names into a hash set (the floor).
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/front-end/CustomiserPools.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kTypes = 400;

struct Table {
    std::vector<CharListEntry> entries{kTypes};
    std::vector<CharacterParams> params{kTypes};
    std::vector<std::unique_ptr<CharDefinition>> definitions;
    std::vector<std::unique_ptr<CharRecord>> records;
    std::vector<std::unique_ptr<std::array<CharMaterialMapping, 16>>> mappings;
    std::vector<std::unique_ptr<std::array<CharAttachment, 9>>> points;
    std::vector<std::string> materials[kTypes];
    std::vector<std::string> attachments[kTypes];
};

// The level's context the table is bound to.
ResContext gLevel{};

Table& Data()
{
    static Table t = [] {
        Table d;
        for (int i = 0; i < kTypes; ++i) {
            d.entries[i].params = &d.params[i];
            d.params[i].customSlot = static_cast<int8_t>(i < 18 ? i + 1 : 0);
            d.definitions.push_back(std::make_unique<CharDefinition>());
            d.definitions.back()->gameId = i;
            // A quarter of the types share the parts of an earlier one, in upper case.
            const int source = i % 4 == 3 ? i / 2 : i;
            for (int c = 0; c < 16; ++c) {
                std::string name = "chars/type" + std::to_string(source) + "/mat" + std::to_string(c);
                if (source != i)
                    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                d.materials[i].push_back(name);
            }
            for (int c = 0; c < 9; ++c)
                d.attachments[i].push_back("chars/type" + std::to_string(source % 120) + "/acc" + std::to_string(c));
        }
        return d;
    }();
    return t;
}

// The definitions wear their names: a mapping per material slot and an
// attachment per point, the records in a character table bound to the level,
// every type collected.
void Install()
{
    Table& d = Data();
    gCharList = d.entries.data();
    gCharListCount = kTypes;
    if (gCharTable && !d.records.empty())
        return;
    CharTable_Create(kTypes, 878, nullptr, nullptr);
    for (int i = 0; i < kTypes; ++i) {
        CharDefinition* def = d.definitions[static_cast<size_t>(i)].get();
        d.mappings.push_back(std::make_unique<std::array<CharMaterialMapping, 16>>());
        for (int c = 0; c < 16; ++c) {
            CharMaterialMapping& m = (*d.mappings.back())[static_cast<size_t>(c)];
            m.material = c;
            m.textureFile = d.materials[i][static_cast<size_t>(c)].data();
            def->materials.Append(&m);
        }
        d.points.push_back(std::make_unique<std::array<CharAttachment, 9>>());
        for (int c = 0; c < 9; ++c) {
            CharAttachment& a = (*d.points.back())[static_cast<size_t>(c)];
            a.resourceFile = d.attachments[i][static_cast<size_t>(c)].data();
            def->attachmentTable.push_back(&a);
        }
        d.records.push_back(std::make_unique<CharRecord>());
        CharRecord* r = d.records.back().get();
        r->id = i;
        r->definition = def;
        r->context = &gLevel;
        r->flags |= 0x2;
        CharTable_AddRecord(nullptr, r);
    }
    CharTable_BindContext(nullptr, &gLevel);
}

void BM_MaterialsPoolBuild(benchmark::State& state)
{
    Install();
    CustomiserMaterialsPool pool;
    for (auto _ : state) {
        pool.Build(nullptr);
        benchmark::DoNotOptimize(pool.lists[1].count);
        state.PauseTiming();
        pool.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MaterialsPoolBuild)->Unit(benchmark::kMillisecond);

void BM_AccessoriesPoolBuild(benchmark::State& state)
{
    Install();
    CustomiserAccessoriesPool pool;
    for (auto _ : state) {
        pool.Build(nullptr);
        benchmark::DoNotOptimize(pool.lists[0].count);
        state.PauseTiming();
        pool.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AccessoriesPoolBuild)->Unit(benchmark::kMillisecond);

// The floor: the same names, slashes turned and lower-cased, into one hash set per category.
void BM_HashSetFloor(benchmark::State& state)
{
    Table& d = Data();
    for (auto _ : state) {
        size_t total = 0;
        for (int c = 0; c < 16 + 9; ++c) {
            std::unordered_set<std::string> seen;
            for (int t = 0; t < kTypes; ++t) {
                std::string name = c < 16 ? d.materials[t][static_cast<size_t>(c)] : d.attachments[t][static_cast<size_t>(c - 16)];
                for (char& ch : name)
                    ch = ch == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                seen.insert(std::move(name));
            }
            total += seen.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_HashSetFloor)->Unit(benchmark::kMillisecond);

} // namespace
