#include "ry2api/rymesh/ryguillotine.h"

#include <gtest/gtest.h>

namespace {

struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};
Rect Of(const RyPackNode& n) { return {n.x, n.y, n.width, n.height}; }

TEST(GuillotineSplit, LargestPieceComesFirst)
{
    struct Case {
        const char* name;
        Rect rect;
        int32_t iw, ih;
        Rect first, second;
    } cases[] = {
        {"exact fill", {10, 20, 8, 6}, 8, 6, {10, 26, 8, 0}, {18, 20, 0, 6}},
        {"full width", {0, 0, 8, 6}, 8, 2, {0, 2, 8, 4}, {8, 0, 0, 2}},
        {"tall right", {0, 0, 10, 4}, 2, 1, {2, 0, 8, 4}, {0, 1, 2, 3}},
        {"below full", {0, 0, 4, 10}, 3, 1, {0, 1, 4, 9}, {3, 0, 1, 1}},
        // R1 = B2 = 16, both the largest: rule 1 does not take it; R2 <= B2 gives below first.
        {"tie of R1 and B2", {0, 0, 8, 4}, 4, 2, {0, 2, 8, 2}, {4, 0, 4, 2}},
        {"right full", {0, 0, 10, 3}, 1, 2, {1, 0, 9, 3}, {0, 2, 1, 1}},
        // As tall as the rectangle: R1 = R2, so rule 1 fails and the item-height piece comes first.
        {"right item", {0, 0, 10, 3}, 1, 3, {1, 0, 9, 3}, {0, 3, 10, 0}},
    };
    for (const Case& c : cases) {
        const RyPackNode rect{c.rect.x, c.rect.y, c.rect.w, c.rect.h, 1, 5, 6};
        const RyPackItem item{0, 0, c.iw, c.ih, 0, 0};
        RyPackNode a{}, b{};
        RyGuillotineSplit(&rect, &item, &a, &b);
        EXPECT_EQ(Of(a), c.first) << c.name;
        EXPECT_EQ(Of(b), c.second) << c.name;
        EXPECT_EQ(a.rotated, 1) << c.name;
        EXPECT_EQ(b.rotated, 1) << c.name;
    }
}

} // namespace
