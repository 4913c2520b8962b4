/*
 * Checks the action tables, the use counting on release and the physics-block path. The fixture
 * builds small animation set files by hand, with sets for chosen contexts and entries for chosen
 * actions, and links them to the test world's definition through references. Sets, entries and
 * references belong to the fixture's containers while the files and lists hold plain pointers to
 * them, so teardown has to undo the links in order.
 */
#include "gameapi/charsys/CharDefTables.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/editor/EditorFile.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

class Tables : public ::testing::Test {
protected:
    void SetUp() override { setType = FileTypes_Register(kCharAnimSetFileType, "as", nullptr, "charsys\\"); }
    void TearDown() override
    {
        // Instances go first, while the definition and sets they may play from still exist. The
        // references and the files' set lists are then emptied so that neither keeps a pointer to
        // something the fixture frees, and the file type is cleared after the files that use it.
        for (CharInst* i : world.instances)
            CharInst_Release(i);
        world.instances.clear();
        for (auto& r : refs)
            r->animSetFile = nullptr;
        for (auto& f : files)
            f->sets.clear();
        files.clear();
        FileTypes_Clear();
    }
    CharAnimSetFile* File(const char* name)
    {
        EditorFileParams params;
        params.type = setType;
        params.fileName = RyStrDup(0, name, "test");
        files.emplace_back(new CharAnimSetFile(&params));
        return files.back().get();
    }
    // Makes a set that serves the given context and adds it to the file. A negative action becomes
    // 0xFFFF, an entry without an action; entries keep the order of the list, which Entry()
    // indexes from 0.
    CharAnimSet* Set(CharAnimSetFile* file, ResContext* context, std::vector<int32_t> actions)
    {
        sets.emplace_back(std::make_unique<CharAnimSet>());
        CharAnimSet* set = sets.back().get();
        set->context = context;
        set->file = file;
        for (int32_t a : actions) {
            entries.emplace_back(std::make_unique<CharAnimEntry>());
            entries.back()->actionNumber = a < 0 ? 0xFFFF : uint16_t(a);
            set->entries.Append(entries.back().get());
        }
        file->sets.push_back(set);
        return set;
    }
    void Reference(CharAnimSetFile* file)
    {
        refs.emplace_back(std::make_unique<CharAnimSetRef>());
        refs.back()->animSetFile = file;
        world.definition.animSets.Append(refs.back().get());
    }
    // The index must be below the set's entry count, since the walk has no end test.
    CharAnimEntry* Entry(const CharAnimSet* set, int index)
    {
        CharAnimEntry* e = set->entries.first;
        while (index-- > 0)
            e = e->next;
        return e;
    }

    charsys::test::CharWorld world;
    EditorFileType* setType = nullptr;
    std::deque<std::unique_ptr<CharAnimSetFile>> files;
    std::deque<std::unique_ptr<CharAnimSet>> sets;
    std::deque<std::unique_ptr<CharAnimEntry>> entries;
    std::deque<std::unique_ptr<CharAnimSetRef>> refs;
};

TEST_F(Tables, ActionlessEntriesFirstThenEachActionsVariantsTogether)
{
    ResContext root{}, level{}, sibling{};
    // Both contexts have root as parent, so a set made for root can serve either one, while a set
    // made for level or sibling serves just its own.
    level.parent = &root;
    sibling.parent = &root;
    CharAnimSetFile* a = File("anims\\a.as");
    CharAnimSetFile* b = File("anims\\b.as");
    Set(a, &sibling, {1, 1, 1}); // serves another context only
    CharAnimSet* setA = Set(a, &root, {5, -1, 2});
    CharAnimSet* setB = Set(b, &level, {5, -1});
    Reference(a);
    Reference(b);
    CharDef_BuildAnimTable(&world.definition, &level);
    const CharDefinition& d = world.definition;
    ASSERT_EQ(d.entryTable.size(), 5u);
    EXPECT_EQ(d.entryTable, (std::vector<CharAnimEntry*>{Entry(setA, 1), Entry(setB, 1), Entry(setA, 2),
                                                         Entry(setA, 0), Entry(setB, 0)}));
    // There is a slot for each action number, including those no set provides.
    ASSERT_EQ(d.firstEntry.size(), 878u);
    EXPECT_EQ(d.firstEntry[2], 2);
    EXPECT_EQ(d.variantCount[2], 1);
    EXPECT_EQ(d.firstEntry[5], 3);
    EXPECT_EQ(d.variantCount[5], 2);
    EXPECT_EQ(d.firstEntry[1], 0xFFFF);
    EXPECT_EQ(d.variantCount[1], 0);

    // An action no set provides plays nothing; the second variant of 5 is B's.
    CharInst* inst = world.NewInstance();
    EXPECT_EQ(CharInst_PlayAction(inst, 1, 0, 0), 0);
    // Variant 1 of action 5 is table index 3 + 1 = 4, the last entry.
    EXPECT_EQ(CharInst_PlayAction(inst, 5, 0, 1), 1);
    EXPECT_EQ(inst->stateHead->entry, Entry(setB, 0));

    // For the sibling context A's other set serves, and B has none.
    CharDef_BuildAnimTable(&world.definition, &sibling);
    // Only the three entries for action 1 remain: the sibling's own set is preferred to root's,
    // and b.as offers nothing but a set for level. The reference d sees the rebuilt tables.
    EXPECT_EQ(d.entryTable.size(), 3u);
    EXPECT_EQ(d.variantCount[1], 3);
    EXPECT_EQ(d.variantCount[5], 0);
}

TEST_F(Tables, ReleasingCountsUsesAndLetsTheSetsGoAtTheLast)
{
    ResContext root{};
    CharAnimSetFile* a = File("anims\\a.as");
    CharAnimSet* set = Set(a, &root, {1, 2});
    Reference(a);
    CharDefinition& d = world.definition;
    d.context = &root;
    d.bound = 1;
    d.requestCount = 1;
    set->requestCount = 2; // another definition uses it too
    for (CharAnimEntry* e = set->entries.first; e; e = e->next)
        e->loaded = 1;

    // The definition's count goes from 1 to 0 and the set's from 2 to 1, so the entries stay
    // loaded for the other user.
    CharDef_Release(&d, 0);
    EXPECT_EQ(d.requestCount, 0);
    EXPECT_EQ(d.bound, 0);
    EXPECT_EQ(set->requestCount, 1);
    EXPECT_EQ(set->entries.first->loaded, 1);
    CharDef_Release(&d, 0); // released once already
    EXPECT_EQ(set->requestCount, 1);

    // In use twice: the first release only counts, a forced one releases.
    d.requestCount = 2;
    // Bound again by hand without adding a load, so the set's remaining count of 1 is what the
    // forced release takes to 0.
    d.bound = 1;
    CharDef_Release(&d, 0);
    EXPECT_EQ(d.requestCount, 1);
    EXPECT_EQ(d.bound, 1);
    CharDef_Release(&d, 1);
    EXPECT_EQ(d.requestCount, 0);
    EXPECT_EQ(set->requestCount, 0);
    EXPECT_EQ(set->entries.first->loaded, 0); // may be requested again
    EXPECT_EQ(set->entries.last->loaded, 0);
}

TEST(CharResourcePaths, PhysicsBlocksDropThePlatformSuffix)
{
    char out[64];
    struct Case {
        const char* model;
        const char* block;
    };
    // Covers a lower-case suffix, an upper-case one whose remaining name keeps its case, and a
    // path with neither suffix nor extension, which just gains ".kne".
    for (const Case& c : {Case{"chars\\hero\\hero_ruv.ghg", "chars\\hero\\hero.kne"},
                          Case{"chars\\hero\\HERO_WII.GHG", "chars\\hero\\HERO.kne"},
                          Case{"chars\\hero\\hero", "chars\\hero\\hero.kne"}}) {
        ASSERT_TRUE(CharResource_PhysicsBlockPath(c.model, out, sizeof out));
        EXPECT_STREQ(out, c.block);
    }
    // The result needs 20 bytes and gets 8. The buffer still held the last case's path, so the
    // empty string shows that a failure clears it.
    EXPECT_FALSE(CharResource_PhysicsBlockPath("chars\\hero\\hero_ruv.ghg", out, 8));
    EXPECT_STREQ(out, "");
}

} // namespace
