// Path lengths of point lists and the grouped name look-up.

#include "ry2api/rymesh/rypointlist.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The steps are 5 and 12 long and the way back from (3, 4, 12) to the origin is 13, hence 17 open
// and 30 closed. Two points closed count their one step twice, 5 + 5.
TEST(PointList, LengthsOfOpenAndClosedPaths)
{
    float points[3][3] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    RyPointSource source;
    source.points.data = points;
    source.points.count = source.points.capacity = 3;
    struct Case {
        int16_t count;
        bool closed;
        float length;
    } cases[] = {{3, false, 17.0f}, {3, true, 30.0f}, {2, false, 5.0f}, {2, true, 10.0f},
                 {1, false, 0.0f},  {1, true, 0.0f},  {0, true, 0.0f},  {-4, true, 0.0f},
                 // A count past the array is held to the array.
                 {9, true, 30.0f}};
    for (const Case& c : cases) {
        source.count = c.count;
        EXPECT_FLOAT_EQ(RyPointListLength(&source, c.closed), c.length) << c.count << (c.closed ? " closed" : " open");
    }
    // Repeated points add nothing.
    float same[2][3] = {{1, 2, 3}, {1, 2, 3}};
    source.points.data = same;
    source.points.count = 2;
    source.count = 2;
    // The squared distance is exactly 0 and the square root is skipped, so an exact comparison
    // holds.
    EXPECT_EQ(RyPointListLength(&source, true), 0.0f);
    EXPECT_EQ(RyPointListLength(nullptr, true), 0.0f);
}

class GroupedNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        entries_[0].name = "IDLE";
        // A null name in the middle must be passed over but still counted, so that "CLAP" keeps
        // index 2.
        entries_[1].name = nullptr;
        entries_[2].name = "CLAP";
        entries_[3].name = "\xC9LAN"; // Latin-1 upper-case E acute
        groups_[1].entries.data = entries_;
        groups_[1].entries.count = 4;
        table_.groups.data = groups_;
        // Capacity equals count, so any growth has to take new storage.
        table_.groups.count = table_.groups.capacity = 2;
    }
    RyGroupedNameEntry entries_[4];
    RyGroupedNameGroup groups_[2];
    RySceneNameTable table_;
};

TEST_F(GroupedNames, NamesMatchWholeAndWithoutRegardToCase)
{
    // "ID" and "IDLES" would match if the comparison stopped at the shorter name.
    struct Case {
        const char* name;
        int32_t index;
    } cases[] = {{"idle", 0}, {"Idle", 0}, {"IDLE", 0}, {"clap", 2}, {"\xE9lan", 3},
                 {"ID", -1},  {"IDLES", -1}, {"", -1},  {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(RySceneFindGroupedName(&table_, 1, c.name), c.index) << (c.name ? c.name : "(null)");
    // A group without entries.
    EXPECT_EQ(RySceneFindGroupedName(&table_, 0, "IDLE"), -1);
}

TEST_F(GroupedNames, ALookUpPastTheTableGrowsItAndKeepsTheGroups)
{
    uint8_t region[4096];
    uint8_t* cursor = region;
    RyMemArena linear = {&cursor, region + sizeof region};
    // The growth draws on this local region instead of the default arena.
    table_.groups.arena = &linear;

    EXPECT_EQ(RySceneFindGroupedName(&table_, 5, "IDLE"), -1);
    // Group 5 asks for 6 groups where 2 are held, so storage for 12 is taken. ASSERT stops the
    // test here because the loop below reads data[2] to data[5].
    ASSERT_EQ(table_.groups.count, 6u);
    EXPECT_GE(table_.groups.capacity, 6u);
    EXPECT_NE(table_.groups.data, groups_);
    for (uint32_t g = 2; g < 6; ++g) {
        EXPECT_EQ(table_.groups.data[g].entries.data, nullptr) << g;
        // New groups take the default arena although the table itself sits on a linear one.
        EXPECT_EQ(table_.groups.data[g].entries.arena, &ryMeshDefaultArena) << g;
    }
    // The groups that were there still find their entries.
    EXPECT_EQ(RySceneFindGroupedName(&table_, 1, "clap"), 2);
    // A look-up inside the table must leave its size alone.
    EXPECT_EQ(table_.groups.count, 6u);
    EXPECT_EQ(RySceneFindGroupedName(nullptr, 0, "IDLE"), -1);
}

} // namespace
