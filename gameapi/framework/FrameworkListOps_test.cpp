// The framework's name lookups and small list operations.
#include "gameapi/framework/FrameworkListOps.h"

#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/rymemorymanager.h"

#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Slot 5 has a name but was given no scene state, so the lookup by name has to check a slot's
// state as well as its text.
TEST(SceneTableLookups, NamesScenesAndTheLoadedBit)
{
    auto table = std::make_unique<LevelEditor>();
    std::strcpy(table->slots[3].name, "Harbour");
    table->slots[3].state = kSceneSlotScene;
    table->slots[3].flags = kSceneSlotVisible;
    // The address is made up and serves as an identity to compare; a lookup that read through it
    // would touch memory the test does not own.
    table->slots[3].scene = reinterpret_cast<RYSCENE*>(0x1000);
    std::strcpy(table->slots[5].name, "Ghost"); // a free slot keeps an old name
    EXPECT_EQ(SceneTable_FindByName(table.get(), "harbour"), 3);
    EXPECT_EQ(SceneTable_FindByName(table.get(), "Ghost"), -1);
    EXPECT_EQ(SceneTable_FindByName(table.get(), nullptr), -1);
    EXPECT_EQ(SceneTable_FindByScene(table.get(), reinterpret_cast<RYSCENE*>(0x1000)), 3);
    EXPECT_EQ(SceneTable_FindByScene(table.get(), nullptr), -1);
    // Negative indices count as loaded without a slot being read. Slot 3 has its flag set and slot
    // 4 does not; 119 is the last valid slot and 120 the first beyond the table, which must give 0
    // and not read past the end.
    const struct {
        int32_t index, want;
    } loaded[] = {{-1, 1}, {-50, 1}, {3, 1}, {4, 0}, {119, 0}, {120, 0}};
    for (const auto& c : loaded)
        EXPECT_EQ(SceneTable_IsLoaded(table.get(), c.index), c.want) << c.index;
}

TEST(SceneTableLookups, LayerNamesTakeTheFirstEmptySlot)
{
    auto table = std::make_unique<LevelEditor>();
    // The engine's layer switches follow the named layers.
    uint8_t saved[LevelEditor::kLayerCount];
    for (int i = 0; i < LevelEditor::kLayerCount; ++i) {
        // The switches belong to the engine and not to this table, so their values are kept here
        // and put back at the end for whatever runs next.
        saved[i] = RyGetLayerVisible(i);
        // Layer 1 starts off and layer 2 on, the opposite of the flags they get below, so a call
        // that switched nothing would show.
        RySetLayerVisible(i, i == 0 || i == 2 ? 1 : 0);
    }
    std::strcpy(table->layers[0].name, "Ground");
    // Slot 0 is taken by "Ground", so the first empty slot is 1.
    EXPECT_EQ(SceneTable_AddLayerName(table.get(), "Water", 1), 1);
    EXPECT_STREQ(table->layers[1].name, "Water");
    EXPECT_EQ(table->layers[1].index, 1);
    EXPECT_EQ(table->layers[1].enabled, 1);
    EXPECT_EQ(RyGetLayerVisible(1), 1);
    EXPECT_EQ(RyGetLayerVisible(0), 1) << "a named layer is left alone";
    // The same name goes in repeatedly: duplicates are not looked for, and each call fills the
    // next slot until the table is full.
    for (int i = 2; i < LevelEditor::kLayerCount; ++i)
        EXPECT_EQ(SceneTable_AddLayerName(table.get(), "More", 0), i);
    EXPECT_EQ(RyGetLayerVisible(2), 0) << "switched as its flag says";
    EXPECT_EQ(SceneTable_AddLayerName(table.get(), "Full", 0), -1);
    for (int i = 0; i < LevelEditor::kLayerCount; ++i)
        RySetLayerVisible(i, saved[i]);
}

TEST(LevelSetLookups, ExactOrTheFirstSet)
{
    // Declared back to front so that each record can point at its successor; the list order is
    // "Town", the unnamed set, "Caves".
    LevelSetRecord third{nullptr, "Caves"}, unnamed{&third, nullptr}, first{&unnamed, "Town"};
    LevelSets_SetList(&first);
    EXPECT_EQ(LevelSets_FindByName("caves", 1), &third);
    EXPECT_EQ(LevelSets_FindByName("NONE", 1), &unnamed);
    EXPECT_EQ(LevelSets_FindByName("Moon", 1), nullptr);
    // No set is called "Moon", so the inexact lookup falls back to the head of the list, "Town".
    EXPECT_EQ(LevelSets_FindByName("Moon", 0), &first);
    // The list head is shared state and the records live on this stack frame, so it must be
    // cleared before the test returns. With no sets, even the inexact lookup has nothing to fall
    // back on and gives null.
    LevelSets_SetList(nullptr);
    EXPECT_EQ(LevelSets_FindByName("Moon", 0), nullptr);
}

TEST(SmallLists, ColoursKeyedNodesAndAccessors)
{
    // The node declared second is the head: entry 0 is {1, 2, 3, 4}, entry 1 is {5, 6, 7, 8}, and
    // 2 is the first index past the end.
    ColourNode b{nullptr, {5, 6, 7, 8}}, a{&b, {1, 2, 3, 4}};
    ColourNode* holder = &a;
    float out[4] = {};
    EXPECT_EQ(ColourList_GetEntry(&holder, 1, out), 1);
    EXPECT_EQ(out[3], 8.0f);
    EXPECT_EQ(ColourList_GetEntry(&holder, 2, out), 0);
    ColourNode* empty = nullptr;
    EXPECT_EQ(ColourList_GetEntry(&empty, 0, out), 0);

    KeyedList list{};
    // The key 7 stands at both ends, so the removals below cover the head, the tail and a
    // duplicate.
    for (int32_t key : {7, 8, 7}) {
        // The nodes must come from heap 0, because KeyedList_RemoveAndFree gives them back to that
        // heap.
        KeyedNode* n = static_cast<KeyedNode*>(RyMemAlloc(0, sizeof(KeyedNode), alignof(KeyedNode), "test"));
        *n = {nullptr, 0, key};
        if (list.last)
            list.last->next = n;
        else
            list.first = n;
        list.last = n;
        ++list.count;
    }
    // Of 7, 8, 7 the head goes and the second 7 stays, which leaves 8, 7.
    KeyedList_RemoveAndFree(&list, 7);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.first->key, 8);
    // This takes the tail, so last has to step back to the node before it; left alone it would
    // point at freed memory, and the next append would write there.
    KeyedList_RemoveAndFree(&list, 7);
    EXPECT_EQ(list.last, list.first);
    // An absent key must change neither the links nor the count.
    KeyedList_RemoveAndFree(&list, 99);
    EXPECT_EQ(list.count, 1);
    // With the final node gone both ends have to become null, since an append decides by last
    // whether the list is empty.
    KeyedList_RemoveAndFree(&list, 8);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);

    const char* name = "#Door";
    EXPECT_STREQ(ObjectName_SkipFirst(&name), "Door");
    EXPECT_STREQ(TextPointer_SkipTwo(&name), "oor");
    const char* none = nullptr;
    // Null text stays null; adding the offset to it would give a bad pointer that passes a null
    // check.
    EXPECT_EQ(ObjectName_SkipFirst(&none), nullptr);
    EXPECT_EQ(Index_ToRecordAddress(-1), 0);
    EXPECT_EQ(Index_ToRecordAddress(2), 50);
    uint8_t bytes[4] = {1, 2, 3, 4};
    // The four bytes are reversed in place: 1, 2, 3, 4 becomes 4, 3, 2, 1.
    Bytes_Swap32(bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 3);
    // The first two bytes change places, so 4, 3 becomes 3, 4.
    Bytes_Swap16(bytes);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 4);
}

} // namespace


namespace {

TEST(SmallAllocators, BuffersPoolsDefaultsAndCountdowns)
{
    // A zero size tells LinearBuffer_Reset that there is no old buffer to free, so the record must
    // start cleared.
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
    FixedPool pool{reinterpret_cast<uint8_t*>(items), sizeof(Item), 0, 2,
                   [](FixedPool*, void* item, intptr_t b, intptr_t c, intptr_t a) {
                       *static_cast<Item*>(item) = {a, b, c};
                   }};
    EXPECT_EQ(FixedPool_Take(&pool, 1, 2, 3), &items[0]);
    EXPECT_EQ(items[0].a, 1);
    EXPECT_EQ(items[0].c, 3);
    EXPECT_EQ(FixedPool_Take(&pool, 4, 5, 6), &items[1]);
    // Both items are in use, so the third take gives null instead of an address past the array.
    EXPECT_EQ(FixedPool_Take(&pool, 7, 8, 9), nullptr);

    DefaultsRecord r;
    // A non-zero fill proves that the zeroes checked below were written by the call and were not
    // there already.
    std::memset(&r, 0xAB, sizeof r);
    Record_InitDefaults(&r, 42);
    EXPECT_EQ(r.cleared[127], 0);
    EXPECT_EQ(r.one, 1);
    EXPECT_EQ(r.value, 42);

    const float saved = RySystem.frameTime;
    // 0.5 and 0.25 are exact in binary, so two ticks land on 0 itself and test the boundary
    // without rounding error.
    RySystem.frameTime = 0.25f;
    float t = 0.5f;
    EXPECT_EQ(Countdown_Tick(&t), 0);
    EXPECT_EQ(Countdown_Tick(&t), 1); // exactly 0
    EXPECT_EQ(Countdown_Tick(nullptr), 0);
    // The frame time is global, so the saved value goes back for later tests.
    RySystem.frameTime = saved;
}

TEST(TreeOps, ReparentMovesTheNodeFirstUnderItsNewParent)
{
    TreeNode a{}, b{}, c{}, d{}, other{};
    // a has children c then d; b is separate.
    ASSERT_EQ(Node_Reparent(&d, &a), 1);
    // Each node is linked in as the first child, so adding d and then c gives the order c, d.
    ASSERT_EQ(Node_Reparent(&c, &a), 1);
    EXPECT_EQ(a.firstChild, &c);
    EXPECT_EQ(c.nextSibling, &d);

    // A middle or last child leaves the chain whole behind it.
    ASSERT_EQ(Node_Reparent(&d, &b), 1);
    EXPECT_EQ(c.nextSibling, nullptr);
    EXPECT_EQ(b.firstChild, &d);
    EXPECT_EQ(d.parent, &b);
    // c was the one child a had left, so a ends with an empty chain, and c goes in ahead of d
    // under b.
    ASSERT_EQ(Node_Reparent(&c, &b), 1);
    EXPECT_EQ(a.firstChild, nullptr);
    EXPECT_EQ(b.firstChild, &c);
    EXPECT_EQ(c.nextSibling, &d);
    EXPECT_EQ(TreeNode_FindBreadthFirst(&b, &d), &d);

    // Under itself or a descendant the tree would become a ring.
    EXPECT_EQ(Node_Reparent(&b, &b), 0);
    EXPECT_EQ(Node_Reparent(&b, &d), 0);
    // A refused move must leave all links as they were; unlinking before the check would already
    // have lost d or its parent.
    EXPECT_EQ(b.parent, nullptr);
    EXPECT_EQ(d.parent, &b);
    // A target outside the tree ends the search with null once the nodes below the root are used
    // up.
    EXPECT_EQ(TreeNode_FindBreadthFirst(&b, &other), nullptr);

    // A null parent leaves it unlinked.
    ASSERT_EQ(Node_Reparent(&c, nullptr), 1);
    // c was the first child, so the parent's own pointer has to move on to d.
    EXPECT_EQ(b.firstChild, &d);
    EXPECT_EQ(c.parent, nullptr);
    EXPECT_EQ(c.nextSibling, nullptr);
}

TEST(TreeOps, ChildListsNumberInsertAndRemove)
{
    ListTreeNode parent{}, a{}, b{}, c{}, stranger{};
    TreeNode_InsertChild(&parent, &a, nullptr);
    TreeNode_InsertChild(&parent, &b, nullptr);
    // Position and number are separate: c stands second in the list but takes the third number.
    TreeNode_InsertChild(&parent, &c, &a); // a, c, b
    TreeNode_InsertChild(&parent, &c, nullptr); // already listed: nothing
    EXPECT_EQ(List_Count(&parent.children), 3);
    EXPECT_EQ(RyListGetNth(&parent.children, 1), &c.link);
    EXPECT_EQ(RyListGetNth(&parent.children, 2), &b.link);
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(b.index, 2);
    EXPECT_EQ(c.index, 3);

    TreeNode_RemoveChild(&parent, &c);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(List_Count(&parent.children), 2);
    TreeNode_RemoveChild(&parent, &stranger); // not listed: the list is untouched
    EXPECT_EQ(List_Count(&parent.children), 2);
    // The stranger is in no list, so linking behind it would lose the child; c goes to the end
    // instead.
    TreeNode_InsertChild(&parent, &c, &stranger); // an unlisted anchor appends
    EXPECT_EQ(RyListLast(&parent.children), &c.link);
    // Numbers are not reused. After 1, 2 and 3 the next is 4, although c gave its number up, and
    // the ignored second insert above used none.
    EXPECT_EQ(c.index, 4);
    EXPECT_EQ(List_Count(nullptr), 0);
}

TEST(ListOps, NthValues)
{
    RyList list{};
    ValueNode v[3] = {{{}, 10}, {{}, 20}, {{}, 30}};
    // A null anchor appends, so the values stand in the order 10, 20, 30.
    for (ValueNode& n : v)
        RyListInsertAfter(&list, &n.link, nullptr);
    const struct {
        int32_t n;
        intptr_t want;
    } cases[] = {{0, 10}, {2, 30}, {3, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(List_GetNthValue(&list, c.n), c.want) << c.n;
    EXPECT_EQ(List_GetNthValue(nullptr, 0), 0);
}

TEST(ListOps, StringListsAreCopiedWithTheirOwnStrings)
{
    RyMemInit();
    char one[] = "alpha", two[] = "beta";
    // The null entry in the middle has to be copied as null and keep its place, so that later
    // strings keep their index.
    char* first[] = {one, nullptr, two};
    // The second record claims five strings but has no array; a copy that trusted the count would
    // read through null.
    StringListRecord a{{}, first, 3, 7}, empty{{}, nullptr, 5, 9};
    RyList source{};
    RyListInsertAfter(&source, &a.link, nullptr);
    RyListInsertAfter(&source, &empty.link, nullptr);

    RyList copy{};
    ASSERT_EQ(StringLists_Copy(&source, &copy), 1);
    ASSERT_EQ(List_Count(&copy), 2);
    const auto* c0 = reinterpret_cast<StringListRecord*>(RyListFirst(&copy));
    const auto* c1 = reinterpret_cast<StringListRecord*>(RyListLast(&copy));
    ASSERT_EQ(c0->count, 3);
    EXPECT_EQ(c0->word, 7);
    EXPECT_NE(c0->strings[0], one);
    one[0] = 'X'; // the copy does not share the source's text
    EXPECT_STREQ(c0->strings[0], "alpha");
    EXPECT_EQ(c0->strings[1], nullptr);
    EXPECT_STREQ(c0->strings[2], "beta");
    // A count without strings copies as an empty record.
    EXPECT_EQ(c1->count, 0);
    EXPECT_EQ(c1->strings, nullptr);
    EXPECT_EQ(c1->word, 9);
    // This frees the copied strings and records. The source stays untouched, as its text and nodes
    // are on the stack.
    StringLists_Free(&copy);
    EXPECT_EQ(List_Count(&copy), 0);
    EXPECT_EQ(RyListFirst(&copy), nullptr);
}

TEST(RecordAccessors, LinkEndsAndPairs)
{
    LinkEnd g1{1}, g1b{1}, g2{2};
    // Ends with equal groups pass and different groups fail. The same end given twice fails
    // although its group matches itself, and a null on either side fails without being read.
    const struct {
        LinkEnd* a;
        LinkEnd* b;
        int32_t want;
    } cases[] = {{&g1, &g1b, 1}, {&g1, &g2, 0}, {&g1, &g1, 0}, {nullptr, &g1, 0}, {&g1, nullptr, 0}};
    for (const auto& c : cases) {
        // The state starts at 1, so a good link must leave it alone and a bad one must overwrite
        // it with 4.
        LinkRecord link{c.a, c.b, 1};
        EXPECT_EQ(Link_CheckEnds(&link), c.want);
        EXPECT_EQ(link.state, c.want ? 1 : 4);
    }
    // The third byte is a guard: clearing the pair must stop after two bytes.
    uint8_t bytes[3] = {5, 6, 7};
    Pair_Clear(bytes);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 7);
}

// Opens the written bytes as an input stream and returns the version it found. A stream that
// failed gives -1, which keeps it apart from the 0 that Progress_BeginLarge produces.
int32_t ReadBackVersion(const std::vector<uint8_t>& bytes)
{
    ed::test::MemoryFile in(bytes);
    EdFileInputStream stream(in.handle());
    return stream.Failed() ? -1 : stream.version;
}

TEST(ProgressRecords, BeginWritesTheSizeWordAndEndCallsTheHook)
{
    // The hook is a plain function pointer, so its lambda can't capture; a static is how it
    // reports back. Statics outlive a run, hence the clear.
    static std::vector<int32_t> ended;
    ended.clear();
    for (const bool large : {false, true}) {
        ed::test::MemoryFile file(256);
        EdFileOutputStream out(file.handle(), false);
        ProgressRecord r{};
        r.kind = 1;
        // The counters start dirty so that their reset shows.
        r.counters[0] = r.counters[1] = r.counters[2] = 9;
        r.stream = &out;
        EXPECT_EQ(large ? Progress_BeginLarge(&r, 33) : Progress_Begin(&r, 33), 1);
        EXPECT_EQ(r.active, 1);
        EXPECT_EQ(r.value, 33);
        EXPECT_EQ(r.counters[2], 0);
        EXPECT_EQ(ReadBackVersion(file.Written()), large ? 0 : 20);
    }

    // The hook runs only for kind 1, mode 2 and a flag among bits 0-2.
    const struct {
        int32_t kind, mode;
        uint32_t flags;
        bool calls;
    } cases[] = {{1, 2, 1, true}, {1, 2, 4, true}, {1, 2, 8, false}, {0, 2, 1, false}, {1, 1, 1, false}};
    for (const auto& c : cases) {
        ended.clear();
        ProgressRecord r{};
        r.kind = c.kind;
        r.mode = c.mode;
        r.flags = c.flags;
        r.counters[0] = 5;
        r.end = [](ProgressRecord*, int32_t value) { ended.push_back(value); };
        EXPECT_EQ(Progress_Begin(&r, 12), 0); // no stream: nothing written
        // The counters are reset for kind 1 alone; another kind keeps its 5. This happens even
        // though no chunk could be written.
        EXPECT_EQ(r.counters[0], c.kind == 1 ? 0 : 5);
        // The hook must get the value before it is cleared: it sees 12, while the record holds 0
        // afterwards.
        Progress_End(&r);
        EXPECT_EQ(ended.size(), c.calls ? 1u : 0u) << c.kind << " " << c.mode << " " << c.flags;
        if (c.calls) {
            EXPECT_EQ(ended[0], 12);
        }
        EXPECT_EQ(r.active, 0);
        EXPECT_EQ(r.value, 0);
    }
    Progress_EndLarge(nullptr);
}

TEST(HeldBuffers, FreedClearedAndOwnedRecordsGoWithThem)
{
    RyMemInit();
    void* held = RyMemAlloc(0, 32, 4, "test");
    Buffer_FreeAndClear(&held);
    EXPECT_EQ(held, nullptr);
    Buffer_FreeAndClear(&held); // twice is harmless
    Buffer_FreeAndClear(nullptr);

    static int released;
    released = 0;
    // This record is on the stack and its flags lack the owned bit, so freeing the record itself
    // would hand the heap memory it did not allocate.
    OwnedBufferRecord kept{RyMemAlloc(0, 16, 4, "test"), 0, [](OwnedBufferRecord* r) {
                               EXPECT_EQ(r->buffer, nullptr); // the buffer goes first
                               ++released;
                           }};
    Record_FreeOwned(&kept); // not owned: the record stays usable
    EXPECT_EQ(released, 1);
    EXPECT_EQ(kept.buffer, nullptr);
    kept.buffer = RyMemAlloc(0, 16, 4, "test");
    // Record_FreeBuffer drops the buffer without running the release hook, so the count stays at
    // 1.
    Record_FreeBuffer(&kept);
    EXPECT_EQ(kept.buffer, nullptr);
    EXPECT_EQ(released, 1);

    // Owned: the record itself is freed (the sanitizer sees a leak otherwise).
    auto* owned = static_cast<OwnedBufferRecord*>(RyMemAlloc(0, sizeof(OwnedBufferRecord), 8, "test"));
    *owned = {RyMemAlloc(0, 16, 4, "test"), OWNED_RECORD_OWNED, nullptr};
    // The hook is null here and has to be skipped. The pointer must not be used after this call.
    Record_FreeOwned(owned);
}

TEST(RecordAccessors, ColoursDisplayEntriesModesAndFlags)
{
    ColourFields c{};
    const uint32_t w[4] = {1, 2, 3, 4};
    const float f[4] = {0.5f, 0.25f, 1.0f, 0.0f};
    // A and C are set while B is left out, so a setter that wrote into a neighbouring colour would
    // show in b.
    Colour_SetA(&c, w);
    Colour_SetC(&c, f);
    EXPECT_EQ(c.a[3], 4u);
    EXPECT_EQ(c.b[0], 0u);
    EXPECT_EQ(c.c[1], 0.25f);
    Colour_SetB(&c, w);
    EXPECT_EQ(c.b[2], 3u);

    // Bits 3, 4 and 7 each suffice to refuse an entry, and bit 6 has no say. The row with no flags
    // and the blocker on shows that the blocker can refuse an otherwise selectable entry.
    const struct {
        uint32_t flags;
        bool blocked;
        int32_t want;
    } entries[] = {{0, false, 1}, {1u << 3, false, 0}, {1u << 4, false, 0}, {1u << 7, false, 0},
                   {0, true, 0}, {1u << 6, false, 1}};
    static bool blocking;
    for (const auto& e : entries) {
        blocking = e.blocked;
        displaySelectBlocker = [](const DisplayEntry*) { return blocking ? 1 : 0; };
        DisplayEntry d{e.flags};
        EXPECT_EQ(Display_IsSelectable(&d), e.want) << e.flags << " " << e.blocked;
    }
    // The blocker is global; back at null, the checks below depend on the flags alone.
    displaySelectBlocker = nullptr;
    DisplayEntry d{0};
    Display_SetHidden(&d);
    EXPECT_EQ(Display_IsSelectable(&d), 0);
    EXPECT_EQ(Display_IsSelectable(nullptr), 0);

    const DisplayRecord saved = layersDisplay;
    layersDisplay.flags = 0xFFFFFFFFu;
    Layers_SetMode(1);
    // Mode 1 sets bit 9 and clears bit 10, so from all ones the result is 0xFFFFFBFF. Any other
    // cleared bit would mean the mode was written outside its field.
    EXPECT_EQ(layersDisplay.flags, 0xFFFFFFFFu & ~(2u << 9));
    layersDisplay = saved;
    DisplayRecord r{1u << 17};
    Layers_SetModeAndFlag(&r, 2); // bit 0 of the mode clears bit 17
    // Mode 2 has bit 0 clear, so bit 17 goes and 0x400 is left.
    EXPECT_EQ(r.flags, 2u << 9);
    Layers_SetModeAndFlag(&r, 7); // only two bits of mode
    // 7 is cut to 3, which fills bits 9 and 10; its bit 0 is set, so bit 17 comes on as well,
    // giving 0x20600.
    EXPECT_EQ(r.flags, (3u << 9) | (1u << 17));

    FlaggedObject on{3}, off{2};
    EXPECT_EQ(Object_IsFlagged(&on), 1);
    EXPECT_EQ(Object_IsFlagged(&off), 0);
    EXPECT_EQ(Object_IsFlagged(nullptr), 0);
    // The -1 handle is not null but points at nothing, so it must be caught before the flag byte
    // is read.
    EXPECT_EQ(Object_IsFlagged(reinterpret_cast<const FlaggedObject*>(intptr_t(-1))), 0);
    void* p = &on;
    Pointer_Clear(&p);
    EXPECT_EQ(p, nullptr);
}

TEST(Registrations, KeyedChainsTypeSlotsAndNameTables)
{
    // The chain runs 3, 0, 7. Key 0 is an ordinary key that must be found; the negative ones are
    // refused.
    KeyedChainNode c{nullptr, 7}, b{&c, 0}, a{&b, 3};
    KeyedChainOwner owner{&a};
    EXPECT_EQ(KeyedNodes_FindByKey(&owner, 7), &c);
    EXPECT_EQ(KeyedNodes_FindByKey(&owner, 0), &b);
    EXPECT_EQ(KeyedNodes_FindByKey(&owner, 9), nullptr);
    EXPECT_EQ(KeyedNodes_FindByKey(&owner, -1), nullptr);

    struct Typed : TypedObject {
        int32_t type;
        explicit Typed(int32_t t) : type(t) {}
        int32_t TypeNumber() const override { return type; }
    };
    auto slots = std::make_unique<TypeSlots>();
    *slots = TypeSlots{};
    // 2 and 5 fit the table of 64 type numbers; 1000 and -3 lie beyond either end and would write
    // outside it if used as an index.
    Typed t2(2), t5(5), huge(1000), negative(-3);
    EXPECT_EQ(TypeSlots_Register(slots.get(), &t2, -1), 1);
    EXPECT_EQ(TypeSlots_Register(slots.get(), &t5, 4), 1);
    EXPECT_EQ(slots->byType[2], &t2);
    EXPECT_EQ(slots->slots[0], &t2);
    EXPECT_EQ(slots->slots[4], &t5);
    // Type numbers and slots outside the tables are not stored anywhere.
    EXPECT_EQ(TypeSlots_Register(slots.get(), &huge, 99), 1);
    EXPECT_EQ(TypeSlots_Register(slots.get(), &negative, -7), 1);
    for (TypedObject* o : slots->slots)
        EXPECT_TRUE(o != &huge && o != &negative);
    // With all 16 taken the object is left out and 1 still returned.
    for (int i = 0; i < TYPE_SLOT_COUNT; ++i)
        slots->slots[i] = &t5;
    // t2 already has its type entry, so the return value does not tell a caller whether a slot was
    // found.
    EXPECT_EQ(TypeSlots_Register(slots.get(), &t2, -1), 1);
    for (TypedObject* o : slots->slots)
        EXPECT_EQ(o, &t5);
    EXPECT_EQ(TypeSlots_Register(slots.get(), nullptr, -1), 0);

    char names[2][16] = {};
    NameTable table{names, 2};
    // The 25-character name goes to the last slot, 1. Slot 2 equals the count and is the first one
    // outside the table.
    NameTableRecord r{"AVeryLongNameOfTwentyFive", 1, 0}, bad{"x", 2, 0};
    NameTable_Store(&table, &r);
    EXPECT_EQ(r.stored, 1);
    // 15 characters leave the sixteenth byte for the terminator; without it this strlen would run
    // off the end of the array.
    EXPECT_EQ(std::strlen(names[1]), 15u);
    EXPECT_EQ(std::strncmp(names[1], "AVeryLongNameOf", 15), 0);
    NameTable_Store(&table, &bad);
    EXPECT_EQ(bad.stored, 0);
}

TEST(RecordAccessors, OrderedPairsAndActiveValues)
{
    struct Recorder : PairHandler {
        intptr_t a = 0, b = 0;
    } rec;
    rec.handle = [](PairHandler* self, intptr_t a, intptr_t b) -> intptr_t {
        // The handler is passed itself as its first argument, and the cast back to the derived
        // type gives the function access to its own fields.
        auto* r = static_cast<Recorder*>(self);
        r->a = a;
        r->b = b;
        // The two arguments land in different decimal places, so the result shows their order: 12
        // as stored, 21 when swapped.
        return a * 10 + b;
    };
    const OrderedPair pair{1, 2};
    EXPECT_EQ(Pair_GetOrdered(&pair, 1, &rec), 12);
    EXPECT_EQ(Pair_GetOrdered(&pair, 0, &rec), 21);
    EXPECT_EQ(rec.a, 2);
    const ActiveValueRecord on{1, 44}, other{2, 44};
    EXPECT_EQ(Record_GetActiveValue(&on), 44);
    EXPECT_EQ(Record_GetActiveValue(&other), 0);
    EXPECT_EQ(Record_GetActiveValue(nullptr), 0);
}

// Counts destructor calls in a static, since the objects themselves are gone when the test looks.
struct Counted : ListedObject {
    static inline int deleted = 0;
    ~Counted() override { ++deleted; }
};

TEST(ObjectLists, DeleteAllDeletesObjectsFreesNodesAndClearsCounts)
{
    RyMemInit();
    Counted::deleted = 0;
    ObjectListOwner owner{};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(ObjectList_Add(&owner.list, new Counted), 1);
    // The null object adds a node but no deletion, so the count below stays at 3.
    ASSERT_EQ(ObjectList_Add(&owner.list, nullptr), 1); // an empty node is freed too
    owner.counted[0] = owner.counted[OBJECT_LIST_COUNTED_WORDS - 1] = 5;
    ObjectList_DeleteAll(&owner);
    EXPECT_EQ(Counted::deleted, 3);
    EXPECT_EQ(List_Count(&owner.list), 0);
    EXPECT_EQ(owner.counted[OBJECT_LIST_COUNTED_WORDS - 1], 0);

    OwnedListOwner owned{};
    for (int i = 0; i < 2; ++i) {
        // The node comes from heap 0, where OwnedList_DeleteAll frees it, while the object comes
        // from new because it is deleted through its destructor.
        auto* node = static_cast<ObjectListNode*>(RyMemAlloc(0, sizeof(ObjectListNode), 8, "test"));
        // The cast comes before the pointer turns into void*, because the list reads it back as a
        // ListedObject and a void* can't be adjusted to a base class.
        node->object = static_cast<ListedObject*>(new Counted);
        RyDListAppend(&owned.list, &node->link);
    }
    OwnedList_DeleteAll(&owned);
    // Three from the first list plus two from this one.
    EXPECT_EQ(Counted::deleted, 5);
    EXPECT_EQ(owned.list.first, nullptr);
    EXPECT_EQ(owned.list.last, nullptr);
}

TEST(ObjectLists, CollectByMaskAndKind)
{
    RyMemInit();
    MaskedObject o[4] = {{1, 1}, {2, 1}, {3, 2}, {0, 0}};
    ObjectGroup g1{}, g2{}, empty{};
    NestedObjectLists owner{};
    RyListInsertAfter(&owner.groups, &g1.link, nullptr);
    // The empty group sits between the full ones, so the walk has to carry on past it to reach g2.
    RyListInsertAfter(&owner.groups, &empty.link, nullptr);
    RyListInsertAfter(&owner.groups, &g2.link, nullptr);
    ObjectList_Add(&g1.members, &o[0]);
    ObjectList_Add(&g1.members, &o[1]);
    ObjectList_Add(&g2.members, &o[2]);
    ObjectList_Add(&g2.members, &o[3]);
    // A node without an object has to be skipped, even when neither mask nor kind filters
    // anything.
    ObjectList_Add(&g2.members, nullptr);

    // Mask 1 meets objects 0 and 2, as 3 contains bit 0. Mask 2 with kind 1 leaves object 1,
    // because object 2 shares the bit but has kind 2. Object 3 has an empty mask, so a non-zero
    // mask can't reach it.
    const struct {
        uint32_t mask;
        int32_t kind;
        std::vector<int> want;
    } cases[] = {{0, 0, {0, 1, 2, 3}}, {1, 0, {0, 2}}, {2, 1, {1}}, {0, 2, {2}}, {4, 0, {}}, {3, 3, {}}};
    for (const auto& c : cases) {
        RyList result{};
        EXPECT_EQ(ObjectLists_CollectByMask(&owner, &result, c.mask, c.kind), int32_t(c.want.size()));
        std::vector<int> got;
        // Subtracting the array start turns each pointer into its index, so the comparison checks
        // the order of the results as well as their number.
        for (RyListNode* n = RyListFirst(&result); n; n = n->next)
            got.push_back(int(static_cast<MaskedObject*>(reinterpret_cast<ObjectListNode*>(n)->object) - o));
        EXPECT_EQ(got, c.want) << c.mask << " " << c.kind;
        // The result has its own nodes, freed here for each case; the objects are on the stack and
        // stay.
        ObjectList_FreeNodes(&result);
    }
    ObjectList_FreeNodes(&g1.members);
    ObjectList_FreeNodes(&g2.members);
}

TEST(ObjectLists, HandlersMayUnlinkTheirNode)
{
    HandlerList owner{};
    RyListNode n[3] = {};
    for (RyListNode& x : n)
        RyListInsertAfter(&owner.list, &x, nullptr);
    static std::vector<RyListNode*> seen;
    seen.clear();
    // The handler takes each node out of the list while it is being walked. A loop that read the
    // next link after the call could stop early or go astray.
    owner.handler = [](HandlerList* self, RyListNode* node) {
        seen.push_back(node);
        RyListRemove(&self->list, node);
    };
    EventHandlers_RunForEach(&owner);
    EXPECT_EQ(seen, (std::vector<RyListNode*>{&n[0], &n[1], &n[2]}));
    EXPECT_EQ(List_Count(&owner.list), 0);
}

} // namespace
