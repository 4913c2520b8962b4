/*
 * Checks the in-place word sort and the rectangle-area predicate: the resulting order, the
 * inclusive bounds and that no word is lost. The words are addresses of records, so sorting moves
 * only the words and the records have to stay in place meanwhile. Both predicates accept the
 * smaller element as going after the pivot, which is why the expected order is descending.
 */
#include "ry2api/rycore/rysortwords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Keyed {
    int32_t key;
};

// The arguments point to words, hence the extra dereference before the cast. The bool result
// becomes 1 or 0, which fits the low-byte rule.
int32_t KeyBelow(const uintptr_t* element, const uintptr_t* pivot)
{
    return reinterpret_cast<const Keyed*>(*element)->key < reinterpret_cast<const Keyed*>(*pivot)->key;
}

std::vector<int32_t> Keys(const std::vector<uintptr_t>& words)
{
    std::vector<int32_t> keys;
    for (uintptr_t w : words)
        keys.push_back(reinterpret_cast<const Keyed*>(w)->key);
    return keys;
}

TEST(SortWords, RectanglesComeLargestAreaFirst)
{
    int32_t rects[3][4] = {{0, 0, 2, 2}, {5, 5, 3, 3}, {1, 1, 1, 1}};
    std::vector<uintptr_t> words;
    for (auto& r : rects)
        words.push_back(reinterpret_cast<uintptr_t>(r));
    // The upper bound is the last index, 2 for three words. The areas start as 4, 9, 1; the middle
    // word, 9, is swapped to the front as pivot, and 4 and 1 stay behind it.
    RySortWords(words.data(), 0, 2, RyRectAreaLess);
    std::vector<int32_t> areas;
    for (uintptr_t w : words)
        areas.push_back(reinterpret_cast<const int32_t*>(w)[2] * reinterpret_cast<const int32_t*>(w)[3]);
    EXPECT_EQ(areas, (std::vector<int32_t>{9, 4, 1}));

    // Equal areas are not below each other; the product wraps as a signed word.
    const uintptr_t a = reinterpret_cast<uintptr_t>(rects[0]);
    EXPECT_EQ(RyRectAreaLess(&a, &a), 0);
    int32_t huge[4] = {0, 0, 0x10000, 0x8000}; // 2^31 wraps negative
    const uintptr_t h = reinterpret_cast<uintptr_t>(huge);
    EXPECT_EQ(RyRectAreaLess(&h, &a), 1);
}

TEST(SortWords, KeysBelowThePivotGoAfterIt)
{
    Keyed records[] = {{6}, {1}, {16}};
    std::vector<uintptr_t> words;
    for (Keyed& r : records)
        words.push_back(reinterpret_cast<uintptr_t>(&r));
    const std::vector<uintptr_t> before = words;
    // One word or a reversed range ends before the predicate is called.
    RySortWords(words.data(), 1, 1, KeyBelow); // lo >= hi
    RySortWords(words.data(), 2, 0, KeyBelow);
    EXPECT_EQ(words, before);
    RySortWords(words.data(), 0, 2, KeyBelow);
    EXPECT_EQ(Keys(words), (std::vector<int32_t>{16, 6, 1}));
}

TEST(SortWords, LargeRangesWithRepeatsSortOnlyTheirRange)
{
    // The fixed seed gives the same keys on each run.
    std::mt19937 random(7);
    std::vector<Keyed> records(2000);
    // With only 50 possible keys, the 1800 sorted words must contain many repeats.
    for (Keyed& r : records)
        r.key = int32_t(random() % 50);
    std::vector<uintptr_t> words;
    for (Keyed& r : records)
        words.push_back(reinterpret_cast<uintptr_t>(&r));
    const std::vector<uintptr_t> before = words;
    // Index 1899 is included, so the matching end iterator below is begin() + 1900.
    RySortWords(words.data(), 100, 1899, KeyBelow);
    const std::vector<int32_t> keys = Keys(words);
    EXPECT_TRUE(std::is_sorted(keys.begin() + 100, keys.begin() + 1900, std::greater<int32_t>()));
    EXPECT_TRUE(std::equal(words.begin(), words.begin() + 100, before.begin()));
    EXPECT_TRUE(std::equal(words.begin() + 1900, words.end(), before.begin() + 1900));
    // Equal keys may change places, so the addresses are compared as sorted sets and not in
    // sequence.
    std::vector<uintptr_t> sortedBefore(before.begin() + 100, before.begin() + 1900);
    std::vector<uintptr_t> sortedAfter(words.begin() + 100, words.begin() + 1900);
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_EQ(sortedBefore, sortedAfter); // a permutation of the range
}

} // namespace
