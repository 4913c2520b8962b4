// A level record of 300 gizmo-progress entries written into and read back
// from region 0 through the edit streams over memory, beside memcpy of the
// same bytes; and the completion recount over 420 levels and 72 areas,
// beside a plain pass that reads the same save-data bytes; and the game's
// whole progress block saved into its slot and loaded back through the save
// core.
#include "bench/SaveCoreBench.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/Completion.h"
#include "game/progress/LevelProgress.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kEntries = 300;

// Each entry: a type's active bits, positions and a counter per gizmo, as a
// mechanism type keeps them.
LevelProgress* MakeRecord()
{
    auto* r = new LevelProgress;
    r->gizmos = static_cast<GizmoProgress**>(RyMemAlloc(0, kEntries * sizeof(GizmoProgress*), 16, "bench"));
    r->gizmoCount = kEntries;
    for (int32_t i = 0; i < kEntries; ++i) {
        r->gizmos[i] = new GizmoProgress(3);
        r->gizmos[i]->items[0]->AllocBytes(8);
        r->gizmos[i]->items[1]->AllocFloats(12);
        r->gizmos[i]->items[2]->AllocInts(4);
        r->gizmos[i]->items[1]->FillFloats(float(i));
    }
    return r;
}

void BM_LevelRecordThroughRegion0(benchmark::State& state)
{
    std::vector<uint8_t> region(0x50000, 0);
    ProgressStore store;
    store.regions[0] = {region.data(), region.data(), region.data() + region.size()};
    LevelProgress* record = MakeRecord();
    uint8_t* block = Progress_FindOrStore(&store, 0, "Y3Clocktower", kProgressKindLevel, record, 1);
    if (!block) {
        state.SkipWithError("the record did not fit");
        delete record;
        return;
    }
    const uint32_t bytes = ProgressBlock_DataSize(block);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Progress_FindOrStore(&store, 0, "Y3Clocktower", kProgressKindLevel, record, 1));
        benchmark::DoNotOptimize(Progress_FindOrStore(&store, 0, "Y3Clocktower", kProgressKindLevel, record, 0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * bytes);
    state.counters["record_bytes"] = bytes;
    delete record;
}
BENCHMARK(BM_LevelRecordThroughRegion0);

// The floor: the same bytes copied out and back.
void BM_LevelRecordMemcpy(benchmark::State& state)
{
    LevelProgress* record = MakeRecord();
    std::vector<uint8_t> region(0x50000, 0);
    ProgressStore store;
    store.regions[0] = {region.data(), region.data(), region.data() + region.size()};
    const uint8_t* block = Progress_FindOrStore(&store, 0, "Y3Clocktower", kProgressKindLevel, record, 1);
    const uint32_t bytes = block ? ProgressBlock_DataSize(block) : 0;
    delete record;
    std::vector<uint8_t> copy(bytes);
    uint8_t* data = region.data() + kProgressHeaderBytes;
    for (auto _ : state) {
        std::memcpy(copy.data(), data, bytes);
        benchmark::ClobberMemory();
        std::memcpy(data, copy.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * bytes);
}
BENCHMARK(BM_LevelRecordMemcpy);

// 420 levels in 72 areas with every kind the categories count, half of them done.
struct Tables {
    std::vector<uint8_t> saveBytes = std::vector<uint8_t>(kSaveDataBytes + 64, 0);
    std::vector<LevelRecord> levels = std::vector<LevelRecord>(420);
    std::vector<AreaRecord> areas = std::vector<AreaRecord>(72);
    SaveData kept = gSaveData;

    Tables()
    {
        uint8_t* cursor = saveBytes.data();
        SaveData_Allocate(&cursor, saveBytes.data() + saveBytes.size());
        for (int32_t a = 0; a < 72; ++a) {
            AreaRecord& r = areas[a];
            r.index = uint8_t(a);
            r.flags = a % 9 == 0 ? 0x80000000u : a % 5 == 0 ? 0x4u : a % 7 == 0 ? 0x10u : 0;
            r.timeTrialTime = 300;
            if (a % 2 == 0)
                gSaveData.areas[a * SaveLayout::kAreaEntryBytes + 10] |= 0x20;
        }
        for (int32_t i = 0; i < 420; ++i) {
            levels[i].index = int16_t(i);
            levels[i].areaIndex = uint8_t(i % 72);
            if (i % 2 == 0) {
                gSaveData.levels[i * SaveLayout::kLevelEntryBytes + 1] = 1;
                gSaveData.levels[i * SaveLayout::kLevelEntryBytes + 2] = 1;
            }
        }
        gLevels = levels.data();
        gLevelCount = 420;
        gAreas = areas.data();
        gAreaCount = 72;
        Completion_ComputeMaxima();
    }
    ~Tables()
    {
        gLevels = nullptr;
        gLevelCount = 0;
        gAreas = nullptr;
        gAreaCount = 0;
        gSaveData = kept;
    }
};

void BM_CompletionRecount(benchmark::State& state)
{
    Tables tables;
    for (auto _ : state) {
        Completion_Recount();
        benchmark::DoNotOptimize(gSaveData.completion[0]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (420 + 72));
}
BENCHMARK(BM_CompletionRecount);

// The floor: the level and area entries' done bytes read once each.
void BM_CompletionPlainPass(benchmark::State& state)
{
    Tables tables;
    for (auto _ : state) {
        uint32_t points = 0;
        for (int32_t i = 0; i < 420; ++i) {
            const uint8_t* e = gSaveData.levels + i * SaveLayout::kLevelEntryBytes;
            points += 2u * e[1] + 2u * e[2];
        }
        for (int32_t a = 0; a < 72; ++a)
            points += (gSaveData.areas[a * SaveLayout::kAreaEntryBytes + 10] & 0x20) ? 6u : 0u;
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (420 + 72));
}
BENCHMARK(BM_CompletionPlainPass);

// The progress block as the game saves it: one item of the block's size in
// slot 0 of the "Progress" files, written and fsynced, then read back and
// checked.
void BM_ProgressSlotSave(benchmark::State& state)
{
    SaveCoreBench bench("Progress", kSaveDataBytes);
    const std::vector<uint8_t> block(kSaveDataBytes, 0x5A);
    bool saved = true;
    for (auto _ : state)
        saved = bench.Save(block.data()) && saved;
    if (!saved)
        state.SkipWithError("the save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSaveDataBytes);
}
BENCHMARK(BM_ProgressSlotSave)->Unit(benchmark::kMillisecond);

void BM_ProgressSlotLoad(benchmark::State& state)
{
    SaveCoreBench bench("Progress", kSaveDataBytes);
    const std::vector<uint8_t> block(kSaveDataBytes, 0x5A);
    std::vector<uint8_t> into(kSaveDataBytes);
    if (!bench.Save(block.data())) {
        state.SkipWithError("the save failed");
        return;
    }
    bool loaded = true;
    for (auto _ : state)
        loaded = bench.Load(into.data()) && loaded;
    if (!loaded || into != block)
        state.SkipWithError("the load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * kSaveDataBytes);
}
BENCHMARK(BM_ProgressSlotLoad)->Unit(benchmark::kMillisecond);

} // namespace
