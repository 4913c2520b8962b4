/*
 * Builds small physics scenes, mostly out of fixed boxes, and checks what the collision queries
 * answer for them. The fixture makes a scene, hands it to the queries as their world and takes
 * both down again, so a test adds just the geometry it needs. Many checks read the last hit, the
 * last ray or the ground slots, which are global, so they must come before the next query
 * overwrites them. The height grid tests keep a grid, its owner and its cells in one helper and
 * compare the results with values worked out by hand.
 */
#include "gameapi/kine/CollisionQueries.h"

#include "physics/ConvexGeom.h"
#include "physics/KineBodyState.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A small level: fixed boxes in a real physics scene.
class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = new KineScene(64);
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        // The queries let go of the world first, so their global pointer does not outlive the
        // scene deleted below.
        Collision_SetWorld(nullptr);
        for (Entity* e : owned) {
            // Each entity leaves the scene before it is deleted, and the scene itself goes last
            // because the removal goes through it.
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
    }
    // A slab of half size (hx, hy, hz) centred at (x, y, z).
    RigidBody* Box(float x, float y, float z, float hx, float hy, float hz, uint8_t surface = 0, uint8_t flags = 0,
                   int layer = 0)
    {
        // Fixed motion: the box stays where it is put, and a hit on it reports object -1 instead
        // of a pointer.
        RigidBody* b = new RigidBody(MOTION_FIXED);
        b->SetGeom(new BoxGeom(KineVec(hx, hy, hz)));
        // The material is what the hit surface queries report. The tag is what the mask of a
        // ground probe is compared with, and what Collision_GetGroundSurface3 gives back.
        b->geom->material = static_cast<int8_t>(surface);
        b->geom->surfaceTag = flags;
        b->layer = static_cast<uint8_t>(layer);
        b->SetPosition(KineVec(x, y, z));
        scene->AddEntity(b);
        owned.push_back(b);
        return b;
    }
    // A floor whose top is at height y.
    RigidBody* Floor(float y, uint8_t surface = 0, uint8_t flags = 0) { return Box(0, y - 0.25f, 0, 20, 0.25f, 20, surface, flags); }
    // The slab is half a unit thick and y is its underside: Ceiling(2) spans 2 to 2.5.
    RigidBody* Ceiling(float y, uint8_t surface = 0) { return Box(0, y + 0.25f, 0, 20, 0.25f, 20, surface); }

    KineScene* scene = nullptr;
    // Everything TearDown must delete, including bodies a test makes without Box.
    std::vector<Entity*> owned;
};

TEST_F(CollisionTest, CastsRaysAndSpheres)
{
    Box(5, 0, 0, 0.5f, 2, 2, 9); // a wall from x = 4.5 to 5.5
    const float start[3] = {0, 0, 0};
    struct Case {
        float radius;
        float expectedX; // offset to the hit
    } cases[] = {{0.0f, 4.5f}, {0.2f, 4.3f}};
    // A sphere stops with its centre one radius short of the face, 4.5 - 0.2 = 4.3, while the ray
    // goes all the way to 4.5.
    for (const Case& c : cases) {
        // Set anew for each case, because a hit overwrites the displacement with the offset to the
        // hit.
        float d[3] = {10, 0, 0};
        EXPECT_EQ(Collision_CastRay(start, d, c.radius, 1.0f, 0, 0, 0xFFFF), 1) << c.radius;
        EXPECT_NEAR(d[0], c.expectedX, 1e-4f) << c.radius;
        EXPECT_EQ(Collision_GetLastHitSurface(), 9);
        float n[3];
        Collision_GetLastHitNormal(n);
        EXPECT_NEAR(n[0], -1.0f, 1e-5f);
        EXPECT_EQ(Collision_GetLastHitObject(), -1); // a fixed object
    }

    // A miss leaves the displacement as it was, so a caller can add it to the start whether or not
    // something was hit.
    float miss[3] = {0, 10, 0};
    EXPECT_EQ(Collision_CastRay(start, miss, 0.0f, 1.0f, 0, 0, 0xFFFF), 0);
    EXPECT_EQ(miss[1], 10.0f);
    EXPECT_EQ(Collision_GetLastHitObject(), -1);

    // Inside the wall: a hit at fraction 0 and no offset.
    const float inside[3] = {5, 0, 0};
    float d[3] = {3, 0, 0};
    EXPECT_EQ(Collision_CastRay(inside, d, 0.0f, 1.0f, 0, 0, 0xFFFF), 17);
    EXPECT_EQ(d[0], 0.0f);
}

TEST_F(CollisionTest, CategoryMaskAndExcludeFlagMakeTheFilter)
{
    Box(5, 0, 0, 0.5f, 2, 2, 0, 0, 3);
    const float start[3] = {0, 0, 0};
    // The ray's layer mask is the 16-bit complement of the category mask, to which the exclude
    // flag adds bit 15. Layer 3 with the flag gives 0x8008, whose complement is 0x7FF7.
    struct Case {
        int32_t exclude;
        uint32_t mask;
        uint32_t filter;
        int32_t hit;
    } cases[] = {
        {1, 0, 0x7FFF, 1},
        {0, 0, 0xFFFF, 1},
        {0, 1u << 3, 0xFFF7, 0}, // the wall's layer masked off
        {1, 1u << 3, 0x7FF7, 0},
    };
    for (const Case& c : cases) {
        float d[3] = {10, 0, 0};
        EXPECT_EQ(Collision_CastRay(start, d, 0.0f, 1.0f, c.exclude, c.mask, 0xFFFF), c.hit) << c.mask;
        EXPECT_EQ(Collision_GetLastRay()->layerMask, c.filter) << c.mask;
    }
    float d[3] = {10, 0, 0};
    EXPECT_EQ(Collision_CastSphere(start, d, 0.0f, 1.0f, 0), 1);
}

TEST_F(CollisionTest, DynamicHitObjectsAreReported)
{
    // A body that can move is reported by its pointer, unlike the fixed boxes of the other tests.
    RigidBody* b = new RigidBody(MOTION_DYNAMIC);
    b->SetGeom(new BoxGeom(KineVec(0.5f, 0.5f, 0.5f)));
    b->state->SetBoxMass(1.0f, KineVec(0.5f, 0.5f, 0.5f));
    b->SetPosition(KineVec(3, 0, 0));
    scene->AddEntity(b);
    owned.push_back(b);
    const float start[3] = {0, 0, 0};
    float d[3] = {10, 0, 0};
    ASSERT_EQ(Collision_CastRay(start, d, 0.0f, 1.0f, 0, 0, 0xFFFF), 1);
    EXPECT_EQ(Collision_GetLastHitObject(), reinterpret_cast<intptr_t>(b));
    EXPECT_EQ(Collision_GetLastHitObject2(), reinterpret_cast<intptr_t>(b));
}

TEST_F(CollisionTest, GroundAndCeilingSlots)
{
    Floor(-3.0f, 5);
    Ceiling(2.0f, 6);
    const float p[3] = {0, 0, 0};
    // One probe from y = 0 fills both slots: the floor below in slot 0 and the ceiling within the
    // upward reach of 5 in slot 1.
    EXPECT_NEAR(Collision_FindGround(p, 0, 5.0f, 5.0f, 0), -3.0f, 1e-4f);
    EXPECT_EQ(Collision_GetGroundSurface(), 5);
    EXPECT_NEAR(Collision_GetGroundSlot(1)->height, 2.0f, 1e-4f);
    EXPECT_EQ(Collision_GetGroundSlot(1)->surface, 6);
    EXPECT_NEAR(Collision_GetGroundSlot(0)->normal[1], 1.0f, 1e-5f);
    EXPECT_NEAR(gGroundCopies.height1, 2.0f, 1e-4f);

    // A reach of 1 stops short of the ceiling at 2, so slot 1 returns to its empty values rather
    // than keeping those of the probe before. The floor is still found.
    EXPECT_NEAR(Collision_FindGround(p, 0, 1.0f, 1.0f, 0), -3.0f, 1e-4f);
    EXPECT_EQ(Collision_GetGroundSlot(1)->height, kCollisionNoGround);
    EXPECT_EQ(Collision_GetGroundSlot(1)->surface, -1);
}

TEST_F(CollisionTest, FlaggedFloorsCountOnlyInTheSecondSearch)
{
    Box(0, -1.25f, 0, 20, 0.25f, 20, 1, 4); // flagged, top at -1
    Box(0, -4.25f, 0, 20, 0.25f, 20, 2, 0); // unflagged, top at -4
    const float p[3] = {0, 0, 0};
    // With mask 0 both searches pass through the tagged slab at -1, although it is nearer, and
    // land on the one at -4.
    EXPECT_NEAR(Collision_FindGround(p, 0, 5.0f, 5.0f, 0), -4.0f, 1e-4f);
    EXPECT_NEAR(Collision_GetGroundSlot(2)->height, -4.0f, 1e-4f);
    EXPECT_EQ(Collision_GetGroundSurface3(), 0);

    // Mask 4 matches the tag of the upper slab. That changes the second search alone: slot 2 rises
    // to -1 while the returned height stays at -4.
    EXPECT_NEAR(Collision_FindGround(p, 0, 5.0f, 5.0f, 4), -4.0f, 1e-4f);
    EXPECT_NEAR(Collision_GetGroundSlot(2)->height, -1.0f, 1e-4f);
    // This is the slab's tag, 4, and not its material, 1.
    EXPECT_EQ(Collision_GetGroundSurface3(), 4);
    EXPECT_NEAR(gGroundCopies.height2, -1.0f, 1e-4f);
    EXPECT_NEAR(Collision_GetResultBlock()->point.y, -1.0f, 1e-4f); // the second search's record
}

TEST_F(CollisionTest, SecondSearchCeilingWithoutGround)
{
    Ceiling(1.0f, 3);
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(Collision_FindGround(p, 0, 5.0f, 5.0f, 0), kCollisionNoGround);
    // With nothing below, the second search keeps the ceiling it met in slot 3, and slot 0 stays
    // empty.
    EXPECT_NEAR(Collision_GetGroundSlot(3)->height, 1.0f, 1e-4f);
    EXPECT_EQ(Collision_GetGroundSurface(), -1);
}

TEST_F(CollisionTest, HitFlagReachesOnlyTheNextGroundProbe)
{
    Floor(-1.0f);
    const float p[3] = {0, 0, 0};
    // The flag is used up by one probe: the first runs with 1 and the second is back to 3.
    Collision_SetHitFlag();
    Collision_FindGround(p, 0, 5.0f, 5.0f, 0);
    EXPECT_EQ(Collision_GetLastRay()->motionMask, 1u);
    Collision_FindGround(p, 0, 5.0f, 5.0f, 0);
    EXPECT_EQ(Collision_GetLastRay()->motionMask, 3u);
}

TEST_F(CollisionTest, HeightProbes)
{
    Floor(-2.0f);
    // The depth counts downwards from the start: 10 passes the floor at -2, while a depth of 1
    // ends at -1 and gives the default.
    EXPECT_NEAR(Collision_ProbeHeight(10.0f, 0, 0, 0, 99.0f, 0), -2.0f, 1e-4f);
    EXPECT_EQ(Collision_ProbeHeight(1.0f, 0, 0, 0, 99.0f, 0), 99.0f);          // out of reach
    // The slab spans y = -2.5 to -2, so a start at -2.2 lies within it.
    EXPECT_EQ(Collision_ProbeHeight(10.0f, 0, -2.2f, 0, 99.0f, 1), 99.0f);     // starts inside
    EXPECT_EQ(Collision_ProbeHeight(10.0f, 100.0f, 0, 0, 99.0f, 0), 99.0f);    // off the floor
}

TEST(CollisionWithoutWorld, EveryQueryGivesItsDefault)
{
    // The world is global, so it is cleared here rather than relying on what ran before.
    Collision_SetWorld(nullptr);
    const float p[3] = {0, 0, 0};
    float d[3] = {1, 2, 3};
    EXPECT_EQ(Collision_CastRay(p, d, 0.0f, 1.0f, 0, 0, 0xFFFF), 0);
    EXPECT_EQ(d[1], 2.0f);
    EXPECT_EQ(Collision_GetLastHitObject(), -1);
    EXPECT_EQ(Collision_FindGround(p, 0, 5.0f, 5.0f, 0xFF), kCollisionNoGround);
    EXPECT_EQ(Collision_GetGroundSurface(), -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Collision_GetGroundSlot(i)->height, kCollisionNoGround);
        EXPECT_EQ(Collision_GetGroundSlot(i)->normal[1], 1.0f);
    }
    // There are four slots, 0 to 3; an index past them gives null.
    EXPECT_EQ(Collision_GetGroundSlot(4), nullptr);
    EXPECT_EQ(Collision_ProbeHeight(5.0f, 0, 0, 0, 12.5f, 1), 12.5f);
}

// A grid with its own storage. The cells are one row-major block with a pointer to the start of
// each row, and grid and owner point at each other. A copy would still point into the original, so
// keep it in place.
struct Grid {
    std::vector<HeightGridCell> cells;
    std::vector<HeightGridCell*> rowPtrs;
    HeightGrid grid{};
    HeightGridOwner owner{};
    Grid(int32_t rows, int32_t columns, float x, float z, float size)
        : cells(static_cast<size_t>(rows * columns)), rowPtrs(static_cast<size_t>(rows))
    {
        for (int32_t r = 0; r < rows; ++r) rowPtrs[r] = &cells[static_cast<size_t>(r * columns)];
        grid.originX = x, grid.originZ = z, grid.cellSize = size;
        grid.rows = rows, grid.columns = columns;
        grid.maxRow = rows - 1, grid.maxColumn = columns - 1;
        grid.rowCells = rowPtrs.data();
        grid.owner = &owner;
        owner.grid = &grid;
    }
    HeightGridCell& At(int32_t r, int32_t c) { return cells[static_cast<size_t>(r * grid.columns + c)]; }
};

TEST_F(CollisionTest, HeightGridSamplesTheGround)
{
    Box(1, -0.75f, 1, 1, 0.25f, 1); // top at -0.5 under x, z in 0..2
    Grid g(2, 3, 0.0f, 0.0f, 1.0f); // cells up to x = 3
    g.owner.baseHeight = 0.0f;
    g.owner.defaultAverage = 7.0f;
    // The offset is added to each height found: -0.5 + 0.1 = -0.4.
    HeightGrid_SampleGround(&g.owner, 0.1f);
    EXPECT_EQ(g.grid.linked, 1);
    EXPECT_NEAR(g.At(0, 0).height, -0.4f, 1e-4f);
    EXPECT_NEAR(g.At(1, 1).height, -0.4f, 1e-4f);
    EXPECT_EQ(g.At(0, 2).height, -1.0f); // missed: base - 1
    // Cells that missed are left out of the average. Counting the two at -1 would give (4 * -0.4 -
    // 2) / 6 = -0.6.
    EXPECT_NEAR(g.owner.averageHeight, -0.4f, 1e-4f);

    // Neighbours past the edge of the grid are null, and down leads to the next row.
    EXPECT_EQ(g.At(0, 0).up, nullptr);
    EXPECT_EQ(g.At(0, 0).right, &g.At(0, 1));
    EXPECT_EQ(g.At(0, 0).down, &g.At(1, 0));
    EXPECT_EQ(g.At(1, 2).right, nullptr);
    EXPECT_EQ(g.At(1, 2).left, &g.At(1, 1));

    // Corners average the cells that touch them.
    const HeightGridCell& c = g.At(0, 1);
    // Corners on the grid's edge have fewer cells to average. For the cell at row 0, column 1 the
    // four are -0.4, -0.7, -0.4 and -0.7, so the patch falls by 0.3 along x and has neither a z
    // slope nor a cross term.
    const float h00 = -0.4f, h10 = (-0.4f - 1.0f) / 2, h01 = -0.4f, h11 = (-0.4f - 0.4f - 1.0f - 1.0f) / 4;
    EXPECT_NEAR(c.coefficients[0], h00, 1e-4f);
    EXPECT_NEAR(c.coefficients[1], h10 - h00, 1e-4f);
    EXPECT_NEAR(c.coefficients[2], h01 - h00, 1e-4f);
    EXPECT_NEAR(c.coefficients[3], h11 - h01 - (h10 - h00), 1e-4f);

    HeightGrid_SampleGround(&g.owner, -1000.0f); // no probes
    // Without probes each cell takes the miss height, 0 - 1, and the average falls back to
    // defaultAverage.
    EXPECT_EQ(g.At(0, 0).height, -1.0f);
    EXPECT_EQ(g.owner.averageHeight, 7.0f);
}

TEST_F(CollisionTest, HeightGridCornersByProbe)
{
    Floor(-2.0f);
    Grid g(1, 2, 0.0f, 0.0f, 1.0f);
    g.owner.probeCorners = 1;
    // Called without sampling first: the corner heights come from probes down to the floor, not
    // from the cells.
    HeightGrid_BuildPatches(&g.grid, 1);
    EXPECT_NEAR(g.grid.lowest, -2.0f, 1e-4f);
    EXPECT_NEAR(g.grid.highest, -2.0f, 1e-4f);
    EXPECT_NEAR(g.At(0, 1).coefficients[0], -2.0f, 1e-4f);
    // A grid without cells leaves lowest and highest at their starting extremes, so lowest ends up
    // above highest.
    HeightGrid empty{};
    HeightGrid_BuildPatches(&empty, 1);
    EXPECT_EQ(empty.lowest, 10000.0f);
    EXPECT_EQ(empty.highest, -10000.0f);
}

} // namespace
