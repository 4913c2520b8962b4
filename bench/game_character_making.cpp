// Making characters: a level start of 64 characters (creation with set-up,
// then removal) beside a plain clear of 64 records, and type changes per
// second beside the character-system instance allocation they contain.
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/rythread_gen.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Characters are created, removed and changed in type against a small made-up character table.
// TypedLevel builds the resource loader, the table with four types and an empty pool, and points
// the globals at them; its destructor undoes this. The level-start run creates and removes 64
// characters per iteration, and the type-change run keeps one character and cycles it through the
// types. Their baselines are a plain memset of the records and the allocation of a single
// character-system instance.
constexpr int32_t kTypes = 4;
CharListEntry gEntries[kTypes];
CharacterParams gParams[kTypes];
CharDefinition gDefinitions[kTypes];
CharRecord gRecords[kTypes];
CharAnimEntry gIdleEntry; // each definition's one loaded animation, id 1

// A level with four loaded types in the character table, found from the
// loader's current context, and an empty pool.
struct TypedLevel {
    TypedLevel()
    {
        RyThreadInitMain();
        // The loader is handed the addresses of cursor and end, not their values, so this object
        // must stay in place while the loader lives.
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
        // The context in use is kept and put back at the end, because the one installed here is a
        // member that dies with the level.
        keptContext = gResourceLoader->current;
        gResourceLoader->current = &context;
        CharTable_Create(kTypes, 878, gEntries, nullptr);
        for (int32_t i = 0; i < kTypes; ++i) {
            gEntries[i].params = &gParams[i];
            gEntries[i].radius = 0.3f;
            gEntries[i].top = 1.0f;
            gParams[i].hitPoints = 4;
            gRecords[i].id = static_cast<int16_t>(i);
            // Place 1 holds 0, the position of gIdleEntry in the one-entry table, which matches
            // its id of 1. Place 0 holds 0xFFFF, which is no position in that table.
            gDefinitions[i].firstEntry = {0xFFFF, 0};
            gDefinitions[i].entryTable = {&gIdleEntry};
            gRecords[i].definition = &gDefinitions[i];
            gRecords[i].context = &context;
            CharTable_AddRecord(nullptr, &gRecords[i]);
        }
        // The records are already in the table and carry this context when it is bound.
        CharTable_BindContext(nullptr, &context);
        gIdleEntry.actionNumber = 1;
        gIdleEntry.loaded = 1;
        gCharList = gEntries;
        gCharListCount = kTypes;
        pool = CharacterPool_Create(nullptr);
        gCharacterLevel.pool = pool;
    }
    ~TypedLevel()
    {
        // Only slots still in use are removed. After the level-start run none are left, after the
        // clear run the flags are zero, and after the type-change run one character remains.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (pool->instances[i].stateFlags & kCharInUse)
                Character_Remove(nullptr, &pool->instances[i]);
        CharacterPool_Destroy(pool);
        gCharacterLevel = CharacterLevel{};
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
        // The globals stop referring to the entries before the table is destroyed.
        gCharList = nullptr;
        gCharListCount = 0;
        CharTable_Destroy();
        gResourceLoader->current = keptContext;
        if (loader)
            ResLoader_Destroy();
    }
    CharacterPool* pool = nullptr;
    // Must stay declared ahead of cursor and end: members are initialised in declaration order,
    // and both take their values from the arena.
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
    ResContext context{};
    ResContext* keptContext = nullptr;
};

// Times creation and removal together, since each iteration has to hand back an empty pool for the
// next.
void BM_LevelStart64(benchmark::State& state)
{
    TypedLevel level;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            // Positions form an 8 by 8 grid 3 units apart, and i % kTypes gives 16 characters of
            // each type. Character 10 is type 2 at x 6, z 3.
            const float p[3] = {static_cast<float>(i % 8) * 3.0f, 0.0f, static_cast<float>(i / 8) * 3.0f};
            CharacterInstance* c = Character_Create(static_cast<uint32_t>(i % kTypes), p, 0, "Default", nullptr, 0,
                                                    nullptr, nullptr, 0.0f, 0, kNoItems, -1);
            benchmark::DoNotOptimize(c);
        }
        // Goes by slot, not by the pointers returned above, so it relies on the 64 creations
        // having filled the whole pool.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            Character_Remove(nullptr, &level.pool->instances[i]);
    }
}
BENCHMARK(BM_LevelStart64);

void BM_ClearRecords64(benchmark::State& state)
{
    TypedLevel level;
    for (auto _ : state) {
        // The cast to void pointer states that the records are to be overwritten as raw bytes,
        // without running any constructor.
        std::memset(static_cast<void*>(level.pool->instances), 0, sizeof(CharacterInstance) * kCharacterPoolSize);
        // Makes the compiler treat the zeroed memory as read, so the memset cannot be dropped as a
        // dead store.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearRecords64);

// The character is created once outside the timed loop, so an iteration holds one type change and
// nothing of creation.
void BM_ChangeType(benchmark::State& state)
{
    TypedLevel level;
    const float p[3] = {};
    CharacterInstance* c = Character_Create(0, p, 0, "Default", nullptr, 0, nullptr, nullptr, 0.0f, 0, kNoItems, -1);
    int32_t type = 0;
    for (auto _ : state) {
        // Goes 0, 1, 2, 3 and back to 0. With four types the next one always differs from the
        // current one, so no iteration asks for a change to the same type.
        const int32_t next = (type + 1) % kTypes;
        benchmark::DoNotOptimize(Character_ChangeType(c, next, type));
        type = next;
    }
    // One item per iteration, which makes the reported rate type changes per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangeType);

// Needs no level. Each instance is released within its iteration, so memory use does not grow with
// the iteration count.
void BM_CharInstAllocRelease(benchmark::State& state)
{
    for (auto _ : state) {
        CharInst* const inst = Character_NewCharInst(nullptr, nullptr);
        benchmark::DoNotOptimize(inst);
        Character_FreeCharInst(inst);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CharInstAllocRelease);

} // namespace
