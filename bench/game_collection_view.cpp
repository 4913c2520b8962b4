// CollectionView_Build over 300 collection records with a class-flag filter
// and the shop-only filter, beside a plain copy of the same 300 records.
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharCollection.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
// Times CollectionView_Build against a memcpy over the same synthetic data. CollectionScene fills
// the records and their matching character entries, then points the global character list and
// collection at its own vectors, so it has to outlive the calls that read them; each benchmark
// keeps its scene in a function-local static. The builder writes into the scene's out buffer
// through a cursor bounded by an end pointer.
constexpr int kRecords = 300;

struct CollectionScene {
    std::vector<CharListEntry> entries;
    std::vector<CollectionRecord> records;
    std::vector<CollectionRecord> out;
    // One entry more than there are records, because record i carries type i + 1 and its class
    // flags go into entries[i + 1]; entry 0 keeps its defaults.
    CollectionScene() : entries(kRecords + 1), records(kRecords), out(kRecords)
    {
        for (int i = 0; i < kRecords; ++i) {
            CollectionRecord& r = records[i];
            r.type = static_cast<int16_t>(i + 1);
            r.condition = static_cast<uint8_t>(i % 13);
            r.price = (i % 3 == 0) ? 1000u * static_cast<uint32_t>(i) : 0u;
            r.flags = static_cast<uint8_t>((i % 3 == 0 ? kCollectBuyInShop : 0) | (i % 17 == 0 ? kCollectDebugOnly : 0));
            r.category = static_cast<int8_t>(i % 40 < 32 ? i % 40 : -1);
            entries[i + 1].kindFlags = (i % 7 == 0) ? 0x2000u : 0u;
        }
        gCharList = entries.data();
        gCharListCount = kRecords + 1;
        gCollection.records = records.data();
        gCollection.count = kRecords;
    }
};

void BM_CollectionViewBuild(benchmark::State& state)
{
    static CollectionScene scene;
    CollectionViewFilter filter;
    filter.exclude = 0x2000;
    filter.shopOnly = state.range(0) != 0;
    CollectionView view;
    for (auto _ : state) {
        // The builder gets the cursor's address and can move it, so each pass starts again at the
        // front of out with room for 300 records.
        auto* cursor = reinterpret_cast<uint8_t*>(scene.out.data());
        CollectionView_Build(nullptr, 0, 0, &view, filter, 5, &cursor,
                             reinterpret_cast<uint8_t*>(scene.out.data() + kRecords), false, 0, nullptr);
        benchmark::DoNotOptimize(view.count);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CollectionViewBuild)->Arg(0)->Arg(1);

void BM_PlainRecordCopy(benchmark::State& state)
{
    static CollectionScene scene;
    for (auto _ : state) {
        std::memcpy(scene.out.data(), scene.records.data(), sizeof(CollectionRecord) * kRecords);
        benchmark::DoNotOptimize(scene.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PlainRecordCopy);
} // namespace
