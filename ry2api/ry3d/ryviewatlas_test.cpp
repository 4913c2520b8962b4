/*
 * Checks the rectangle packer on its own first, then the view pool and the atlas packing built on
 * it. The packer tests read positions and flags from their own item arrays. The atlas tests share
 * a fixture that empties the global pool and installs a 256 x 256 atlas, of which just the size
 * matters here. They allocate views, set the request or persistent flags by hand, run the pack and
 * read the records.
 */
#include "ry2api/ry3d/ryviewatlas.h"

#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/rytexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

bool Overlap(const RyPackItem& a, const RyPackItem& b)
{
    // Strict comparisons: rectangles that merely share an edge do not overlap, as neighbours in a
    // full bin do.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(RectPacker, PlacesItemsInsideTheBinWithoutOverlap)
{
    static RyRectPacker packer;
    std::vector<RyPackItem> items = {
        {0, 0, 64, 64, 0, 0}, {0, 0, 128, 32, 0, 0}, {0, 0, 32, 128, 0, 0},
        {0, 0, 16, 16, 0, 0}, {0, 0, 100, 20, 0, 0}, {0, 0, 8, 200, 0, 0},
    };
    // The items cover 16144 of 65536 texels. Three of them have the same area of 4096 but
    // different shapes, so ties in the sort occur as well.
    EXPECT_EQ(RyRectPackerRun(&packer, int32_t(items.size()), items.data(), 256, 256, 0), 1);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_TRUE(items[i].placed) << i;
        EXPECT_GE(items[i].x, 0);
        EXPECT_GE(items[i].y, 0);
        EXPECT_LE(items[i].x + items[i].width, 256);
        EXPECT_LE(items[i].y + items[i].height, 256);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(items[i], items[j])) << i << " " << j;
    }
}

TEST(RectPacker, CountsBinsAndRotatesOnlyWhenAllowed)
{
    static RyRectPacker packer;
    // Either item fills a whole bin and leaves pieces without area, so the second needs a new bin.
    RyPackItem two[2] = {{0, 0, 256, 256, 0, 0}, {0, 0, 256, 256, 0, 0}};
    EXPECT_EQ(RyRectPackerRun(&packer, 2, two, 256, 256, 0), 2);

    RyPackItem tall[1] = {{0, 0, 20, 100, 0, 0}};
    // Too tall for a 100 x 20 bin unless it is turned.
    EXPECT_EQ(RyRectPackerRun(&packer, 1, tall, 100, 20, 1), 1);
    EXPECT_EQ(tall[0].rotated, 1);
    // The sides are stored as turned: 20 x 100 became 100 x 20, which matches the bin exactly.
    EXPECT_EQ(tall[0].width, 100);

    // An item no bin can take is left unplaced and the run still ends.
    RyPackItem huge[2] = {{0, 0, 10, 10, 0, 0}, {0, 0, 300, 300, 0, 0}};
    // The large item comes first in the sort but is passed over, and the small one fills the first
    // bin. The second bin takes nothing, which ends the run with one bin filled and one added for
    // the leftover.
    EXPECT_EQ(RyRectPackerRun(&packer, 2, huge, 256, 256, 0), 2);
    EXPECT_EQ(huge[0].placed, 1);
    EXPECT_EQ(huge[1].placed, 0);
}

TEST(RectPacker, SplitKeepsTheLargerPieceFirst)
{
    const RyPackNode node{0, 0, 100, 50, 0, -1, -1};
    const RyPackItem item{0, 0, 20, 10, 0, 0};
    RyPackNode a{}, b{};
    RyRectSplit(&node, &item, &a, &b);
    // Cut A: right 80 x 50 (4000) and below 20 x 40; cut B: below 100 x 40 (4000) and right 80 x 10.
    // Equal largest pieces: cut A wins.
    EXPECT_EQ(a.x, 20);
    EXPECT_EQ(a.width, 80);
    EXPECT_EQ(a.height, 50);
    EXPECT_EQ(b.y, 10);
    EXPECT_EQ(b.width, 20);

    const RyPackNode wide{0, 0, 40, 100, 0, -1, -1};
    // Cut A offers 20 x 100 = 2000 and 20 x 90 = 1800, cut B 40 x 90 = 3600, so here cut B wins
    // and the piece below comes first.
    RyRectSplit(&wide, &item, &a, &b);
    EXPECT_EQ(a.y, 10);
    EXPECT_EQ(a.width, 40);
    EXPECT_EQ(a.height, 90);
    EXPECT_EQ(b.x, 20);
    EXPECT_EQ(b.height, 10);
}

class ViewAtlas : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pool is global, so records left by another test would take slots and join the pack.
        std::memset(&ryPooledViews, 0, sizeof(ryPooledViews));
        std::memset(&atlas, 0, sizeof(atlas));
        atlas.width = 256;
        atlas.height = 256;
        ryViewAtlasTexture = &atlas;
    }
    void TearDown() override
    {
        // The atlas is a member of the fixture, so the global pointer must not outlive it.
        ryViewAtlasTexture = nullptr;
        std::memset(&ryPooledViews, 0, sizeof(ryPooledViews));
    }
    RyTexture atlas;
};

TEST_F(ViewAtlas, PoolHandsOutTheLowestSlotsAndRefusesTheSeventeenth)
{
    RyPooledView* views[RY_POOLED_VIEWS];
    for (int i = 0; i < RY_POOLED_VIEWS; ++i) {
        views[i] = RyPooledNodeAlloc(uintptr_t(i), 100 + i, 33);
        ASSERT_EQ(views[i], &ryPooledViews.records[i]);
    }
    // View 3 asked for 103 x 33; both sides are rounded down to a multiple of 8.
    EXPECT_EQ(views[3]->width, 96);
    EXPECT_EQ(views[3]->height, 32);
    EXPECT_EQ(views[3]->second[2], 1.0f);
    EXPECT_EQ(ryPooledViews.inUse[0], 0xFF);
    EXPECT_EQ(ryPooledViews.inUse[1], 0xFF);
    EXPECT_EQ(RyPooledNodeAlloc(99, 8, 8), nullptr);

    RyPooledNodeFree(views[9]);
    RyPooledNodeFree(views[9]); // a second free changes nothing
    EXPECT_EQ(ryPooledViews.count, 15);
    // Slot 9 is bit 1 of the second byte: 0xFF without 0x02 is 0xFD.
    EXPECT_EQ(ryPooledViews.inUse[1], 0xFD);
    EXPECT_EQ(views[8]->next, views[10]);
    RyPooledView* again = RyPooledNodeAlloc(7, 16, 16);
    // The freed slot is the lowest free one and is reused, but the view joins the list at its tail
    // instead of its old place between 8 and 10.
    EXPECT_EQ(again, views[9]);
    EXPECT_EQ(ryPooledViews.last, again);
}

TEST_F(ViewAtlas, TwoFullSizeViewsShrinkUntilOneBinHoldsBoth)
{
    RyPooledView* a = RyPooledNodeAlloc(1, 256, 256);
    RyPooledView* b = RyPooledNodeAlloc(2, 256, 256);
    a->requested = b->requested = 1;
    RyViewAtlasPack();
    // 256 -> 192 -> 144 -> 104 (0.75 cubed, to multiples of 8): two 104s fit side by side.
    EXPECT_EQ(a->width, 104);
    EXPECT_EQ(b->width, 104);
    EXPECT_TRUE(a->placed);
    EXPECT_TRUE(b->placed);
    RyPackItem ia{a->x, a->y, a->width, a->height, 0, 1};
    RyPackItem ib{b->x, b->y, b->width, b->height, 0, 1};
    EXPECT_FALSE(Overlap(ia, ib));
    EXPECT_FLOAT_EQ(a->texRect[2], 103.0f / 256.0f);
    EXPECT_FLOAT_EQ(b->texRect[0], (float(b->x) + 0.5f) / 256.0f);
}

TEST_F(ViewAtlas, PersistentViewKeepsItsSizeAndOversizedViewsAreScaledDown)
{
    RyPooledView* persistent = RyPooledNodeAlloc(1, 200, 200);
    RyPooledView* other = RyPooledNodeAlloc(2, 200, 200);
    RyPooledView* idle = RyPooledNodeAlloc(3, 64, 64);
    // Not requested, yet still packed, because either flag is enough.
    persistent->persistent = 1;
    other->requested = 1;
    // A stale flag, set so that the pack has something to clear on a view nobody asked for.
    idle->placed = 1;
    RyViewAtlasPack();
    EXPECT_EQ(persistent->width, 200);
    EXPECT_TRUE(persistent->placed);
    // The persistent view leaves a strip 56 wide, so the other shrinks through 200, 144, 112 and
    // 80 to 56 before it fits.
    EXPECT_LT(other->width, 200);
    EXPECT_TRUE(other->placed);
    EXPECT_FALSE(idle->placed);

    // Emptied so that the persistent view does not compete for the atlas.
    std::memset(&ryPooledViews, 0, sizeof(ryPooledViews));
    RyPooledView* big = RyPooledNodeAlloc(4, 300, 300);
    big->requested = 1;
    RyViewAtlasPack();
    // The pool stores 300 as 296; scaling by 263 / 296 and rounding down to 8 gives exactly the
    // atlas side.
    EXPECT_EQ(big->width, 256);
    EXPECT_EQ(big->height, 256);
    EXPECT_TRUE(big->placed);

    RyRenderViewRequestsClear();
    EXPECT_EQ(big->requested, 0);
}

TEST_F(ViewAtlas, WithoutAnAtlasNothingIsPlaced)
{
    RyPooledView* v = RyPooledNodeAlloc(1, 64, 64);
    v->requested = 1;
    ryViewAtlasTexture = nullptr;
    RyViewAtlasPack();
    // The pack returns before it touches a record, so the flag keeps the 0 from the allocation.
    EXPECT_FALSE(v->placed);
}

} // namespace
