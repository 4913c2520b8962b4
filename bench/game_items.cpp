// The item update and use decisions of 8 characters with 4 items each per
// frame, beside a plain walk over the same slot records (the memory floor);
// and the item-type file of 200 types read from memory, beside the parser
// tokenizing the same text with no table.
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryparse.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the parser input for count types. The index modulo 3 picks the kind, so item 0 is a gun,
// item 1 a bash sword and item 2 a throw. Ratings cycle from 0 to 6, so item 8 is a throw with
// rating 1.
std::string TypesText(int count)
{
    std::string t;
    for (int i = 0; i < count; ++i) {
        t += "item_type Item" + std::to_string(i) + "\n obj item" + std::to_string(i) + "\n";
        t += (i % 3 == 0) ? " gun\n max_ammo 6\n" : (i % 3 == 1) ? " bash\n sword\n" : " throw\n";
        t += " rating " + std::to_string(i % 7) + "\n hold_time 4\n maya_offset 10 20 30\n rot 90 0 0\n";
        // The first two closing braces end the locator blocks and the last ends the item type,
        // which needs no opening brace.
        t += " hold_locator\n  locator right_hand\n }\n putaway_locator\n  locator back\n }\n}\n";
    }
    return t;
}

// The defined locators the types name: right_hand at 1, back at 2.
void DefineLocators()
{
    // The placeholder l0 takes index 0, which puts right_hand at 1.
    static char text[] = "l0\nright_hand\nback\n";
    static uint8_t arena[64];
    // The cursor restarts at the arena's beginning, so repeated calls reuse the same 64 bytes.
    uint8_t* cursor = arena;
    // The length leaves out the literal's terminating zero.
    RyParser* p = RyParOpenMem("defined_locators.txt", text, uint32_t(sizeof text - 1));
    DefinedLocators_Read(p, &cursor, arena + sizeof arena);
    RyParCloseFile(p);
}

// Eight characters holding four items each. The scene owns the region, characters and items, and
// links them by raw pointers, so it must outlive each use of them.
struct Scene {
    std::vector<uint8_t> region = std::vector<uint8_t>(1 << 20);
    ItemTypeTable* table = nullptr;
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    std::vector<std::unique_ptr<GizItem>> items;
    std::string text = TypesText(8);

    Scene()
    {
        ActionTypes_Install();
        // Locators come before the types, whose text refers to them by name.
        DefineLocators();
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        table = ItemTypes_LoadMem("PlayerItemTypes.txt", reinterpret_cast<const uint8_t*>(text.data()),
                                  uint32_t(text.size()), &cursor, &end);
        for (int c = 0; c < 8; ++c) {
            characters.push_back(std::make_unique<CharacterInstance>());
            CharacterInstance* ch = characters.back().get();
            ch->typeBlock.action.id = -1;
            Character_InitItemSlots(Character_ItemArea(ch));
            for (int k = 0; k < 4; ++k) {
                items.push_back(std::make_unique<GizItem>());
                // Neighbouring characters get overlapping runs of types: with eight types,
                // character 6 holds types 6, 7, 0 and 1. The modulo needs a table with at least
                // one type.
                items.back()->type = &table->records[(c + k) % table->count];
                // Both flags are true just for the character's first item.
                Character_AddItem(ch, items.back().get(), k == 0, k == 0, 1, 0.0f, 0);
            }
        }
    }
};

void BM_ItemsUpdateAndDecisions(benchmark::State& state)
{
    Scene scene;
    // A fixed step of a sixtieth of a second keeps the simulated time independent of how fast the
    // loop runs.
    Game_FrameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        for (auto& c : scene.characters) {
            Character_UpdateItems(c.get());
            // Each character's items are updated once, then its use decisions run for passes 0, 1
            // and 2.
            for (int pass = 0; pass < 3; ++pass)
                Character_UpdateItemUse(c.get(), 0, 0, pass);
        }
        benchmark::ClobberMemory();
    }
    // Counts characters, not held items: 8 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 8);
}
BENCHMARK(BM_ItemsUpdateAndDecisions);

void BM_ItemsPlainSlotWalk(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        float sum = 0.0f;
        // Reads slot, item and type for each link, following the same pointers without any game
        // logic.
        for (auto& c : scene.characters)
            for (ItemSlot* s = Character_ItemArea(c.get())->itemList.first; s; s = s->next)
                sum += s->scale + s->holdTimer + s->item->lifetime + float(s->item->type->rating);
        // Keeps the sum observable, so the compiler can't drop the walk.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 8);
}
BENCHMARK(BM_ItemsPlainSlotWalk);

void BM_ItemTypesLoad200(benchmark::State& state)
{
    const std::string text = TypesText(200);
    std::vector<uint8_t> region(1 << 20);
    DefineLocators();
    for (auto _ : state) {
        // Resetting both bounds makes each load build its table over the previous one instead of
        // using up the region.
        uint8_t* cursor = region.data();
        uint8_t* end = region.data() + region.size();
        ItemTypeTable* t = ItemTypes_LoadMem("PlayerItemTypes.txt", reinterpret_cast<const uint8_t*>(text.data()),
                                             uint32_t(text.size()), &cursor, &end);
        benchmark::DoNotOptimize(t);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ItemTypesLoad200)->Unit(benchmark::kMicrosecond);

void BM_ItemTypesTokenizeOnly(benchmark::State& state)
{
    std::string text = TypesText(200);
    for (auto _ : state) {
        int64_t words = 0;
        RyParser* p = RyParOpenMem("tokens", text.data(), uint32_t(text.size()));
        // Both loops stop at a zero or negative result, the inner at the end of a line and the
        // outer at the end of the text.
        while (RyParNextLine(p) > 0)
            while (RyParNextWord(p) > 0)
                ++words;
        RyParCloseFile(p);
        benchmark::DoNotOptimize(words);
    }
    // Same text and byte count as the full load, so the two throughputs compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ItemTypesTokenizeOnly)->Unit(benchmark::kMicrosecond);

} // namespace
