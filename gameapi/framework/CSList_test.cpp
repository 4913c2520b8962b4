/*
 * Checks the intrusive list, its iterator and the pointer list by comparing order, ends and counts
 * after changes. Items are locals or vector elements linked by address, so they must stay in place
 * while listed. The iterator's directions and wrap modes run from one table of cases, and resuming
 * after an unlink has a test of its own.
 */
#include "gameapi/framework/CSList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The virtual destructor makes Item polymorphic while its link base is not, so the link need not
// sit at the object's own address.
struct Item : CSListLink<Item> {
    explicit Item(int v) : value(v) {}
    virtual ~Item() = default;
    int value;
};

std::vector<int> Values(const CSListHeader<Item>& list)
{
    std::vector<int> values;
    for (Item* item = list.First(); item; item = CSListHeader<Item>::Next(item))
        values.push_back(item->value);
    return values;
}

TEST(CSListHeader, InsertAfterPlacesLinksAndKeepsBothEnds)
{
    Item a(1), b(2), c(3), d(4);
    CSListHeader<Item> list;
    CSListHeaderBase::InsertAfter(&list, &a, nullptr);
    EXPECT_EQ(list.First(), &a);
    EXPECT_EQ(list.Last(), &a);
    EXPECT_EQ(CSListHeaderBase::GetCount(&list), 1u);

    CSListHeaderBase::InsertAfter(&list, &b, &a); // after the last: becomes last
    EXPECT_EQ(list.Last(), &b);
    CSListHeaderBase::InsertAfter(&list, &c, &a); // in the middle
    CSListHeaderBase::InsertAfter(&list, &d, nullptr);
    // 3 went in directly after 1 and so ahead of 2; 4 had no anchor and went to the tail.
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(list.count, 4u);
    EXPECT_EQ(d.prev, static_cast<CSListLinkBase*>(&b));
    EXPECT_EQ(c.prev, static_cast<CSListLinkBase*>(&a));
}

TEST(CSListHeader, RemoveRelinksNeighboursAndClearsTheLink)
{
    Item a(1), b(2), c(3);
    CSListHeader<Item> list;
    for (Item* item : {&a, &b, &c})
        list.Append(item);

    // A middle link, the head and the sole remaining link are removed in turn, so Remove meets
    // both neighbours, no prev, and neither.
    list.Unlink(&b);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(b.prev, nullptr);
    list.Unlink(&a);
    EXPECT_EQ(list.First(), &c);
    list.Unlink(&c);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0u);
}

// The link sits after the vtable: the object is found from the link.
TEST(CSListLink, ObjectOfFindsTheObjectBehindItsLink)
{
    Item a(7);
    CSListLinkBase* link = CSListLink<Item>::LinkOf(&a);
    EXPECT_NE(static_cast<void*>(link), static_cast<void*>(&a));
    EXPECT_EQ(CSListLink<Item>::ObjectOf(link), &a);
    EXPECT_EQ(CSListLink<Item>::ObjectOf(nullptr), nullptr);
}

// One walk and what it should yield. visited can hold up to steps + 1 values, since the link
// chosen by Begin is recorded before the first Next.
struct WalkCase {
    const char* name;
    int direction;
    int wrapMode;
    int count;       // links in the list
    int steps;       // calls of Next after Begin
    std::vector<int> visited; // the current values after Begin and each true Next
    // Result of the last Next made: 0 where the walk ended, 1 where the steps ran out first.
    int lastResult;
};

class CSListIteratorWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(CSListIteratorWalk, VisitsInOrderAndStopsOrWraps)
{
    const WalkCase& c = GetParam();
    std::vector<Item> items;
    items.reserve(c.count);
    CSListHeader<Item> list;
    for (int i = 0; i < c.count; ++i) {
        items.emplace_back(i + 1);
    }
    // Linked in a second loop, once the vector has stopped growing: the list holds addresses of
    // its elements, which a reallocation would leave stale.
    for (Item& item : items)
        list.Append(&item);

    CSListIterator it;
    it.header = &list;
    it.direction = c.direction;
    it.wrapMode = c.wrapMode;
    CSListIterator::Begin(&it);
    std::vector<int> visited;
    if (it.current)
        visited.push_back(CSListLink<Item>::ObjectOf(it.current)->value);
    int result = 1;
    for (int i = 0; i < c.steps; ++i) {
        result = CSListIterator::Next(&it);
        // After a 0 current is null, so there is no value to read.
        if (!result)
            break;
        visited.push_back(CSListLink<Item>::ObjectOf(it.current)->value);
    }
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(result, c.lastResult);
}

// Over 3 links a plain walk has 2 true steps and gets 0 on the third; wrapping once adds a visit,
// so the 0 comes on step 4. ForwardForever makes 7 steps and records 8 values without a 0. Wrap
// mode 5 takes the same path as 2, but an empty list ends even that walk at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSListIteratorWalk,
    ::testing::Values(WalkCase{"ForwardStop", 0, 0, 3, 3, {1, 2, 3}, 0},
                      WalkCase{"ForwardWrapOnce", 0, 1, 3, 4, {1, 2, 3, 1}, 0},
                      WalkCase{"ForwardForever", 0, 2, 3, 7, {1, 2, 3, 1, 2, 3, 1, 2}, 1},
                      WalkCase{"BackwardStop", 1, 0, 3, 3, {3, 2, 1}, 0},
                      WalkCase{"BackwardWrapOnce", 1, 1, 3, 4, {3, 2, 1, 3}, 0},
                      WalkCase{"Empty", 0, 0, 0, 1, {}, 0},
                      WalkCase{"EmptyWrapForever", 0, 5, 0, 1, {}, 0}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(CSListIterator, ResumePendingContinuesFromTheSavedNeighbour)
{
    Item a(1), b(2), c(3);
    CSListHeader<Item> list;
    for (Item* item : {&a, &b, &c})
        list.Append(item);
    CSListIterator it;
    it.header = &list;
    CSListIterator::Begin(&it);
    ASSERT_EQ(CSListIterator::Next(&it), 1); // on b
    // Unlink the current link and resume with its successor.
    it.savedNext = b.next;
    it.savedPrev = b.prev;
    it.flags |= CSListIterator::kResumePending;
    // Unlinking sets b.next and b.prev to null, so both had to be saved first. The iterator still
    // points at b until Next replaces it.
    list.Unlink(&b);
    ASSERT_EQ(CSListIterator::Next(&it), 1);
    EXPECT_EQ(CSListLink<Item>::ObjectOf(it.current), &c);
    EXPECT_EQ(it.flags & CSListIterator::kResumePending, 0u);
    // c is the last link and the wrap mode is 0, so normal stepping ends the walk.
    EXPECT_EQ(CSListIterator::Next(&it), 0);
}

TEST(CMList, PushBackAppendsNodesAndRemoveItemFreesTheFirstMatch)
{
    int x = 0, y = 0;
    CMListBase list;
    ASSERT_TRUE(CMListBase::PushBack(&list, &x));
    ASSERT_TRUE(CMListBase::PushBack(&list, &y));
    ASSERT_TRUE(CMListBase::PushBack(&list, &x));
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(list.first->item, &x);
    EXPECT_EQ(list.last->item, &x);
    EXPECT_EQ(list.first->next->prev, list.first);

    // Two nodes hold x; the one at the head goes, leaving y and then x.
    EXPECT_TRUE(CMListBase::RemoveItem(&list, &x));
    EXPECT_EQ(list.count, 2u);
    EXPECT_EQ(list.first->item, &y);
    EXPECT_EQ(list.last->item, &x); // the second registration stays
    // No node holds null, so the search reaches the end and changes nothing.
    EXPECT_FALSE(CMListBase::RemoveItem(&list, nullptr));
    // Frees the two remaining nodes; x and y are locals and are not touched.
    CMListBase::Clear(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.first, nullptr);
}

} // namespace
