/*
 * Exercises the lists and reference slots with small local objects. The list tests compare the
 * order, the ends, the count and the links in both directions after changes. The reference tests
 * count destructor runs to see exactly when an object is deleted.
 */
#include "ry2api/rycore/rylist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The node must stay the first member, because Values casts a node pointer straight back to its
// Item.
struct Item {
    RyListNode node;
    int value;
};

std::vector<int> Values(const RyList& list)
{
    std::vector<int> values;
    // A null node asks for the first one, so the same call both starts and continues the walk.
    for (RyListNode* n = RyListNext(&list, nullptr); n; n = RyListNext(&list, n))
        values.push_back(reinterpret_cast<Item*>(n)->value);
    return values;
}

// Walking backwards from last must give the same order reversed.
bool LinksAgree(const RyList& list)
{
    std::vector<RyListNode*> forward;
    for (RyListNode* n = list.first; n; n = n->next)
        forward.push_back(n);
    std::vector<RyListNode*> backward;
    // Inserting at the front turns the backward walk into forward order, so the two vectors can be
    // compared directly.
    for (RyListNode* n = list.last; n; n = n->prev)
        backward.insert(backward.begin(), n);
    return forward == backward && static_cast<int32_t>(forward.size()) == list.count;
}

// With a null neighbour one form appends and the other prepends. On an empty list both must leave
// the node as first and last.
TEST(RyList, InsertIntoAnEmptyListWithOrWithoutANeighbour)
{
    for (int form = 0; form < 2; ++form) {
        RyList list;
        RyListInit(&list);
        Item a{{}, 1};
        if (form == 0)
            RyListInsertAfter(&list, &a.node, nullptr);
        else
            RyListInsertBefore(&list, &a.node, nullptr);
        EXPECT_EQ(list.first, &a.node);
        EXPECT_EQ(list.last, &a.node);
        EXPECT_EQ(list.count, 1);
        EXPECT_TRUE(LinksAgree(list));
    }
}

TEST(RyList, InsertAfterAndBeforeKeepTheLinksRight)
{
    RyList list;
    RyListInit(&list);
    Item items[5] = {{{}, 0}, {{}, 1}, {{}, 2}, {{}, 3}, {{}, 4}};
    RyListInsertAfter(&list, &items[2].node, nullptr);        // 2
    RyListInsertBefore(&list, &items[0].node, nullptr);       // 0 2
    RyListInsertAfter(&list, &items[1].node, &items[0].node); // 0 1 2
    RyListInsertAfter(&list, &items[4].node, &items[2].node); // 0 1 2 4 (tail)
    RyListInsertBefore(&list, &items[3].node, &items[4].node); // 0 1 2 3 4
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(list.last, &items[4].node);
    EXPECT_TRUE(LinksAgree(list));
    Item head{{}, -1};
    // The old first node has no predecessor, so this insertion has to move `list.first` itself.
    RyListInsertBefore(&list, &head.node, &items[0].node);
    EXPECT_EQ(list.first, &head.node);
    EXPECT_TRUE(LinksAgree(list));
}

TEST(RyList, RemoveClearsTheNodeAndFixesTheEnds)
{
    RyList list;
    RyListInit(&list);
    Item items[3] = {{{}, 0}, {{}, 1}, {{}, 2}};
    for (Item& i : items)
        RyListInsertAfter(&list, &i.node, nullptr);
    // The removals take a middle node, then the last, then the only one left, so each way of
    // repairing the ends is used.
    RyListRemove(&list, &items[1].node);
    EXPECT_EQ(items[1].node.next, nullptr);
    EXPECT_EQ(items[1].node.prev, nullptr);
    RyListRemove(&list, &items[2].node);
    EXPECT_EQ(list.last, &items[0].node);
    RyListRemove(&list, &items[0].node);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
}

TEST(RyList, QueriesByPosition)
{
    RyList list;
    RyListInit(&list);
    EXPECT_EQ(RyListGetNth(&list, 0), nullptr);
    EXPECT_EQ(RyListIndexOf(&list, nullptr), -1);
    Item items[3] = {{{}, 0}, {{}, 1}, {{}, 2}};
    for (Item& i : items)
        RyListInsertAfter(&list, &i.node, nullptr);
    EXPECT_EQ(RyListGetNth(&list, 0), &items[0].node);
    EXPECT_EQ(RyListGetNth(&list, 2), &items[2].node);
    EXPECT_EQ(RyListGetNth(&list, 3), nullptr); // n equal to the count
    EXPECT_EQ(RyListIndexOf(&list, &items[2].node), 2);
    // This node is linked, but in another list, so finding it must depend on walking this list and
    // not on the node's own links.
    Item stranger{{}, 9};
    RyList other;
    RyListInit(&other);
    RyListInsertAfter(&other, &stranger.node, nullptr);
    EXPECT_EQ(RyListIndexOf(&list, &stranger.node), -1);
    EXPECT_EQ(RyListContains(&list, &items[1].node), 1);
    EXPECT_EQ(RyListContains(&list, &stranger.node), 0);
    EXPECT_EQ(RyListFirst(&list), &items[0].node);
    EXPECT_EQ(RyListLast(&list), &items[2].node);
    EXPECT_EQ(RyListCount(&list), 3);
    RyListReset(&list);
    EXPECT_EQ(RyListCount(&list), 0);
    // The items still point at each other after the reset, but the list no longer reaches them.
    EXPECT_EQ(RyListContains(&list, &items[0].node), 0);
}

TEST(RyDList, RemoveLeavesTheNodesOwnLinks)
{
    RyDList list{nullptr, nullptr};
    // The nodes start uninitialised; appending and prepending write both links.
    RyListNode a, b, c;
    RyDListAppend(&list, &b);
    RyDListPrepend(&list, &a);
    RyDListAppend(&list, &c);
    EXPECT_EQ(list.first, &a);
    EXPECT_EQ(list.last, &c);
    RyDListRemove(&list, &b);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.prev, &a);
    EXPECT_EQ(b.next, &c); // unchanged
    EXPECT_EQ(b.prev, &a);
    RyDListRemove(&list, &a);
    RyDListRemove(&list, &c);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
}

// Counts destructor runs for all instances together, so each test that uses it sets the counter
// back to 0 first.
struct Counted : RyRefCounted {
    static int destroyed;
    ~Counted() override { ++destroyed; }
};
int Counted::destroyed = 0;

TEST(RyRefPtr, CopyAddsBeforeItReleases)
{
    Counted::destroyed = 0;
    RyRefCounted* slot = nullptr;
    // A new object starts at count 0, and the slot takes the first reference.
    RyRefPtrAssign(&slot, new Counted);
    EXPECT_EQ(slot->m_refCount, 1u);
    // The count goes 1, 2, 1. Releasing first would reach 0 and delete the object while the slot
    // still points at it.
    RyRefPtrCopy(&slot, &slot); // onto itself
    // Stops the test on failure, since the next line would read a deleted object.
    ASSERT_EQ(Counted::destroyed, 0);
    EXPECT_EQ(slot->m_refCount, 1u);

    RyRefCounted* second = nullptr;
    EXPECT_EQ(RyRefPtrCopy(&second, &slot), &second);
    EXPECT_EQ(slot->m_refCount, 2u);
    // The count goes 2, 3, 2, because the reference dropped is to the object just added.
    RyRefPtrCopy(&second, &slot); // the same object again
    EXPECT_EQ(slot->m_refCount, 2u);
    RyRefPtrRelease(&second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Counted::destroyed, 0);
    RyRefPtrClear(&slot);
    EXPECT_EQ(Counted::destroyed, 1);
    RyRefPtrRelease(&slot); // empty slot
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST(RyRefPtr, CountsNeverGoBelowZero)
{
    Counted::destroyed = 0;
    // The object lives on the stack with count 0, so deleting it would be invalid. Both the
    // release and the copy below must empty their slot without touching the object.
    Counted object;
    RyRefCounted* slot = &object; // held without a reference
    RyRefPtrRelease(&slot);
    EXPECT_EQ(object.m_refCount, 0u);
    EXPECT_EQ(Counted::destroyed, 0);
    RyRefCounted* target = &object;
    RyRefCounted* source = nullptr;
    RyRefPtrCopy(&target, &source); // the old object's count is already 0
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(Counted::destroyed, 0);
}

} // namespace
