/*
 * Checks the scope tree on local trees, so the global tree is only read. The tests cover the
 * disabled state, name shortening, the links between nodes and the recorded differences, and they
 * use the real memory manager for nodes and test blocks.
 */
#include "ry2api/rycore/ryscopetree.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

RyScopeTreeRecord FreshTree()
{
    // Zeroed first, so there is no node, no default counter and a depth of 0.
    RyScopeTreeRecord tree{};
    tree.nodeFlag = 1;
    tree.enabled = 1;
    return tree;
}

TEST(RyScopeTree, DisabledTreeChangesNothing)
{
    RyMemInit();
    RyScopeTreeRecord tree = FreshTree();
    tree.enabled = 0;
    uint32_t free0 = RyMemGlobalHeap()->stats.freeBytes;
    RyScopeBegin(&tree, "A", nullptr);
    RyScopeEnd(&tree, nullptr);
    EXPECT_EQ(tree.depth, 0);
    EXPECT_EQ(tree.root, nullptr);
    // Unchanged free bytes show that no node was allocated.
    EXPECT_EQ(RyMemGlobalHeap()->stats.freeBytes, free0);
    tree.enabled = 1;
    tree.disable = 1;
    RyScopeBegin(&tree, "A", nullptr);
    EXPECT_EQ(tree.root, nullptr);
    // The global tree starts disabled with node flag 1.
    EXPECT_EQ(RyScopeTree.enabled, 0);
    EXPECT_EQ(RyScopeTree.nodeFlag, 1u);
}

TEST(RyScopeTree, LongNamesKeepTheirLast48Characters)
{
    RyScopeTreeRecord tree = FreshTree();
    // 12 filler characters and 48 letters make 60, so exactly the filler must go.
    std::string name(12, 'x');
    name += std::string("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV");
    ASSERT_EQ(name.size(), 60u);
    RyScopeBegin(&tree, name.c_str(), nullptr);
    ASSERT_NE(tree.root, nullptr);
    EXPECT_EQ(std::string(tree.root->name), name.substr(12));
    EXPECT_EQ(tree.root->total, -1);
    EXPECT_EQ(tree.root->flags, 1u);
    RyScopeEnd(&tree, nullptr);
}

TEST(RyScopeTree, NestingBuildsChildrenAndSiblings)
{
    RyScopeTreeRecord tree = FreshTree();
    RyScopeBegin(&tree, "A", nullptr);
    RyScopeBegin(&tree, "B", nullptr);
    RyScopeEnd(&tree, nullptr);
    RyScopeBegin(&tree, "C", nullptr);
    RyScopeEnd(&tree, nullptr);
    // A stays the root while B and C are added below it.
    RyScopeNode* a = tree.root;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->total, -1); // still open
    RyScopeEnd(&tree, nullptr);
    RyScopeNode* b = a->firstChild;
    ASSERT_NE(b, nullptr);
    // C began after B had closed, so it was linked beside B and not under it.
    RyScopeNode* c = b->nextSibling;
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(b->name, "B");
    EXPECT_STREQ(c->name, "C");
    EXPECT_EQ(b->parent, a);
    EXPECT_EQ(c->parent, a);
    EXPECT_NE(a->total, -1);
    // The current node stays on the scope closed last, so another begin would become a sibling of
    // A.
    EXPECT_EQ(tree.current, a);
    EXPECT_EQ(tree.depth, 0);
    EXPECT_NE(b->colour, c->colour);
}

TEST(RyScopeTree, RecordsCounterAndHeapDeltas)
{
    RyMemInit();
    RyScopeTreeRecord tree = FreshTree();
    static uint32_t cursor = 5000;
    static uint32_t* counted = &cursor;
    RyScopeTreeSetCounters(&tree, &counted, nullptr, nullptr, nullptr);
    // Make sure the two blocks come from one free block without emptying a bin.
    void* warm = RyMemAlloc(0, 16, 4, "t");
    RyScopeBegin(&tree, "Level", nullptr);
    cursor += 1000;
    void* x = RyMemAlloc(0, 100, 4, "t");
    void* y = RyMemAlloc(0, 100, 4, "t");
    RyScopeEnd(&tree, nullptr);
    RyScopeNode* node = tree.root;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->counterBegin, 5000u);
    EXPECT_EQ(node->counterEnd, 6000u);
    EXPECT_EQ(node->counterDelta, 1000u);
    // Each block costs 100 + 8 bytes, and two make 216. With the counter's 1000 the total is 1216.
    EXPECT_EQ(node->heapDelta, 216); // two 100-byte payloads, each with header and footer
    EXPECT_EQ(node->secondHeapFigure, 0);
    EXPECT_EQ(node->total, 1216);
    RyMemFree(0, x);
    RyMemFree(0, y);
    RyMemFree(0, warm);
}

TEST(RyScopeTree, EndWithNothingOpenIsHarmless)
{
    RyScopeTreeRecord tree = FreshTree();
    // The tree has no current node yet, so the end finds nothing to close.
    RyScopeEnd(&tree, nullptr);
    EXPECT_EQ(tree.root, nullptr);
    uint32_t value = 7;
    RyScopeBegin(&tree, "A", &value);
    value = 9;
    RyScopeEnd(&tree, &value);
    // A is already closed, so this extra end must leave its difference of 9 - 7 = 2 alone.
    RyScopeEnd(&tree, &value);
    EXPECT_EQ(tree.root->counterDelta, 2u);
}

} // namespace
