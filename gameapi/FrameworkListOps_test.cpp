// The framework's name lookups and small list operations.
#include "gameapi/FrameworkListOps.h"

#include "gameapi/FrameworkEngine.h"
#include "gameapi/LevelEditor.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Slot 3 is the one occupied slot. Slot 5 gets a name but no scene state, which shows that a name
// alone does not make a slot findable.
TEST(SceneTableLookups, NamesScenesAndTheLoadedBit)
{
    auto table = std::make_unique<LevelEditor>();
    std::strcpy(table->slots[3].name, "Harbour");
    table->slots[3].state = kSceneSlotScene;
    table->slots[3].flags = kSceneSlotVisible;
    // The address is made up and serves purely as a value to compare, so nothing may read through
    // it.
    table->slots[3].scene = reinterpret_cast<RYSCENE*>(0x1000);
    std::strcpy(table->slots[5].name, "Ghost"); // a free slot keeps an old name
    EXPECT_EQ(SceneTable_FindByName(table.get(), "harbour"), 3);
    EXPECT_EQ(SceneTable_FindByName(table.get(), "Ghost"), -1);
    EXPECT_EQ(SceneTable_FindByName(table.get(), nullptr), -1);
    EXPECT_EQ(SceneTable_FindByScene(table.get(), reinterpret_cast<RYSCENE*>(0x1000)), 3);
    // A null scene must give -1 rather than match a slot that has no scene.
    EXPECT_EQ(SceneTable_FindByScene(table.get(), nullptr), -1);
    // The rows cover both sides of each limit: negative indices count as loaded, slot 3 has the
    // flag, slot 4 does not, 119 is the last valid slot and 120 lies past the table.
    const struct {
        int32_t index, want;
    } loaded[] = {{-1, 1}, {-50, 1}, {3, 1}, {4, 0}, {119, 0}, {120, 0}};
    for (const auto& c : loaded)
        EXPECT_EQ(SceneTable_IsLoaded(table.get(), c.index), c.want) << c.index;
}

// An empty name marks a free layer. Layer 0 is named by hand, so the first added name must land in
// layer 1.
TEST(SceneTableLookups, LayerNamesTakeTheFirstEmptySlot)
{
    auto table = std::make_unique<LevelEditor>();
    // Static storage lets the lambda below reach the vector without a capture. It outlives the
    // test body, so it is cleared before use.
    static std::vector<std::pair<int32_t, uint8_t>> told;
    told.clear();
    // The engine table is global, so the whole table is copied here and put back at the end for
    // the tests that follow.
    const FrameworkEngine saved = gFrameworkEngine;
    gFrameworkEngine.setLayerVisible = [](int32_t layer, uint8_t visible) { told.push_back({layer, visible}); };
    std::strcpy(table->layers[0].name, "Ground");
    EXPECT_EQ(SceneTable_AddLayerName(table.get(), "Water", 1), 1);
    EXPECT_STREQ(table->layers[1].name, "Water");
    EXPECT_EQ(table->layers[1].index, 1);
    EXPECT_EQ(table->layers[1].enabled, 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, 1);
    // Each call must return the next index, which fills the table up to its last layer and leaves
    // no room for the name after the loop.
    for (int i = 2; i < LevelEditor::kLayerCount; ++i)
        EXPECT_EQ(SceneTable_AddLayerName(table.get(), "More", 0), i);
    EXPECT_EQ(SceneTable_AddLayerName(table.get(), "Full", 0), -1);
    gFrameworkEngine = saved;
}

// The list runs Town, unnamed, Caves. The lookups cover a match in another letter case, the
// unnamed set found as "None", and a missing name with and without the exact flag.
TEST(LevelSetLookups, ExactOrTheFirstSet)
{
    LevelSetRecord third{nullptr, "Caves"}, unnamed{&third, nullptr}, first{&unnamed, "Town"};
    LevelSets_SetList(&first);
    EXPECT_EQ(LevelSets_FindByName("caves", 1), &third);
    EXPECT_EQ(LevelSets_FindByName("NONE", 1), &unnamed);
    EXPECT_EQ(LevelSets_FindByName("Moon", 1), nullptr);
    EXPECT_EQ(LevelSets_FindByName("Moon", 0), &first);
    // Clearing the list also drops the global pointer to records that live on this test's stack.
    LevelSets_SetList(nullptr);
    EXPECT_EQ(LevelSets_FindByName("Moon", 0), nullptr);
}

TEST(SmallLists, ColoursKeyedNodesAndAccessors)
{
    ColourNode b{nullptr, {5, 6, 7, 8}}, a{&b, {1, 2, 3, 4}};
    ColourNode* holder = &a;
    float out[4] = {};
    EXPECT_EQ(ColourList_GetEntry(&holder, 1, out), 1);
    EXPECT_EQ(out[3], 8.0f);
    EXPECT_EQ(ColourList_GetEntry(&holder, 2, out), 0);
    ColourNode* empty = nullptr;
    EXPECT_EQ(ColourList_GetEntry(&empty, 0, out), 0);

    // The list holds keys 7, 8, 7, so that removal is tried at the head, at the tail and on the
    // sole remaining node.
    KeyedList list{};
    for (int32_t key : {7, 8, 7}) {
        // The nodes must come from engine heap 0, because the removal frees them there; nodes on
        // the stack would break it.
        KeyedNode* n = static_cast<KeyedNode*>(RyMemAlloc(0, sizeof(KeyedNode), alignof(KeyedNode), "test"));
        *n = {nullptr, 0, key};
        if (list.last)
            list.last->next = n;
        else
            list.first = n;
        list.last = n;
        ++list.count;
    }
    // Only the first node with key 7 goes, leaving 8, 7.
    KeyedList_RemoveAndFree(&list, 7);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.first->key, 8);
    // This removes the tail, so last has to move back to the node before it, which is now also the
    // first.
    KeyedList_RemoveAndFree(&list, 7);
    EXPECT_EQ(list.last, list.first);
    // An unknown key leaves the list and its count unchanged.
    KeyedList_RemoveAndFree(&list, 99);
    EXPECT_EQ(list.count, 1);
    KeyedList_RemoveAndFree(&list, 8);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);

    const char* name = "#Door";
    EXPECT_STREQ(ObjectName_SkipFirst(&name), "Door");
    EXPECT_STREQ(TextPointer_SkipTwo(&name), "oor");
    const char* none = nullptr;
    EXPECT_EQ(ObjectName_SkipFirst(&none), nullptr);
    EXPECT_EQ(Index_ToRecordAddress(-1), 0);
    EXPECT_EQ(Index_ToRecordAddress(2), 50);
    // Swapping all four bytes gives 4, 3, 2, 1. The 16-bit swap then exchanges just the first two,
    // giving 3, 4, 2, 1.
    uint8_t bytes[4] = {1, 2, 3, 4};
    Bytes_Swap32(bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 3);
    Bytes_Swap16(bytes);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 4);
}

} // namespace


namespace {

TEST(SmallAllocators, BuffersPoolsDefaultsAndCountdowns)
{
    // A reset to 64 bytes puts the cursor at the start and the end 64 bytes on. A reset to 0 must
    // leave null pointers and a zero size, not the old addresses.
    LinearBuffer b{};
    uint8_t* first = LinearBuffer_Reset(&b, 64);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.cursor, first);
    EXPECT_EQ(b.end, first + 64);
    EXPECT_EQ(LinearBuffer_Reset(&b, 0), nullptr); // the old buffer is freed
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(b.end, nullptr);

    struct Item {
        intptr_t a, b, c;
    } items[2]{};
    // The initialiser receives the first Take argument last: Take(&pool, 1, 2, 3) arrives as b =
    // 2, c = 3, a = 1 and stores {1, 2, 3}. The pool has two items, so the third Take returns
    // null.
    FixedPool pool{reinterpret_cast<uint8_t*>(items), sizeof(Item), 0, 2,
                   [](FixedPool*, void* item, intptr_t b, intptr_t c, intptr_t a) {
                       *static_cast<Item*>(item) = {a, b, c};
                   }};
    EXPECT_EQ(FixedPool_Take(&pool, 1, 2, 3), &items[0]);
    EXPECT_EQ(items[0].a, 1);
    EXPECT_EQ(items[0].c, 3);
    EXPECT_EQ(FixedPool_Take(&pool, 4, 5, 6), &items[1]);
    EXPECT_EQ(FixedPool_Take(&pool, 7, 8, 9), nullptr);

    DefaultsRecord r;
    // The non-zero fill proves that the zeros checked below were written by the initialiser and
    // were not there before.
    std::memset(&r, 0xAB, sizeof r);
    Record_InitDefaults(&r, 42);
    EXPECT_EQ(r.cleared[127], 0);
    EXPECT_EQ(r.one, 1);
    EXPECT_EQ(r.value, 42);

    // The frame time is global and is restored below. The values 0.5 and 0.25 are exact in binary,
    // so two ticks reach exactly 0, and reaching 0 already counts as expired.
    const float saved = RySystem.frameTime;
    RySystem.frameTime = 0.25f;
    float t = 0.5f;
    EXPECT_EQ(Countdown_Tick(&t), 0);
    EXPECT_EQ(Countdown_Tick(&t), 1); // exactly 0
    EXPECT_EQ(Countdown_Tick(nullptr), 0);
    RySystem.frameTime = saved;
}

} // namespace
