// The area character load list of a hub area with 150 candidates of mixed
// sources (players, free-play unlocks, two area lists, collection bits and
// dependants), beside a plain sort-and-unique of the same ids (the floor).
#include "game/front-end/AreaCharacters.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// The same ids in two forms: split by source for the area build, and joined in all for the sort.
struct Candidates {
    std::vector<int16_t> unlocked;
    std::vector<CharIdEntry> first, second;
    std::vector<int16_t> all;
};

// Built once on first use and kept for good, so the area record can point into its lists and the
// unlock callback can reach it without a capture.
const Candidates& Data()
{
    static Candidates c = [] {
        Candidates d;
        // 40 unlocks, 60 and 46 list entries and 2 players: 150 candidates,
        // a quarter of them asked for twice.
        for (int i = 0; i < 40; ++i)
            d.unlocked.push_back(int16_t(10 + i * 3));
        // The test for 3 comes first, so entry 21, a multiple of both 3 and 7, gets 1, while entry
        // 7 gets 0x10.
        for (int i = 0; i < 60; ++i)
            d.first.push_back({uint16_t(100 + i * 2), 1, uint8_t(i % 3 == 0 ? 1 : i % 7 == 0 ? 0x10 : 0)});
        // Every fourth entry repeats an id from the unlocks or the first list: entry 8 gives 34,
        // which is also unlock 8. The others are new, such as 255 for entry 5.
        for (int i = 0; i < 46; ++i)
            d.second.push_back({uint16_t(i % 4 == 0 ? 10 + i * 3 : 250 + i), 1, uint8_t(i % 9 == 0 ? 0x80 : 0)});
        // The area gets bare pointers without a length, so each list needs this end mark. The
        // loops below leave it out of all, as it isn't a character.
        d.first.push_back({kCharIdEnd, 0, 0});
        d.second.push_back({kCharIdEnd, 0, 0});
        // The two player ids that the build receives as its first arguments; they have to stay the
        // same in both places.
        d.all = {5, 6};
        d.all.insert(d.all.end(), d.unlocked.begin(), d.unlocked.end());
        for (const CharIdEntry& e : d.first)
            if (e.character != kCharIdEnd)
                d.all.push_back(int16_t(e.character));
        for (const CharIdEntry& e : d.second)
            if (e.character != kCharIdEnd)
                d.all.push_back(int16_t(e.character));
        return d;
    }();
    return c;
}

void BM_AreaCharactersBuild(benchmark::State& state)
{
    const Candidates& d = Data();
    AreaRecord area;
    area.flags = kAreaVehicle | kAreaBonus;
    area.charLists[0] = const_cast<CharIdEntry*>(d.first.data());
    area.charLists[1] = const_cast<CharIdEntry*>(d.second.data());
    // Points at a local record, which is why the globals are reset before the function returns.
    gAreas = &area;
    gAreaCount = 1;
    gAreaCharacterServices = AreaCharacterServices{};
    gAreaCharacterServices.freePlayUnlocked = [](int16_t* out, int32_t capacity) {
        const auto& u = Data().unlocked;
        // Copies no more than the caller has room for and returns the number written.
        const int32_t n = std::min<int32_t>(capacity, int32_t(u.size()));
        std::copy(u.begin(), u.begin() + n, out);
        return n;
    };
    // Made-up answers that depend on the id alone, so every iteration gets the same ones: 22
    // yields 0x80 and 23 yields 4.
    gAreaCharacterServices.recordByte = [](int16_t id) { return uint8_t(id % 11 == 0 ? 0x80 : 4); };
    gAreaCharacterServices.hasModelWords = [](int16_t id) { return id % 5 == 0; };
    for (auto _ : state) {
        AreaCharacters_Build(5, 6, 0);
        benchmark::DoNotOptimize(gAreaCharacters.count);
    }
    state.counters["entries"] = double(gAreaCharacters.count);
    gAreaCharacterServices = AreaCharacterServices{};
    gAreas = nullptr;
    gAreaCount = 0;
}
BENCHMARK(BM_AreaCharactersBuild)->Unit(benchmark::kMicrosecond);

void BM_SortUniqueFloor(benchmark::State& state)
{
    const Candidates& d = Data();
    std::vector<int16_t> ids;
    for (auto _ : state) {
        // Restores the unsorted ids each time; otherwise later iterations would sort a list
        // already in order. The copy is part of the measured time but reuses the vector's memory.
        ids = d.all;
        std::stable_sort(ids.begin(), ids.end());
        // std::unique drops only neighbouring duplicates, so the sort has to come first.
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        benchmark::DoNotOptimize(ids.data());
    }
    // The size left by the last iteration, which is 131 distinct ids for this data.
    state.counters["entries"] = double(ids.size());
}
BENCHMARK(BM_SortUniqueFloor)->Unit(benchmark::kMicrosecond);

} // namespace
