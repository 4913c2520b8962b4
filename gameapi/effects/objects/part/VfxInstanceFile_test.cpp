// Effect instance files become numbered records of their effect set.
#include "gameapi/effects/objects/part/VfxInstanceFile.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Collects the numbers in link order, which may differ from numeric order; set.records must not be
// null.
std::vector<int32_t> Numbers(const VfxSet& set)
{
    std::vector<int32_t> out;
    for (const VfxInstanceRecord* r = set.records->first; r; r = r->next)
        out.push_back(r->number);
    return out;
}

// A gap in the numbers is filled first, while the list keeps the order of adding.
TEST(VfxInstanceFile, RecordsTakeTheSmallestFreeNumber)
{
    ry::test::FileLayerRoot root;
    VfxRecordList list;
    VfxSet set{&list};
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "missing0.ins"), 0);
    EXPECT_EQ(set.current, list.first);
    EXPECT_STREQ(set.current->fileName, "missing0.ins");
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "missing1.ins"), 1);
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "missing2.ins"), 2);
    // Remove number 1: the next file takes it, appended at the end.
    VfxInstanceRecord* one = list.first->next;
    // Only one link needs mending by hand: number 1 sits in the middle, so first and last stay
    // valid, and records have no back link.
    list.first->next = one->next;
    delete one;
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "again.ins"), 1);
    EXPECT_EQ(Numbers(set), (std::vector<int32_t>{0, 2, 1}));
    // With 0, 2 and 1 taken, the search runs on to 3.
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "more.ins"), 3);
    EXPECT_STREQ(set.current->fileName, "more.ins");
    VfxSet_FreeInstanceRecords(&set);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(set.current, nullptr);
}

// A default set has a null record list, so both calls return before a record is made and nothing
// needs freeing.
TEST(VfxInstanceFile, ASetWithoutARecordListTakesNoFile)
{
    VfxSet set;
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "a.ins"), -1);
    EXPECT_EQ(VfxSet_AddInstanceFile(nullptr, "a.ins"), -1);
}

TEST(VfxInstanceFile, AReadableFileIsReadToItsEndAndKeepsItsRecord)
{
    ry::test::FileLayerRoot root;
    // Lines without instance commands: unknown words are passed over.
    root.Write("levels\\fx.ins", "; placed effects\r\nVersion 3\r\nUnknown_word a b\r\n");
    VfxRecordList list;
    VfxSet set{&list};
    // 300 characters do not fit the 256-byte fileName: 255 are kept and the last byte holds the
    // terminator.
    std::string longName(300, 'x');
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, longName.c_str()), 0);
    EXPECT_EQ(std::strlen(set.current->fileName), 255u);
    // The record with the long name already holds 0, so this one gets 1.
    EXPECT_EQ(VfxSet_AddInstanceFile(&set, "levels\\fx.ins"), 1);
    EXPECT_EQ(Numbers(set), (std::vector<int32_t>{0, 1}));
    VfxSet_FreeInstanceRecords(&set);
}

} // namespace
