/*
 * Tests preparing and querying occluder sets with a projection simple enough to check by hand:
 * dividing x and y by z gives the screen point, and w is z. The fixture builds a set over its own
 * vectors and prepares it at once, so a test that then moves a corner must prepare again. The
 * remaining cases cover the margins, the sort order, the world matrix and sets that cannot hide
 * anything.
 */
#include "ry2api/ry3d/ryoccluder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Clip = (x, y, z, z): the screen point is (x/z, y/z), w is the depth.
constexpr float kPerspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
// Serves as the second matrix, which is stored in the set but does not influence the results
// checked here.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A square quad of half-size h at depth z, its corners in the given turn.
RyOccluder Quad(float h, float z, bool reversed = false)
{
    RyOccluder o{};
    const float outline[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) {
        // Reversing the corner order makes the outline turn the other way, which exercises both
        // edge tables of the covering test.
        const float* c = outline[reversed ? 3 - i : i];
        o.corners[i][0] = c[0], o.corners[i][1] = c[1], o.corners[i][2] = z;
    }
    return o;
}

// The set holds raw pointers into both vectors, so they must not be resized while it is in use.
struct Fixture {
    std::vector<RyOccluder> occluders;
    std::vector<int32_t> order;
    RyOccluderSet set{};

    // Members are initialised in the order they are declared, so occluders already holds the list
    // when order takes its size.
    explicit Fixture(std::vector<RyOccluder> list) : occluders(std::move(list)), order(occluders.size())
    {
        set.occluders = occluders.data();
        set.order = order.data();
        set.capacity = set.count = int32_t(occluders.size());
        RyOccluderPrepare(&set, kIdentity, kPerspective);
    }
    uint32_t Test(float x0, float x1, float z0, float z1, const float* world = nullptr) const
    {
        // The x range is used for y too, so every box has a square cross-section.
        const float min[3] = {x0, x0, z0}, max[3] = {x1, x1, z1};
        return RyOccluderTestBox(&set, min, max, world);
    }
};

TEST(Occluders, PrepareProjectsAndSortsUsableOnesFrontToBack)
{
    // Behind the camera, far, near, off screen.
    Fixture f({Quad(2, -5), Quad(2, 8), Quad(2, 5), Quad(0.5f, 1.0f)});
    f.occluders[3].corners[0][0] = f.occluders[3].corners[3][0] = 3.0f; // x from 3 to 0.5: off to the right
    f.occluders[3].corners[1][0] = f.occluders[3].corners[2][0] = 4.0f;
    // At w 1 the moved quad spans x from 3 to 4, beyond the right limit of 1, so this second run
    // marks it unusable.
    RyOccluderPrepare(&f.set, kIdentity, kPerspective);
    EXPECT_EQ(f.set.prepared, 1);
    EXPECT_EQ(f.set.usable, 2);
    EXPECT_EQ(f.order, (std::vector<int32_t>{2, 1, -1, -1}));
    EXPECT_FLOAT_EQ(f.occluders[2].bounds[1], 0.4f);
    EXPECT_FLOAT_EQ(f.occluders[2].bounds[5], 5.0f);
    EXPECT_FLOAT_EQ(f.occluders[2].projected[2][3], 5.0f);
    EXPECT_EQ(ryOccluderCurrent, &f.set);
}

TEST(Occluders, BoxBehindAnOccluderIsHiddenOnlyWhenWhollyCoveredAndFarEnough)
{
    // The quad reaches 2 / 5 = 0.4 on screen. A half-size of 0.5 at depth 10 reaches 0.05 and is
    // covered; a half-size of 4 reaches exactly 0.4 and misses the edge margin. At depth 6 the
    // largest w of 5 exceeds 6 - 2, so depth alone decides.
    struct Case {
        const char* what;
        float x0, x1, z0, z1;
        uint32_t hidden;
    } const cases[] = {
        {"small box well behind", -0.5f, 0.5f, 10, 11, 1},
        {"box too close behind the occluder", -0.5f, 0.5f, 6, 7, 0},
        {"box exactly as large on screen", -4, 4, 10, 11, 0},
        {"box reaching past an edge", 3, 5, 10, 11, 0},
        {"box with corners behind the camera", -0.5f, 0.5f, -1, 11, 0},
        {"box off the occluder's rectangle", 20, 21, 10, 11, 0},
    };
    for (bool reversed : {false, true}) {
        const Fixture f({Quad(2, 5, reversed)});
        for (const Case& c : cases)
            EXPECT_EQ(f.Test(c.x0, c.x1, c.z0, c.z1), c.hidden) << c.what << (reversed ? " (reversed)" : "");
    }
}

TEST(Occluders, TestStopsAtTheFirstOccluderNotInFront)
{
    // Max w 10 against a box at wmin 11.5: 10 > 11.5 - 2, so the nearer test
    // ends it before the far, covering occluder is looked at.
    const Fixture f({Quad(5, 10), Quad(20, 1)});
    EXPECT_EQ(f.Test(-0.5f, 0.5f, 11.5f, 12), 1u) << "the near occluder at w 1 covers it";
    const Fixture far({Quad(5, 10)});
    // On screen this quad reaches 0.5 and the box only about 0.043, so it is the depth margin that
    // leaves the box visible.
    EXPECT_EQ(far.Test(-0.5f, 0.5f, 11.5f, 12), 0u);
}

TEST(Occluders, WorldMatrixMovesTheBox)
{
    const Fixture f({Quad(2, 5)});
    // The last row moves z by 10, so the box from 0 to 1 lands at depth 10 to 11.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    EXPECT_EQ(f.Test(-0.5f, 0.5f, 0, 1, world), 1u);
    EXPECT_EQ(f.Test(-0.5f, 0.5f, 0, 1), 0u) << "without it the box is in front";
}

TEST(Occluders, UnpreparedOrUnusableSetsHideNothing)
{
    Fixture f({Quad(2, -5)});
    EXPECT_EQ(f.set.usable, 0);
    EXPECT_EQ(f.Test(-0.5f, 0.5f, 10, 11), 0u);
    Fixture g({Quad(2, 5)});
    // The set was prepared and has a usable quad, so the cleared flag is the only reason for the
    // 0.
    g.set.prepared = 0;
    EXPECT_EQ(g.Test(-0.5f, 0.5f, 10, 11), 0u);
    // The set is checked before the box is read, so the null corners are not touched.
    EXPECT_EQ(RyOccluderTestBox(nullptr, nullptr, nullptr, nullptr), 0u);
}

} // namespace
