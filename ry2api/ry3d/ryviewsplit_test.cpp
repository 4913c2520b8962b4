#include "ry2api/ry3d/ryviewsplit.h"

#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<float, float>>;

Pairs Region(const RyViewPointList& list)
{
    Pairs out;
    for (int32_t i = 0; i < list.count; ++i)
        out.emplace_back(list.points[i][0], list.points[i][1]);
    return out;
}

TEST(SplitLine, VerticalLineGivesThePlaneAndBothRegions)
{
    RYVIEW view{};
    RyViewSetSplitLine(&view, 0, 1, 0, -1);
    EXPECT_EQ(view.clipEnabled, 1);
    EXPECT_FLOAT_EQ(view.clipPlane[0], 1.0f);
    EXPECT_FLOAT_EQ(view.clipPlane[1], 0.0f);
    EXPECT_FLOAT_EQ(view.clipPlane[2], 0.0f);
    EXPECT_FLOAT_EQ(view.clipPlane[3], 0.0f);
    EXPECT_EQ(Region(view.points), (Pairs{{-1, 1}, {0, 1}, {0, -1}, {-1, -1}}));
    EXPECT_EQ(Region(view.secondPoints), (Pairs{{0, -1}, {0, 1}, {1, 1}, {1, -1}}));

    // The other view's call, endpoints swapped, gives the mirrored pair.
    RYVIEW other{};
    RyViewSetSplitLine(&other, 0, -1, 0, 1);
    EXPECT_EQ(Region(other.points), (Pairs{{0, -1}, {0, 1}, {1, 1}, {1, -1}}));
}

TEST(SplitLine, CornersOnTheLineBelongToBothRegions)
{
    RYVIEW view{};
    RyViewSetSplitLine(&view, -1, 1, 1, -1); // the diagonal through two corners
    EXPECT_EQ(view.points.count, 5);
    EXPECT_EQ(view.secondPoints.count, 5);

    // Along the top edge: all four corners on one side, six points.
    RyViewSetSplitLine(&view, -1, 1, 1, 1);
    const int32_t six = view.points.count == 6 ? view.points.count : view.secondPoints.count;
    EXPECT_EQ(six, 6);

    // Equal endpoints: the zero plane, every corner in both, then the endpoints.
    RyViewSetSplitLine(&view, 0.25f, 0.5f, 0.25f, 0.5f);
    for (float f : view.clipPlane)
        EXPECT_EQ(f, 0.0f);
    const Pairs expected = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}, {0.25f, 0.5f}, {0.25f, 0.5f}};
    EXPECT_EQ(Region(view.points), expected);
    EXPECT_EQ(Region(view.secondPoints), expected);
}

} // namespace
