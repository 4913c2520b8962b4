/*
 * Checks shapes that hold or generate other shapes against numbers worked out by hand. A test
 * builds a shape, places it with the matrix helpers and asks for bounds, mass, parts or a cast;
 * the collector's matrix stands for the owning body's world pose. Children are made with new and
 * handed to a parent, so the tests do not delete them. Lists from CollectParts go back through
 * FreePartList, while triangles from MakeCellTriangles are deleted by the caller. Shape casts look
 * up a global agent table, which their fixture empties and later restores.
 */
#include "physics/Agent.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineEngine.h"

#include "physics/testing/CastRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kinetest;

namespace {

KineMatrix Translation(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z, 1);
    return m;
}

// A quarter turn about y: local x goes to world -z.
KineMatrix QuarterY(float x, float y, float z)
{
    KineMatrix m = Translation(x, y, z);
    // Local (2, 0, 0) becomes 2 * row 0 = (0, 0, -2), and local z turns to world x. The single
    // minus sign keeps this a rotation and not a mirror.
    m.row[0] = KineVec(0, 0, -1, 0);
    m.row[2] = KineVec(1, 0, 0, 0);
    return m;
}

TransformGeom* Placed(Geom* child, const KineMatrix& m)
{
    TransformGeom* t = new TransformGeom(child);
    t->SetLocalMatrix(m);
    return t;
}

TEST(TransformGeom, ComposesForBoundsAndCasts)
{
    // A box 2 x 1 x 1 (half extents) turned and moved, inside another transform.
    TransformGeom outer(Placed(new BoxGeom(KineVec(2, 1, 1)), QuarterY(0, 0, 5)));
    outer.SetLocalMatrix(Translation(10, 0, 0));
    KineVec4 mn, mx;
    outer.GetLocalBounds(mn, mx);
    // The turn swaps the box's x and z extents: x reaches 1 to each side of the outer move of 10,
    // and z reaches 2 to each side of the inner move of 5.
    EXPECT_NEAR(mn.x, 9.0f, 1e-5);
    EXPECT_NEAR(mx.x, 11.0f, 1e-5);
    EXPECT_NEAR(mn.z, 3.0f, 1e-5);
    EXPECT_NEAR(mx.z, 7.0f, 1e-5);
    outer.GetWorldBounds(Translation(0, 100, 0), mn, mx);
    EXPECT_NEAR(mn.y, 99.0f, 1e-5);

    FirstPointCollector c;
    c.matrix = Translation(0, 100, 0);  // the body's world matrix
    // The ray is given in the body's frame at y = 0, but the hit comes back in world space at y =
    // 100. It enters the box at z = 3, after 8 of its 20 units.
    EXPECT_TRUE(outer.CastRay(Ray(KineVec(10, 0, -5), KineVec(0, 0, 20)), c));
    EXPECT_NEAR(c.fraction, 8.0f / 20.0f, 1e-5);
    EXPECT_NEAR(c.point.x, 10.0f, 1e-5);
    EXPECT_NEAR(c.point.y, 100.0f, 1e-5);
    EXPECT_NEAR(c.point.z, 3.0f, 1e-5);
    EXPECT_NEAR(c.normal.z, -1.0f, 1e-5);
    EXPECT_EQ(c.matrix.row[3].y, 100.0f);  // restored

    FirstPointCollector s;
    SphereRay sr;
    sr.origin = KineVec(10, 0, -5);
    sr.displacement = KineVec(0, 0, 20);
    sr.radius = 0.5f;
    EXPECT_TRUE(outer.CastSphere(sr, s));
    // The sphere touches when its centre is 0.5 short of the face, at z = 2.5, so after 7.5 units.
    EXPECT_NEAR(s.fraction, 7.5f / 20.0f, 2e-4);

    KineVec4 q;
    // The result is a squared distance: the nearest face, at z = 3, is 3 units away.
    EXPECT_NEAR(outer.ClosestPoint(KineIdentity(), KineVec(10, 0, 0), q, 1e9f), 9.0f, 1e-4);
}

TEST(TransformGeom, SettersReachTheChildAndMassAccumulates)
{
    SphereGeom* ball = new SphereGeom(1.0f);
    ball->SetMaterial(2);
    TransformGeom t(ball);
    EXPECT_EQ(t.material, 2);
    // Wrapper setters must pass values down, because a cast can report the inner shape itself, and
    // callers then read that shape's own bits and owner.
    t.SetGroupBits(6);
    t.AddFlags(GEOMF_MASSLESS);
    EXPECT_EQ(ball->groupBits, 6);
    EXPECT_NE(ball->flags & GEOMF_MASSLESS, 0);
    RigidBody body(MOTION_FIXED);
    t.SetOwner(&body);
    EXPECT_EQ(ball->owner, &body);
    t.ClearFlags(GEOMF_MASSLESS);

    t.SetLocalMatrix(Translation(2, 0, 0));
    MassProperties out;
    out.centreOfMass = KineVec(0, 0, 0);
    t.GetMassProperties(1.0f, out);
    EXPECT_FLOAT_EQ(out.mass, 1.0f);
    EXPECT_FLOAT_EQ(out.centreOfMass.x, 2.0f);
    t.GetMassProperties(1.0f, out);  // accumulates
    EXPECT_FLOAT_EQ(out.mass, 2.0f);

    MassProperties massless, target;
    target.mass = 3.0f;
    target.inertia.row[0].x = 1.0f;
    MassPropertiesAdd(target, massless);
    EXPECT_EQ(target.mass, 3.0f);
    EXPECT_EQ(target.inertia.row[0].x, 1.0f);

    // SetLocalMatrix makes the rows orthonormal.
    KineMatrix skew = Translation(1, 2, 3);
    // Row 0 is twice too long, row 1 leans 0.1 along x, and both carry a stray 5 in w. The setter
    // has to repair all three.
    skew.row[0] = KineVec(2, 0, 0, 5);
    skew.row[1] = KineVec(0.1f, 1, 0, 5);
    t.SetLocalMatrix(skew);
    EXPECT_NEAR(RyVecLength(t.local.row[0].Data()), 1.0f, 1e-6);
    EXPECT_NEAR(RyVecDot(t.local.row[0].Data(), t.local.row[1].Data()), 0.0f, 1e-6);
    EXPECT_EQ(t.local.row[0].w, 0.0f);
    EXPECT_EQ(t.local.row[3].w, 1.0f);
}

TEST(CompoundGeom, DelegatesToItsChildren)
{
    CompoundGeom c(4);
    ASSERT_TRUE(c.AddChild(Placed(new BoxGeom(KineVec(1, 1, 1)), Translation(-5, 0, 0))));
    ASSERT_TRUE(c.AddChild(Placed(new SphereGeom(1.0f), Translation(5, 0, 0))));
    SphereGeom* bare = new SphereGeom(2.0f);
    bare->SetGroupBits(8);
    ASSERT_TRUE(c.AddChild(bare));
    EXPECT_EQ(bare->userWord, 2);
    EXPECT_EQ(c.groupBits, 8);
    EXPECT_EQ(c.GetChild(3), nullptr);

    // Volume leaves out the bare sphere but counts the one inside a transform.
    EXPECT_NEAR(c.GetVolume(), 8.0f + 12.566316f / 3.0f, 1e-4);

    KineVec4 mn, mx;
    c.GetLocalBounds(mn, mx);
    EXPECT_FLOAT_EQ(mn.x, -6.0f);
    EXPECT_FLOAT_EQ(mx.x, 6.0f);

    FirstPointCollector hit;
    // From x = 20 the ray meets the placed sphere at 5 + 1 = 6, after 14 of its 40 units. The bare
    // sphere and the box lie behind it, so the nearest hit must win.
    EXPECT_TRUE(c.CastRay(Ray(KineVec(20, 0, 0), KineVec(-40, 0, 0)), hit));
    EXPECT_NEAR(hit.point.x, 6.0f, 1e-5);
    EXPECT_EQ(hit.geometry->kind, GEOM_SPHERE);
    EXPECT_EQ(hit.geometry, static_cast<TransformGeom*>(c.GetChild(1))->child);

    // Part queries name every child and resolve to the child pointers.
    KineLocalList<void, 8> candidates, parts;
    // The box is far from all three children and still names them, so a candidate is no proof of
    // overlap.
    c.QueryBox(KineVec(100, 100, 100), KineVec(101, 101, 101), candidates, 0);
    EXPECT_EQ(candidates.count, 3);
    // No child has index 9. It resolves to null but keeps its slot, so both lists stay aligned.
    candidates.Append(KinePartId(9));
    c.ResolveParts(candidates, parts);
    EXPECT_EQ(parts.array[1], c.GetChild(1));
    EXPECT_EQ(parts.array[3], nullptr);
    PartNode* head = nullptr;
    c.CollectParts(Translation(0, 1, 0), mn, mx, &head, 0);
    int n = 0;
    for (PartNode* p = head; p; p = p->next, ++n)
        EXPECT_EQ(p->matrix.row[3].y, 1.0f);
    EXPECT_EQ(n, 3);
    FreePartList(&head);  // children survive
    EXPECT_EQ(c.GetChild(2)->kind, GEOM_SPHERE);

    c.SetFlags(GEOMF_CONVEX | GEOMF_QUERYABLE | GEOMF_AGENT);
    EXPECT_NE(bare->flags & GEOMF_AGENT, 0);
    Geom* clone = c.Clone();
    EXPECT_EQ(static_cast<CompoundGeom*>(clone)->count, 3);
    // The clone needs children of its own: with shared ones, deleting it would free shapes that c
    // still holds.
    EXPECT_NE(static_cast<CompoundGeom*>(clone)->GetChild(0), c.GetChild(0));
    delete clone;

    MassProperties mp;
    mp.centreOfMass = KineVec(0, 0, 0);
    // The box at -5 and the placed sphere at 5 must get equal mass for the centre to stay at 0. A
    // split by volume, 8 against about 4.19, would pull it toward the box.
    c.GetMassProperties(6.0f, mp);
    EXPECT_FLOAT_EQ(mp.mass, 6.0f);
    EXPECT_FLOAT_EQ(mp.centreOfMass.x, 0.0f);
}

TEST(CompoundGeom, AFreeTriangleChildSurvivesFreePartList)
{
    CompoundGeom c(1);
    // This corner order gives the normal (B - A) x (C - A) = (0, 1, 0), so the ray coming down at
    // the end meets the front side.
    TriangleGeom* tri = new TriangleGeom(KineVec(0, 0, 0), KineVec(0, 0, 1), KineVec(1, 0, 0));
    c.AddChild(tri);
    PartNode* head = nullptr;
    c.CollectParts(KineIdentity(), KineVec(-1, -1, -1), KineVec(1, 1, 1), &head, 0);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->part, tri);
    FreePartList(&head);
    EXPECT_EQ(c.GetChild(0), tri);  // still owned by the compound, deleted with it
    FirstPointCollector hit;
    EXPECT_TRUE(c.CastRay(Ray(KineVec(0.2f, 1, 0.2f), KineVec(0, -2, 0)), hit));
}

TEST(CompoundGeom, ClosestPointOfAComplexChild)
{
    CompoundGeom c(2);
    c.AddChild(new SphereGeom(1.0f));
    KineVec4 q;
    // The sphere answers with the squared distance to its centre, 2 * 2 = 4; its surface would
    // give 1.
    EXPECT_NEAR(c.ClosestPoint(KineIdentity(), KineVec(2, 0, 0), q, 100.0f), 4.0f, 1e-4);
    // Nothing lies within the limit of 1, so the answer lands just above it, which lets a caller
    // recognise a miss.
    EXPECT_NEAR(c.ClosestPoint(KineIdentity(), KineVec(20, 0, 0), q, 1.0f), 1.001f, 1e-6);
    c.AddChild(new TileMapGeom());  // answers 1.0e9
    EXPECT_EQ(c.ClosestPoint(KineIdentity(), KineVec(2, 0, 0), q, 100.0f), 1.0e9f);
}

// A tile map of 4 x 3 cells of size 1 x 2.
struct TileMapFixture : ::testing::Test {
    void SetUp() override
    {
        map.SetGrid(4.0f, 6.0f, 4, 3);
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 3; ++z)
                map.SetCell(x, z, {{0, 0, 0, 0}});
    }
    TileMapGeom map;
};

TEST_F(TileMapFixture, GridAndCellRanges)
{
    EXPECT_FLOAT_EQ(map.halfX, 2.0f);
    EXPECT_FLOAT_EQ(map.halfZ, 3.0f);
    int x0, z0, x1, z1;
    // A box touching the grid's outer edge within 0.005 still visits the edge cells.
    map.GetCellRange(KineVec(2.003f, 0, -3.1f), KineVec(3, 0, -2.5f), x0, z0, x1, z1);
    // The grid ends at x = 2 and z = -3, so 2.003 falls back to column 3 and -3.1 to row 0.
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(x1, 3);
    EXPECT_EQ(z0, 0);
    map.GetCellRange(KineVec(50, 0, 50), KineVec(60, 0, 60), x0, z0, x1, z1);
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(z1, 2);
    KineVec4 mn, mx;
    map.GetLocalBounds(mn, mx);
    EXPECT_EQ(mx.y, 1.0e9f);
    KineVec4 c0, c1, c2, c3;
    map.GetCellCorners(1, 1, c0, c1, c2, c3);
    EXPECT_FLOAT_EQ(c0.x, -1.0f);
    EXPECT_FLOAT_EQ(c2.z, 1.0f);
}

TEST_F(TileMapFixture, WallsBetweenSteps)
{
    KineLocalList<void, 32> parts;
    // Cell 0 is column 0 of row 0. Its two top triangles come first in the list and walls follow;
    // each is a new object that the caller must delete.
    map.MakeCellTriangles(0, parts);
    EXPECT_EQ(parts.count, 2);  // flat neighbours: no walls
    for (int i = 0; i < parts.count; ++i)
        delete static_cast<Geom*>(parts.array[i]);

    map.SetCell(1, 0, {{1, 1, 1, 1}});  // a step up in +x
    KineLocalList<void, 32> step;
    map.MakeCellTriangles(0, step);
    EXPECT_EQ(step.count, 4);
    for (int i = 0; i < step.count; ++i)
        delete static_cast<Geom*>(step.array[i]);

    // Along the shared edge the neighbour's height falls from 1 to -1 while this cell stays at 0.
    // The edge runs from z = -3 to z = -1, so they cross halfway at z = -2, and the wall becomes
    // one triangle on each side of that point.
    map.SetCell(1, 0, {{1, -1, 0, 0}});  // the neighbour's edge crosses this one
    KineLocalList<void, 32> cross;
    map.MakeCellTriangles(0, cross);
    ASSERT_EQ(cross.count, 4);
    TriangleGeom* wall = static_cast<TriangleGeom*>(cross.array[2]);
    EXPECT_NEAR(wall->vertices[2].y, 0.0f, 1e-6);  // the crossing point
    EXPECT_NEAR(wall->vertices[2].z, -2.0f, 1e-6);
    for (int i = 0; i < cross.count; ++i)
        delete static_cast<Geom*>(cross.array[i]);

    // The last column has no +x wall.
    map.SetCell(3, 0, {{5, 5, 5, 5}});
    KineLocalList<void, 32> last;
    map.MakeCellTriangles(3, last);
    EXPECT_EQ(last.count, 4);  // top, and the +z wall only
    for (int i = 0; i < last.count; ++i)
        delete static_cast<Geom*>(last.array[i]);
}

TEST_F(TileMapFixture, RayWalkAndEdgeCodes)
{
    map.SetCell(2, 1, {{1, 1, 1, 1}});
    FirstPointCollector c;
    // A ray starting outside the grid walks in and hits the top of the raised cell.
    EXPECT_TRUE(map.CastRay(Ray(KineVec(-10, 3, 0.5f), KineVec(21, -4, 0)), c));
    KineVec4 p = c.point;
    // Halfway along, x = -10 + 10.5 = 0.5 and y = 3 - 2 = 1. Where the raised cell begins, at x =
    // 0, the ray is still at about 1.1, so it clears the side wall and meets the top.
    EXPECT_NEAR(p.x, 0.5f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    EXPECT_EQ(c.geometry, &map);
    FirstPointCollector wall;
    // At y = 0.5 the ray runs below the raised top and meets its side at x = 0. Cells make the
    // walls toward +x and +z, so this one comes from cell (1, 1), not from the raised cell.
    EXPECT_TRUE(map.CastRay(Ray(KineVec(-10, 0.5f, 0.5f), KineVec(20, 0, 0)), wall));
    EXPECT_NEAR(wall.point.x, 0.0f, 1e-5);
    EXPECT_NEAR(wall.normal.x, -1.0f, 1e-5);
    FirstPointCollector never;
    EXPECT_FALSE(map.CastRay(Ray(KineVec(-10, 3, 10), KineVec(20, 0, 0)), never));

    SphereRay s;
    s.origin = KineVec(0.5f, 5, 0.5f);
    s.displacement = KineVec(0, -10, 0);
    s.radius = 0.25f;
    FirstPointCollector sc;
    EXPECT_TRUE(map.CastSphere(s, sc));
    // The top is at 1 and the radius is 0.25, so the centre stops at 1.25, having fallen 3.75 of
    // 10.
    EXPECT_NEAR(sc.fraction, (5.0f - 1.25f) / 10.0f, 1e-5);

    // Flat neighbouring tops: the shared edge keeps code 0, normals may not lean past it.
    PartNode* head = nullptr;
    // The box stays 0.1 inside cell 0 on each side, so no neighbour adds triangles and the count
    // is 2.
    map.CollectParts(KineIdentity(), KineVec(-1.9f, -1, -2.9f), KineVec(-1.1f, 1, -1.1f), &head,
                     0);
    int n = 0;
    for (PartNode* q = head; q; q = q->next, ++n) {
        TriangleGeom* t = static_cast<TriangleGeom*>(q->part);
        // Bit 0x8000 must be set on both triangles; the code of edge C-A is the five bits from bit
        // 10.
        EXPECT_NE(t->edgeCode & 0x8000, 0);
        if (t->userWord == 0) {
            EXPECT_EQ((t->edgeCode >> 10) & 31, 0);  // edge C-A shared with triangle 1
        }
    }
    EXPECT_EQ(n, 2);
    FreePartList(&head);

    // A ridge along the diagonal (A and C high): the convex edge allows more lean.
    map.SetCell(0, 0, {{1, 0, 1, 0}});
    map.CollectParts(KineIdentity(), KineVec(-1.9f, -1, -2.9f), KineVec(-1.1f, 1, -1.1f), &head,
                     0);
    for (PartNode* q = head; q; q = q->next) {
        TriangleGeom* t = static_cast<TriangleGeom*>(q->part);
        if (t->userWord == 0) {
            EXPECT_GT((t->edgeCode >> 10) & 31, 0);
        }
    }
    FreePartList(&head);
}

TEST(DynamicMeshAndSpline, NeverHitButReportBounds)
{
    const float pos[] = {0, 0, 0, 1, 2, 3, -1, 0, 0};
    KineDynamicMeshDesc desc{3, pos};
    DynamicMesh mesh(&desc);
    KineVec4 mn, mx;
    mesh.GetLocalBounds(mn, mx);
    EXPECT_EQ(mn.x, -1.0f);
    EXPECT_EQ(mx.z, 3.0f);
    // Bounds follow the current positions, so a point written directly shows up without any update
    // call.
    mesh.positions[0] = KineVec(0, 10, 0);
    mesh.GetLocalBounds(mn, mx);
    EXPECT_EQ(mx.y, 10.0f);
    FirstPointCollector c;
    EXPECT_FALSE(mesh.CastRay(Ray(KineVec(0, 20, 0), KineVec(0, -40, 0)), c));
    EXPECT_EQ(mesh.Clone(), nullptr);
    EXPECT_EQ(mesh.GetMargin(), 0.0f);

    const float one[] = {1, 2, 3};
    SplineGeom rope({one, 1, 0});
    EXPECT_NEAR(rope.boxMin.x, 0.9f, 1e-6);
    EXPECT_NEAR(rope.boxMax.y, 2.1f, 1e-6);
    SplineGeom wall({one, 1, 1});
    // With a last value of 1 the box reaches 10 down from the point, 2 - 10 = -8, and x gets none
    // of the 0.1 padding seen above.
    EXPECT_FLOAT_EQ(wall.boxMin.y, -8.0f);
    EXPECT_FLOAT_EQ(wall.boxMax.x, 1.0f);
    const float path[] = {0, 0, 0, 4, 0, 0};
    SplineGeom through({path, 2, 1});
    EXPECT_FALSE(through.CastRay(Ray(KineVec(2, 0, -5), KineVec(0, 0, 10)), c));
    EXPECT_EQ(through.points->next->x, 4.0f);  // file order kept
    TriangleGeom tri[2];
    through.MakeSegmentWall(7, KineVec(0, 0, 0), KineVec(4, 0, 0), tri);
    // The second triangle of a segment adds 0x10000 to the number it was given, so 7 becomes 65543
    // and the low 16 bits still hold 7.
    EXPECT_EQ(tri[1].userWord, 7 + 0x10000);
    EXPECT_EQ(tri[0].vertices[0].y, -10.0f);
    EXPECT_EQ(tri[0].parent, &through);
}

TEST(PartCasts, FiltersAndPerBodyCasts)
{
    CompoundGeom c(2);
    BoxGeom* a = new BoxGeom(KineVec(1, 1, 1));
    BoxGeom* b = new BoxGeom(KineVec(1, 1, 1));
    c.AddChild(Placed(a, Translation(0, 0, 0)));
    c.AddChild(Placed(b, Translation(4, 0, 0)));
    c.GetChild(0)->SetGroupBits(1);
    EXPECT_EQ(a->groupBits, 1);
    PartNode* head = nullptr;
    c.CollectParts(KineIdentity(), KineVec(-10, -10, -10), KineVec(10, 10, 10), &head, 0);
    KineRay ray = Ray(KineVec(-5, 0, 0), KineVec(20, 0, 0));
    // Without the mask the ray would stop at box a, at x = -1. Its group bit 1 matches the mask,
    // so the first hit is box b at 4 - 1 = 3.
    ray.exclusionMask = 1;
    FirstPointCollector hit;
    EXPECT_TRUE(CastRayParts(head, ray, hit));
    EXPECT_NEAR(hit.point.x, 3.0f, 1e-5);  // the excluded part is skipped, the other tested
    SphereRay s;
    static_cast<KineRay&>(s) = ray;
    s.radius = 0.5f;
    FirstPointCollector sh;
    EXPECT_TRUE(CastSphereParts(head, s, sh));
    EXPECT_FALSE(CastSphereParts(nullptr, s, sh));
    FreePartList(&head);

    // A body: the ray moves into its frame and hits come back in world space.
    RigidBody body(MOTION_FIXED);
    body.SetGeom(new BoxGeom(KineVec(1, 1, 1)));
    body.matrix = QuarterY(0, 0, 10);
    FirstPointCollector bh;
    EXPECT_TRUE(Entity::CastRay(&body, Ray(KineVec(0, 0, 0), KineVec(0, 0, 20)), bh));
    // A cube looks the same after a quarter turn, so its near face is at 10 - 1 = 9. In the body's
    // frame that face points along +x, and the normal must be turned back to world -z.
    EXPECT_NEAR(bh.point.z, 9.0f, 1e-5);
    EXPECT_NEAR(bh.normal.z, -1.0f, 1e-5);
    body.geom->ClearFlags(GEOMF_QUERYABLE);
    FirstPointCollector none;
    EXPECT_FALSE(Entity::CastRay(&body, Ray(KineVec(0, 0, 0), KineVec(0, 0, 20)), none));
}

// A linear cast that reports a fixed time of impact.
class CastAgent : public Agent {
public:
    KINE_POOL_OBJECT
    CastAgent(Geom* a, Geom* b) : Agent(a, b) { ++live; }
    ~CastAgent() override { --live; }
    bool Overlap(const KineMatrix&, const KineMatrix&) override { return false; }
    void Collide(const KineMatrix&, const KineMatrix&, KineContactList&) override {}
    bool FindContact(const KineMatrix&, const KineMatrix&, KineContactList&,
                     const KineVec4&) override
    {
        return false;
    }
    bool LinearCast(const KineMatrix& a, const KineMatrix&, const KineVec4&, const KineVec4&,
                    KineContact& out, KineVec4& toi) override
    {
        startX = a.row[3].x;
        out.normal = KineVec(-1, 0, 0);
        // This point is local: the collector's matrix moves it, which the test sees as y = 0 + 7.
        out.pointA = KineVec(1, 0, 0);
        toi.x = 0.25f;
        return true;
    }
    // Counts agents in existence, so the test can tell that a cast gave back the one it made.
    static inline int live = 0;
    static inline float startX = 0;
};

// Starts from an agent table with no entries, whatever earlier tests or scenes put in
// it, and gives the table back as it was.
class CastShape : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(std::begin(KineAgentTable), std::end(KineAgentTable), saved);
        std::fill(std::begin(KineAgentTable), std::end(KineAgentTable), nullptr);
    }
    // Runs after a failed check too, so a creator installed by one test cannot reach the next.
    void TearDown() override
    {
        std::copy(std::begin(saved), std::end(saved), KineAgentTable);
    }
    KineAgentCreator saved[15 * 15] = {};
};

TEST_F(CastShape, GoesThroughTheAgentOfTheTwoKinds)
{
    // The index is the first kind times 15 plus the second: the moving sphere comes first, then
    // the box it is cast against.
    KineAgentTable[GEOM_SPHERE * 15 + GEOM_BOX] = [](Geom* a, Geom* b) -> Agent* {
        return new CastAgent(a, b);
    };
    BoxGeom box(KineVec(1, 1, 1));
    SphereGeom ball(0.5f);
    TransformGeom placed(new BoxGeom(KineVec(1, 1, 1)));
    placed.SetLocalMatrix(Translation(3, 0, 0));
    ShapeRay ray;
    ray.Init(&ball, Translation(-5, 0, 0), KineVec(10, 0, 0));
    FirstPointCollector c;
    c.matrix = Translation(0, 7, 0);
    EXPECT_TRUE(box.CastShape(ray, c));
    EXPECT_EQ(c.fraction, 0.25f);
    EXPECT_FLOAT_EQ(c.point.y, 7.0f);
    EXPECT_EQ(CastAgent::live, 0);  // the agent went back to the pool
    FirstPointCollector t;
    EXPECT_TRUE(placed.CastShape(ray, t));
    EXPECT_FLOAT_EQ(CastAgent::startX, -8.0f);  // the start moved into the child's frame
    // A triangle refuses shapes moving away from its front.
    TriangleGeom tri(KineVec(0, 0, 0), KineVec(0, 0, 1), KineVec(1, 0, 0));
    ShapeRay up;
    up.Init(&ball, Translation(0, 1, 0), KineVec(0, 1, 0));
    FirstPointCollector tc;
    EXPECT_FALSE(tri.CastShape(up, tc));
    // With the entry empty the pair has no agent, and the cast must report a miss instead of
    // calling a null creator.
    KineAgentTable[GEOM_SPHERE * 15 + GEOM_BOX] = nullptr;
    FirstPointCollector noAgent;
    EXPECT_FALSE(box.CastShape(ray, noAgent));
}

}  // namespace
