/*
 * Checks the shared run-time lists that scenes join and leave: the display table with its sorted
 * command list and secondary chain, the pool of texture-animation player nodes, the list of
 * animated-texture sets and the drawable record bound to a loaded scene. The table tests register
 * hand-built display records directly, while the scene tests write a scene file in memory, load it
 * and then give its memory back. These lists are global and outlive a test, so each test takes out
 * what it put in, and most compare with counts or list heads read before they start.
 */
#include "ry2api/ry3d/ryscenerender.h"

#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenegeometry.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A display record with command references of the given values and a
// secondary record of `secondaryCount` entries.
struct Display {
    // The record is wired to point into this same object, so a Display must stay where it was
    // built: a copy would still point at the first one's record, refs and state.
    explicit Display(std::vector<uint32_t> values, uint32_t secondaryCount = 0)
    {
        // Sized once, before the address is taken below; a later resize could move the entries and
        // leave record.refs and the list links behind.
        refs.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            refs[i].value = values[i];
            refs[i].owner = &record;
        }
        secondary = {&record, secondaryCount, nullptr, nullptr};
        // The state words start as 1 to 6, none of them 0, so a test can see when registration
        // clears them.
        pair.state = state;
        pairs[0] = &pair;
        record.refCount = static_cast<uint32_t>(refs.size());
        record.refs = refs.data();
        record.secondary = &secondary;
        record.pairCount = 1;
        record.pairRecords = pairs;
    }
    RySceneDisplay record{};
    std::vector<RySceneCommandRef> refs;
    RySceneDisplaySecondary secondary{};
    RySceneCommandPair pair{};
    RySceneCommandPair* pairs[1] = {};
    // Six words, the same number for each pair as SetUpDisplay allocates.
    uint32_t state[6] = {1, 2, 3, 4, 5, 6};
};

// The sorted list's values of the given records' entries, in list order.
std::vector<uint32_t> SortedValues(std::initializer_list<const Display*> of)
{
    std::vector<uint32_t> out;
    // The walk also checks every back link: an entry's prev must be the entry just visited, and
    // null for the head.
    const RySceneCommandRef* previous = nullptr;
    for (const RySceneCommandRef* e = ryDisplaySortedList; e; e = e->next) {
        EXPECT_EQ(e->prev, previous);
        previous = e;
        // Entries owned by other records are passed over, so anything already in the global list
        // does not disturb the expected values.
        for (const Display* d : of)
            if (e->owner == &d->record) out.push_back(e->value);
    }
    return out;
}

// Follows three records through the table, the sorted list and the secondary chain. Record b has
// no secondary entries, which makes it the case that must stay out of the chain.
TEST(SceneDisplayTable, RegistrationSortsEntriesChainsSecondariesAndUnregistrationUndoesIt)
{
    // The counts are taken first, so the checks below hold even if records are already registered.
    const uint32_t before = rySceneDisplayCount, sortedBefore = ryDisplaySortedCount;
    Display a({5, 1, 3}, 2), b({2, 4, 4}), c({0x10}, 1);
    RySceneDisplayRegister(&a.record);
    RySceneDisplayRegister(&b.record);
    RySceneDisplayRegister(&a.record); // once only
    ASSERT_EQ(rySceneDisplayCount, before + 2);
    EXPECT_EQ(rySceneDisplayTable[before], &a.record);
    EXPECT_EQ(rySceneDisplayTable[before + 1], &b.record);
    // The refs of a hold 5, 1, 3 and those of b hold 2, 4, 4; the merged list runs in ascending
    // order and keeps both fours.
    EXPECT_EQ(SortedValues({&a, &b}), (std::vector<uint32_t>{1, 2, 3, 4, 4, 5}));
    // Three entries from each of the two records; the repeated registration of a adds none.
    EXPECT_EQ(ryDisplaySortedCount, sortedBefore + 6);
    EXPECT_EQ(b.refs[1].next, &b.refs[2]); // equal values keep their order
    for (const RySceneCommandRef& e : a.refs) EXPECT_EQ(e.flags & 1u, 1u);
    EXPECT_TRUE(a.record.flags & 0x10);
    EXPECT_EQ(a.state[3], 0u); // the material groups' work areas are cleared
    // Only a secondary record with entries joins the chain.
    const RySceneDisplaySecondary* chainBefore = a.secondary.link;
    // Record b was registered after a, yet a is still the head because b's secondary count is 0.
    EXPECT_EQ(ryDisplaySecondaryChain, &a.secondary);

    // With a bias the values move up by bias x 0x20000 first.
    ryDisplaySortBias = 1;
    // The single entry holds 0x10, so a bias of 1 gives 0x10 + 0x20000 = 0x20010, which sorts
    // behind all the others.
    RySceneDisplayRegister(&c.record);
    // The bias is global and is put back at once, or it would shift the values of records
    // registered by later tests.
    ryDisplaySortBias = 0;
    EXPECT_EQ(c.refs[0].value, 0x20010u);
    EXPECT_EQ(SortedValues({&a, &b, &c}).back(), 0x20010u);
    EXPECT_EQ(ryDisplaySecondaryChain, &c.secondary);
    // New secondaries go in at the head, so the chain now runs from c to a and then to whatever
    // was there before.
    EXPECT_EQ(c.secondary.link, &a.secondary);

    // Removing the first record moves the later ones down.
    RySceneDisplayUnregister(&a.record);
    ASSERT_EQ(rySceneDisplayCount, before + 2);
    EXPECT_EQ(rySceneDisplayTable[before], &b.record);
    EXPECT_EQ(rySceneDisplayTable[before + 1], &c.record);
    EXPECT_FALSE(a.record.flags & 0x10);
    EXPECT_EQ(SortedValues({&a, &b, &c}), (std::vector<uint32_t>{2, 4, 4, 0x20010}));
    // Six entries plus one from c, less the three of a, leaves four.
    EXPECT_EQ(ryDisplaySortedCount, sortedBefore + 4);
    for (const RySceneCommandRef& e : a.refs) {
        EXPECT_EQ(e.flags & 1u, 0u);
        EXPECT_EQ(e.next, nullptr);
    }
    EXPECT_EQ(ryDisplaySecondaryChain, &c.secondary);
    // With a gone, c links straight to what a linked to when it was the head.
    EXPECT_EQ(c.secondary.link, chainBefore);

    // A record that is not in the table is left alone.
    a.record.flags = 0x10;
    // The registered flag was set by hand above; that it survives shows the call goes by the table
    // and not by the flag.
    RySceneDisplayUnregister(&a.record);
    EXPECT_EQ(a.record.flags, 0x10u);
    EXPECT_EQ(rySceneDisplayCount, before + 2);

    RySceneDisplayUnregister(&c.record);
    RySceneDisplayUnregister(&b.record);
    EXPECT_EQ(rySceneDisplayCount, before);
    EXPECT_EQ(SortedValues({&a, &b, &c}), std::vector<uint32_t>{});
    EXPECT_EQ(ryDisplaySortedCount, sortedBefore);
    // Only a and c are looked for, since b never joined the chain.
    for (const RySceneDisplaySecondary* k = ryDisplaySecondaryChain; k; k = k->link) {
        EXPECT_NE(k, &a.secondary);
        EXPECT_NE(k, &c.secondary);
    }
}

// Fills the pool to its last node, overflows it by one, then frees and reuses a node and checks
// the links of the whole list.
TEST(TexAnimPlayer, NodesComeFromAFixedPoolAndGoBack)
{
    uint32_t taken = 0;
    for (RyTexAnimPlayerNode* n = RyTexAnimPlayerActive(); n; n = n->next) ++taken;
    // Nodes already in use are subtracted, and one more entry than there are free nodes is made,
    // so that the last add must fail.
    const uint32_t free = RY_TEX_ANIM_PLAYER_NODES - taken;
    std::vector<RySceneTexAnim> entries(free + 1);
    for (uint32_t i = 0; i < free; ++i) ASSERT_TRUE(RyTexAnimPlayerAdd(&entries[i])) << i;
    // The pool is empty: the last one is not registered.
    EXPECT_FALSE(RyTexAnimPlayerAdd(&entries.back()));
    ASSERT_NE(RyTexAnimPlayerActive(), nullptr);
    EXPECT_EQ(RyTexAnimPlayerActive()->value, &entries[free - 1]); // newest first
    EXPECT_EQ(RyTexAnimPlayerActive()->prev, nullptr);

    // A removed node is free again; removing what is not listed does nothing.
    RyTexAnimPlayerRemove(&entries[7]);
    // The second removal of the same entry and the removal of one that was never added must both
    // leave the list as it is.
    RyTexAnimPlayerRemove(&entries[7]);
    RyTexAnimPlayerRemove(&entries.back());
    // This succeeds only because removing entry 7 gave exactly one node back.
    EXPECT_TRUE(RyTexAnimPlayerAdd(&entries.back()));
    EXPECT_EQ(RyTexAnimPlayerActive()->value, &entries.back());
    uint32_t listed = 0;
    for (RyTexAnimPlayerNode* n = RyTexAnimPlayerActive(); n; n = n->next) {
        EXPECT_NE(n->value, &entries[7]);
        if (n->next) {
            EXPECT_EQ(n->next->prev, n);
        }
        ++listed;
    }
    EXPECT_EQ(listed, RY_TEX_ANIM_PLAYER_NODES);
    // Entry 7 is no longer listed, so the loop also relies on removal ignoring unknown entries.
    for (RySceneTexAnim& e : entries) RyTexAnimPlayerRemove(&e);
    uint32_t left = 0;
    for (RyTexAnimPlayerNode* n = RyTexAnimPlayerActive(); n; n = n->next) ++left;
    EXPECT_EQ(left, taken);
}

// Loads a scene that has a texture animation, an animated-texture set and a display record, and
// checks that all three are listed while it is loaded and gone afterwards.
TEST(SceneRegistration, ALoadedSceneIsRegisteredUntilItsMemoryIsGivenBack)
{
    using ry::test::StreamBytes;
    ry::test::SceneFile f;
    f.texAnimDescs = StreamBytes().count(1).u8(0).words({0, 0, 0, 0}).s;
    // RySceneTexAnimsLink fails for texture animations without a material set, so the file carries
    // materials too.
    f.materials = StreamBytes().newObject().chunk("UMTL", 20).u32(0).null().u32(0).null().u32(0).null().u32(0).s;
    f.tanb = ry::test::Tanb(4, "", "", 0);
    std::string bytes = f.Bytes();
    const uint32_t before = rySceneDisplayCount;
    RyTexAnimPlayerNode* const activeBefore = RyTexAnimPlayerActive();
    RyTexAnimSet* const setsBefore = ryAnimTexSetList;
    // Each case runs the same checks: with null bounds the loader takes heap blocks, otherwise it
    // works inside the given region.
    for (bool heap : {true, false}) {
        SCOPED_TRACE(heap);
        std::vector<uint8_t> region(1 << 16);
        uint8_t* position = region.data();
        RyGScene* s = RySceneLoadFile(heap ? nullptr : &position, heap ? nullptr : region.data() + region.size(),
                                      RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
        ASSERT_NE(s, nullptr) << rySceneLoadError;
        ASSERT_EQ(rySceneDisplayCount, before + 1);
        EXPECT_EQ(rySceneDisplayTable[before], s->displayRecord);
        ASSERT_NE(RyTexAnimPlayerActive(), nullptr);
        EXPECT_EQ(RyTexAnimPlayerActive()->value, s->texAnims);
        EXPECT_EQ(ryAnimTexSetList, s->animTexSet);
        // The slot is read before anything is released, because the scene may lie in the memory
        // that is about to go.
        RyArena* slot = s->arenaSlot;
        if (heap) RySceneReleaseHeapBlocks(s);
        RySceneArenaSlotRelease(slot);
        EXPECT_EQ(rySceneDisplayCount, before);
        EXPECT_EQ(RyTexAnimPlayerActive(), activeBefore);
        EXPECT_EQ(ryAnimTexSetList, setsBefore);
    }
}


// The sample's level scene: a floor and two boxes as meshes with a display
// list and materials, and one named special.
ry::test::SceneFile LevelScene()
{
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-10.0f, -10.0f, 10.0f, 10.0f, 0.0f, 0xFF80A060u));
    const float boxA[3] = {3.0f, 0.5f, 3.0f}, boxB[3] = {-3.0f, 0.5f, -2.0f}, half[3] = {0.5f, 0.5f, 0.5f};
    g.meshes.push_back(ry::test::BoxMesh(boxA, half, 0xFFC03030u));
    g.meshes.push_back(ry::test::BoxMesh(boxB, half, 0xFF3030C0u));
    // The floor uses material 0 and both boxes share material 1, hence a count of 2.
    g.materials = {0, 1, 1};
    g.materialCount = 2;
    ry::test::SceneFile f;
    g.Apply(f, {ry::test::SceneSpecial{}});
    return f;
}

TEST(SceneRegistration, ALoadedSceneWithDisplayDataIsBoundToItsDrawableRecordUntilItGoes)
{
    const std::string level = LevelScene().Bytes();
    const std::string bare = ry::test::SceneFile().Bytes();
    for (bool heap : {true, false}) {
        SCOPED_TRACE(heap);
        std::vector<uint8_t> region(1 << 18);
        uint8_t* position = region.data();
        RyGScene* s = RySceneLoadFile(heap ? nullptr : &position, heap ? nullptr : region.data() + region.size(),
                                      RyFileMemOpen(const_cast<char*>(level.data()), uint32_t(level.size()), 0));
        ASSERT_NE(s, nullptr) << rySceneLoadError;
        ASSERT_NE(s->displayRecord, nullptr);
        const RySceneDisplay& d = *s->displayRecord;
        RySceneRecord* record = RySceneRecordOf(s);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->file, s);
        ASSERT_NE(record->geometry, nullptr);
        const RySceneGeometry& b = *record->geometry;
        EXPECT_EQ(b.scene, record);
        // The block is the display's own data: its items, levels, materials, specials.
        EXPECT_EQ(static_cast<const void*>(b.items), d.commands);
        EXPECT_EQ(b.itemCount, int32_t(d.commandCount));
        EXPECT_EQ(b.levels, d.levels);
        ASSERT_EQ(b.levelCount, 2);
        // One geometry item for each of the three meshes: the floor and the two boxes.
        EXPECT_EQ(b.levels[0].secondCount, 3);
        EXPECT_EQ(b.instanceCount, b.levelCount);
        EXPECT_EQ(b.materials, d.materials);
        EXPECT_EQ(b.materialCount, 2);
        EXPECT_EQ(b.specials, d.specials);
        EXPECT_EQ(b.specialCount, 1);
        for (int32_t i = 0; i < b.instanceCount; ++i) {
            EXPECT_EQ(b.thresholds[i], 0.0f) << "each level is drawn at every distance";
            EXPECT_TRUE(b.instanceFlags[i] & RY_INST_PRESENT);
        }
        // Every geometry item of the level follows its matrix item.
        for (int32_t k = 0; k < b.levels[0].secondCount; ++k) {
            const uint32_t item = b.levels[0].second[k];
            // An item index of 0 would have no item before it, and the check below reads the one
            // at item - 1.
            ASSERT_GE(item, 1u);
            ASSERT_LT(item, uint32_t(b.itemCount));
            EXPECT_EQ(b.items[item].opcode, 0xB3);
            EXPECT_EQ(b.items[item - 1].opcode, 0xB2);
        }
        RyArena* slot = s->arenaSlot;
        if (heap) RySceneReleaseHeapBlocks(s);
        RySceneArenaSlotRelease(slot);
        EXPECT_EQ(RySceneRecordOf(s), nullptr);
    }
    // A scene without display commands has no record.
    RyGScene* s = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(const_cast<char*>(bare.data()), uint32_t(bare.size()), 0));
    ASSERT_NE(s, nullptr) << rySceneLoadError;
    EXPECT_EQ(RySceneRecordOf(s), nullptr);
    RyArena* slot = s->arenaSlot;
    RySceneReleaseHeapBlocks(s);
    RySceneArenaSlotRelease(slot);
}

} // namespace

namespace {

TEST(SceneDisplayTable, TheLoadedSceneIsFoundByAPartOfItsPath)
{
    // Paths as a scene file stores them: the second without a terminator.
    static const char kYard[] = "levels\\Yard\\yard.gsc";
    // These 11 characters have no closing zero, so the search has to respect the stored size.
    static const char kBeams[] = {'s', 't', 'u', 'f', 'f', '\\', 'b', 'e', 'a', 'm', 's'};
    RyGScene yard, beams, nameless;
    yard.display.sourcePath = {reinterpret_cast<uint8_t*>(const_cast<char*>(kYard)), uint32_t(sizeof kYard)};
    beams.display.sourcePath = {reinterpret_cast<uint8_t*>(const_cast<char*>(kBeams)), uint32_t(sizeof kBeams)};
    // With no command references and no secondary entries, these records matter only for their
    // place in the table.
    Display a(std::vector<uint32_t>{}), b(std::vector<uint32_t>{}), c(std::vector<uint32_t>{});
    a.record.scene = &yard;
    b.record.scene = &beams;
    c.record.scene = &nameless;
    EXPECT_EQ(RySceneFindLoaded("BEAMS"), nullptr) << "not loaded yet";
    // The scene without a path is registered first, so every later search has to get past it.
    RySceneDisplayRegister(&c.record);
    RySceneDisplayRegister(&a.record);
    RySceneDisplayRegister(&b.record);
    // The stored path is in lower case, so the match must ignore case.
    EXPECT_EQ(RySceneFindLoaded("BEAMS"), &beams);
    EXPECT_EQ(RySceneFindLoaded("yard"), &yard);
    EXPECT_EQ(RySceneFindLoaded("gsc"), &yard) << "the first that matches";
    // The stored path ends at "beams"; a longer text that merely begins with it is no match.
    EXPECT_EQ(RySceneFindLoaded("stuff\\beams.gsc"), nullptr);
    EXPECT_EQ(RySceneFindLoaded(nullptr), nullptr);
    RySceneDisplayUnregister(&a.record);
    EXPECT_EQ(RySceneFindLoaded("gsc"), nullptr) << "an unloaded scene is gone from the list";
    RySceneDisplayUnregister(&b.record);
    RySceneDisplayUnregister(&c.record);
    EXPECT_EQ(RySceneFindLoaded("BEAMS"), nullptr);
}

} // namespace
