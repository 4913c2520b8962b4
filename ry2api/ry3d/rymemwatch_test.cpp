/*
 * Builds small trees on the stack and checks the written report, the row count with its sums, and
 * the cutting of long lines. The report tests read the file back through the fixture's root.
 */
#include "ry2api/ry3d/rymemwatch.h"

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

// The four value columns get 1, 2, 3 and 4, so swapped columns would show. Only the name pointer
// is stored, so the string must outlive the node.
RYMEMWATCHNODE Node(const char* name, uint32_t total, uint32_t flags = 0)
{
    RYMEMWATCHNODE n{};
    n.name = name;
    n.total = total;
    n.flags = flags;
    n.buffer = 1;
    n.mem1 = 2;
    n.mem2 = 3;
    n.gfx = 4;
    return n;
}

class MemWatchTest : public testing::Test {
protected:
    ry::test::FileLayerRoot root_;
};

TEST_F(MemWatchTest, TheReportWritesEveryNodeIndentedByDepth)
{
    RYMEMWATCHNODE render = Node("Render", 100);
    RYMEMWATCHNODE tex = Node("Tex", 40);
    RYMEMWATCHNODE mip = Node("Mip", 0xFFFFFFFFu);
    RYMEMWATCHNODE sound = Node("Sound", 7);
    render.child = &tex; // collapsed: still written
    tex.child = &mip;
    render.next = &sound;
    RyMemWatchRoot root{0, &render};
    // The second argument does not choose the file; the report still lands in memwatch.csv.
    RyMemWatchWriteCsv(&root, "c:\\memwatch.csv");
    EXPECT_EQ(root_.Read("memwatch.csv"), "Function,Total,Buffer,Mem1,Mem2,Gfx\r\n"
                                          "Render,100,1,2,3,4\r\n"
                                          "     Tex,40,1,2,3,4\r\n"
                                          "          Mip,-1,1,2,3,4\r\n"
                                          "Sound,7,1,2,3,4\r\n");
}

TEST_F(MemWatchTest, ARootWithoutNodesGivesTheHeaderAlone)
{
    RyMemWatchRoot root{0, nullptr};
    RyMemWatchWriteCsv(&root, "c:\\memwatch.csv");
    EXPECT_EQ(root_.Read("memwatch.csv"), "Function,Total,Buffer,Mem1,Mem2,Gfx\r\n");
}

TEST(MemWatchCount, RowsFollowExpandedNodesAndSumsSkipNoValue)
{
    RYMEMWATCHNODE a = Node("A", 100, RY_MEMWATCH_EXPANDED);
    RYMEMWATCHNODE a1 = Node("A1", 40);
    RYMEMWATCHNODE b = Node("B", 0xFFFFFFFFu);
    RYMEMWATCHNODE b1 = Node("B1", 5); // under a collapsed node
    RYMEMWATCHNODE c = Node("C", 30);
    a.child = &a1;
    a.next = &b;
    b.child = &b1;
    b.next = &c;
    uint32_t sumA = 0, sumB = 0;
    int32_t rows = 0;
    RyMemWatchCount(&a, &sumA, &rows, 0, &sumB);
    EXPECT_EQ(rows, 4);     // A, A1, B, C
    EXPECT_EQ(sumA, 130u);  // children are not summed; B has no value
    EXPECT_EQ(sumB, 130u);
    rows = 0;
    sumA = sumB = 0;
    // Starting at depth 1 still counts the row but adds nothing, although A1 has a total of 40.
    RyMemWatchCount(&a1, &sumA, &rows, 1, &sumB);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(sumA, 0u);
}

TEST(MemWatchLine, LongNamesAreCut)
{
    std::string name(2000, 'n');
    RYMEMWATCHNODE n = Node(name.c_str(), 1);
    char line[RY_MEMWATCH_LINE_BYTES];
    // The name alone exceeds the buffer, so the result is the 511 characters that fit, with the
    // terminator in the last byte.
    EXPECT_EQ(RyMemWatchFormatLine(line, &n, 3), RY_MEMWATCH_LINE_BYTES - 1);
    EXPECT_EQ(line[RY_MEMWATCH_LINE_BYTES - 1], 0);
}

} // namespace
