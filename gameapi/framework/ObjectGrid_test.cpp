// Object grids: shape queries over cells and the flat array, applying an
// effect through the first grid set with objects, and releasing a grid.
#include "gameapi/framework/ObjectGrid.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Objects embedded in larger records, as the game keeps them.
struct Thing {
    // Must stay the first member: queries hand back GridObject pointers, which the tests cast to
    // Thing.
    GridObject object;
    int32_t id;
    int32_t hits;
};

// The argument reaches the effect untouched; here it points to the amount to add.
void Hit(GridObject* o, void* argument)
{
    reinterpret_cast<Thing*>(o)->hits += *static_cast<int32_t*>(argument);
}
const GridObjectClass kThingClass{Hit};

// A 4 x 4 grid of cells of 10 from the origin.
struct GridFixture {
    // things gets its full size at once and is not resized later, because the set and the cell
    // chains point into it. Ids are the positions in the input list.
    explicit GridFixture(const std::vector<std::array<float, 3>>& at) : things(at.size())
    {
        for (size_t i = 0; i < at.size(); ++i) {
            things[i].object = {{at[i][0], at[i][1], at[i][2]}, nullptr, &kThingClass};
            things[i].id = int32_t(i);
        }
        set.first = reinterpret_cast<uint8_t*>(things.data());
        // The size of the whole record, so that the array walk steps over id and hits as well.
        set.stride = sizeof(Thing);
        set.count = int32_t(things.size());
        const float origin[3] = {0, 0, 0};
        ObjectGrid_Build(&set, origin, 10.0f, 4, 4);
    }
    ~GridFixture() { ObjectGrid_Release(&set); }
    // Returns ids in the order found, so the comparisons check order too. capacity must not exceed
    // the 16 places of out.
    std::vector<int32_t> Query(const QueryShape& shape, int32_t capacity = 16)
    {
        GridObject* out[16];
        int32_t n = ObjectGrid_Query(&set, &shape, out, capacity);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < n; ++i)
            ids.push_back(reinterpret_cast<Thing*>(out[i])->id);
        return ids;
    }
    std::vector<Thing> things;
    ObjectGridSet set{};
};

// reach sets the bounds separately from the radius, so a test can make the searched cells smaller
// than the cylinder. The y bounds stay 0, as the query does not read them.
QueryShape Cylinder(float x, float z, float radius, float halfHeight, float reach)
{
    QueryShape s{};
    s.kind = QUERY_CYLINDER;
    s.centre[0] = x;
    s.centre[2] = z;
    s.radiusSquared = radius * radius;
    s.halfHeight = halfHeight;
    s.boundsMin[0] = x - reach;
    s.boundsMin[2] = z - reach;
    s.boundsMax[0] = x + reach;
    s.boundsMax[2] = z + reach;
    return s;
}

TEST(ObjectGrid, ShapeQueries)
{
    // Objects 0, 1 and 2 share cell (0, 0), 4 is in (1, 0), 5 in (3, 0) and 3 in (3, 3).
    GridFixture g({{5, 0, 5}, {7, 0, 5}, {5, 3, 5}, {35, 0, 35}, {15, 0, 5}, {39, 0, 2}});
    QueryShape box{};
    box.kind = QUERY_BOX;
    box.centre[0] = 5;
    box.centre[2] = 5;
    box.axisA[0] = 1; // along x
    box.axisB[2] = 1;
    box.halfHeight = 1;
    box.halfWidthB = 1;
    // Measured from the centre at x = 5, so the box spans x from 4 to 16 and takes the objects at
    // 5, 7 and 15. Object 2 fails on height, 3 against 1.
    box.low = -1;
    box.high = 11;
    box.boundsMin[0] = 0;
    // 19 falls into cell 1, so columns 0 and 1 are searched; the z maximum of 9 stays in row 0.
    box.boundsMax[0] = 19;
    box.boundsMax[2] = 9;
    QueryShape box2 = box;
    box2.kind = QUERY_BOX_2;
    QueryShape other = box;
    other.kind = 9;
    QueryShape slab{};
    const float c[4] = {0, 0, 35, 1}, dir[3] = {1, 0, 0};
    QueryShape_SetSlab(&slab, QUERY_SLAB, 0, c, dir, 1.0f); // the plane z = 35
    QueryShape all{};
    QueryShape_SetEverything(&all, QUERY_EVERYTHING, 0);
    // Without the flag this cylinder would hold objects 0, 1 and 2.
    QueryShape first = Cylinder(6, 5, 3, 5, 3);
    first.firstHitOnly = 1;
    // Wholly past the grid's far corner: the clamped edge cell (3, 3) is searched.
    QueryShape outside = Cylinder(60, 60, 40, 1, 2);

    // In cylinder_cells_bound_it the radius of 100 would take object 4, but the bounds of 4 to 8
    // reach only column 0. In outside_clamped the bounds 58 to 62 clamp to cell 3, and object 3 is
    // 25 away on both axes: 625 + 625 = 1250, within 40 x 40 = 1600.
    const struct {
        const char* name;
        QueryShape shape;
        int32_t capacity;
        std::vector<int32_t> want;
    } cases[] = {
        {"cylinder", Cylinder(6, 5, 1.5f, 1, 2), 16, {0, 1}},
        {"cylinder_height", Cylinder(5, 5, 1, 5, 1), 16, {0, 2}},
        {"cylinder_cells_bound_it", Cylinder(6, 5, 100, 1, 2), 16, {0, 1}},
        {"outside_clamped", outside, 16, {3}},
        {"box", box, 16, {0, 1, 4}},
        {"box_kind_2", box2, 16, {0, 1, 4}},
        {"unknown_kind", other, 16, {}},
        {"slab_ignores_cells", slab, 16, {3}},
        {"everything", all, 16, {0, 1, 2, 3, 4, 5}},
        {"everything_capacity", all, 4, {0, 1, 2, 3}},
        {"first_hit_only", first, 16, {0}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(g.Query(k.shape, k.capacity), k.want) << k.name;

    // An empty z range finds nothing.
    QueryShape empty = Cylinder(5, 5, 100, 100, 1);
    // Row 3 to row 1 is a loop that never starts, although the radius alone would cover the
    // objects.
    empty.boundsMin[2] = 30;
    empty.boundsMax[2] = 10;
    EXPECT_TRUE(g.Query(empty).empty());
}

TEST(ObjectGrid, SettersFillOnlyTheirKind)
{
    QueryShape s{};
    s.kind = QUERY_CYLINDER;
    const float c[4] = {1, 2, 3, 1}, dir[3] = {0.6f, 0, 0.8f};
    // A kind other than the slab changes only firstHitOnly; halfWidth keeps its 0.
    QueryShape_SetSlab(&s, QUERY_CYLINDER, 1, c, dir, 2.0f);
    EXPECT_EQ(s.kind, QUERY_CYLINDER);
    EXPECT_EQ(s.firstHitOnly, 1);
    EXPECT_EQ(s.halfWidth, 0.0f);
    QueryShape_SetSlab(&s, QUERY_SLAB, 0, c, dir, 2.0f);
    EXPECT_EQ(s.kind, QUERY_SLAB);
    // The direction (0.6, 0, 0.8) becomes the normal (0.8, 0, -0.6), still of unit length.
    EXPECT_FLOAT_EQ(s.normal[0], 0.8f);
    EXPECT_FLOAT_EQ(s.normal[2], -0.6f);
    EXPECT_EQ(s.normal[3], 1.0f);
    EXPECT_EQ(s.boundsMin[1], -3.4028235e38f);
    EXPECT_EQ(s.boundsMax[3], 1.0f);
    QueryShape e{};
    QueryShape_SetEverything(&e, QUERY_SLAB, 1);
    // Still 0 from the empty initialiser, since the setter refused the slab kind.
    EXPECT_EQ(e.kind, 0);
    QueryShape_SetEverything(&e, QUERY_EVERYTHING, 0);
    EXPECT_EQ(e.kind, QUERY_EVERYTHING);
    EXPECT_EQ(e.boundsMax[0], 3.4028235e38f);
}

TEST(ObjectGrid, ApplyStopsAtTheFirstSetWithObjects)
{
    // The cylinder misses the object of a and would hit the one of c, so c staying at 0 hits shows
    // that the walk ended at b.
    GridFixture a({{35, 0, 35}}), b({{5, 0, 5}, {6, 0, 5}}), c({{5, 0, 5}});
    a.set.next = &b.set;
    b.set.next = &c.set;
    QueryShape s = Cylinder(5, 5, 2, 1, 2);
    int32_t amount = 3;
    EXPECT_EQ(ObjectGrid_ApplyToShape(&a.set, &s, &amount), 1);
    EXPECT_EQ(a.things[0].hits, 0);
    EXPECT_EQ(b.things[0].hits, 3);
    EXPECT_EQ(b.things[1].hits, 3);
    EXPECT_EQ(c.things[0].hits, 0);
    // Bounds of 19 to 21 cover cells 1 and 2, which are empty in all three grids, so the whole
    // list is walked without a hit.
    QueryShape nowhere = Cylinder(20, 20, 1, 1, 1);
    EXPECT_EQ(ObjectGrid_ApplyToShape(&a.set, &nowhere, &amount), 0);
    EXPECT_EQ(ObjectGrid_ApplyToShape(nullptr, &s, &amount), 0);
}

struct ReleaseOwner : GridSetOwner {
    std::vector<void*> released;
};
// The cast holds because the test installs this callback only on a ReleaseOwner.
void RecordRelease(GridSetOwner* owner, void* handle) { static_cast<ReleaseOwner*>(owner)->released.push_back(handle); }

TEST(ObjectGrid, ReleaseFreesGridNodesAndHandle)
{
    GridFixture g({{5, 0, 5}});
    ReleaseOwner owner;
    owner.release = RecordRelease;
    // Only its address matters, as a handle to recognise in the owner's record.
    int handle = 0;
    g.set.owner = &owner;
    g.set.handle = &handle;
    g.set.handleWord = 7;
    // The list and its nodes come from heap 0, because the release gives them back to that heap.
    auto* list = static_cast<GridSetNodeList*>(RyMemAlloc(0, sizeof(GridSetNodeList), 8, "nodes"));
    for (int i = 0; i < 3; ++i) {
        auto* n = static_cast<GridSetNode*>(RyMemAlloc(0, sizeof(GridSetNode), 8, "node"));
        n->next = list->first;
        list->first = n;
        ++list->count;
    }
    g.set.nodes = list;
    ObjectGrid_ReleaseSet(&g.set);
    EXPECT_EQ(g.set.grid, nullptr);
    EXPECT_EQ(g.set.handle, nullptr);
    EXPECT_EQ(g.set.handleWord, 0u);
    EXPECT_EQ(g.set.nodes, nullptr);
    // The owner was asked exactly once, with the handle the set held.
    EXPECT_EQ(owner.released, (std::vector<void*>{&handle}));
    // Releasing again does nothing; the fixture's own release is harmless.
    ObjectGrid_Release(&g.set);
    // The handle is null by now, so the owner is not called a second time.
    EXPECT_EQ(owner.released.size(), 1u);
}

} // namespace
