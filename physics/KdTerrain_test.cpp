/*
 * Checks the kd-tree terrain against results that can be worked out another way: a loop over every
 * triangle, a mesh with its data doubled, or a small flat grid whose counts and distances are
 * known by hand. Meshes come from the builder in the testing header, and each must stay alive
 * while a KdTerrain made from its Desc() is used. Other cases cover overlapping children, a tree
 * too deep for the stack, a terrain inside a scene and the candidate limit of part queries.
 */
#include "physics/KdTerrain.h"
#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/testing/KdTreeBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kinetest;

namespace {

// Heights stay within -3.5 and 3.5, the sum of the two amplitudes.
float Bumps(float x, float z) { return std::sin(x * 0.7f) * 1.5f + std::cos(z * 0.45f) * 2.0f; }

// The first hit over every triangle of the mesh, through the same triangle casts.
template <class Ray>
float BruteForce(KdTerrain& kd, const Ray& ray, uint32_t exclusion, bool sphere)
{
    FirstPointCollector c;
    TriangleGeom t;
    for (uint32_t f = 0; f < kd.desc.faceCount; ++f) {
        // Repeats the group test of the tree walk, so both sides consider the same faces.
        uint16_t g = kd.Surface(f).groupBits;
        if (g && (g & exclusion))
            continue;
        for (int s = 0; s < (kd.IsQuad(f) ? 2 : 1); ++s) {
            kd.MakeTerrainTriangle(f, s == 1, t);
            // Both branches are compiled for either ray type, which is why the cast is needed. The
            // flag may be true only when the argument really is a SphereRay.
            if (sphere)
                t.CastSphere(reinterpret_cast<const SphereRay&>(ray), c);
            else
                t.CastRay(ray, c);
        }
    }
    return c.fraction;
}

struct KdTerrainTest : ::testing::TestWithParam<bool> {};

TEST_P(KdTerrainTest, RayAndSphereCastsAgreeWithBruteForce)
{
    // The parameter switches the mesh between triangles and quads, so both face kinds go through
    // the same checks.
    KdTestMesh mesh = KdTestHeightField(24, 20, 1.0f, Bumps, GetParam(), 4);
    KdTerrain kd(mesh.Desc());
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> u(-14.0f, 14.0f);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        KineRay ray;
        // Origins lie at heights from 3.2 to 8.8 and targets from -4.2 to 4.2, giving a mix of
        // hits and misses. The fixed seed makes a failing index repeatable.
        ray.origin = KineVec(u(rng), 6.0f + u(rng) * 0.2f, u(rng));
        KineVec4 target = KineVec(u(rng), u(rng) * 0.3f, u(rng));
        ray.displacement =
            KineVec(target.x - ray.origin.x, target.y - ray.origin.y, target.z - ray.origin.z);
        FirstPointCollector c;
        bool hit = kd.CastRay(ray, c);
        float want = BruteForce(kd, ray, 0, false);
        ASSERT_EQ(hit, want < 1.0f) << i;
        // Exact equality is intended: both paths run the same triangle casts on the same inputs,
        // and the tree only decides which ones to skip.
        EXPECT_EQ(c.fraction, want) << i;
        hits += hit;

        SphereRay s;
        // Copies just the KineRay part, so the sphere follows the same segment; the radius is set
        // separately.
        static_cast<KineRay&>(s) = ray;
        s.radius = 0.4f;
        FirstPointCollector cs;
        bool shit = kd.CastSphere(s, cs);
        float swant = BruteForce(kd, s, 0, true);
        ASSERT_EQ(shit, swant < 1.0f) << i;
        EXPECT_EQ(cs.fraction, swant) << i;
        if (hit) {
            EXPECT_EQ(c.geometry, &kd);  // the terrain, not the temporary triangle
        }
    }
    // Guards against the comparison passing merely because nearly every ray missed.
    EXPECT_GT(hits, 100);
}

INSTANTIATE_TEST_SUITE_P(TrianglesAndQuads, KdTerrainTest, ::testing::Bool());

TEST(KdTerrain, AllHitsAndHorizontalRays)
{
    KdTestMesh mesh = KdTestHeightField(16, 16, 1.0f, Bumps, false, 3);
    KdTerrain kd(mesh.Desc());
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-9.0f, 9.0f);
    for (int i = 0; i < 100; ++i) {
        // Horizontal rays through the hills: parallel to y for every slab.
        KineRay ray;
        ray.origin = KineVec(-10, u(rng) * 0.2f, u(rng));
        // The zero y displacement exercises the parallel branch of SlabHit and the checks that
        // avoid dividing by d[k] at y splits.
        ray.displacement = KineVec(20, 0, u(rng) * 0.1f);
        AllPointCollector all;
        kd.CastRay(ray, all);
        int n = 0;
        for (FirstPointCollector* h = all.hits; h; h = h->next)
            ++n;
        FirstPointCollector first;
        kd.CastRay(ray, first);
        EXPECT_EQ(first.fraction, BruteForce(kd, ray, 0, false));
        if (first.fraction < 1.0f) {
            // Whenever the first-hit collector finds something, the collector of all hits must
            // hold at least one entry.
            EXPECT_GE(n, 1);
        }
    }
}

TEST(KdTerrain, ScaleGivesTheSameFractions)
{
    KdTestMesh mesh = KdTestHeightField(10, 10, 1.0f, Bumps, true, 2);
    KdTestMesh big = mesh;
    // Vertices, splits and leaf boxes must all double together, or the tree would no longer
    // enclose its faces. The selectors can stay, since doubling does not change which corner is
    // the extreme one.
    for (float& v : big.vertices)
        v *= 2.0f;
    for (KineKdNode& n : big.nodes) {
        n.split0 *= 2.0f;
        n.split1 *= 2.0f;
    }
    for (KineKdLeaf& l : big.leaves)
        for (int k = 0; k < 3; ++k) {
            l.min[k] *= 2.0f;
            l.max[k] *= 2.0f;
        }
    KdTerrain scaled(mesh.Desc());
    scaled.SetScale(KineVec(2, 2, 2));
    KdTerrain large(big.Desc());
    KineRay ray;
    ray.origin = KineVec(-3, 12, 2);
    ray.displacement = KineVec(5, -20, 1);
    FirstPointCollector a, b;
    ASSERT_TRUE(scaled.CastRay(ray, a));
    ASSERT_TRUE(large.CastRay(ray, b));
    // A tolerance is used because one terrain divides the ray by its scale and the other works on
    // doubled data, so rounding may differ.
    EXPECT_NEAR(a.fraction, b.fraction, 1e-6);
    KineVec4 mn, mx, bmn, bmx;
    scaled.GetLocalBounds(mn, mx);
    large.GetLocalBounds(bmn, bmx);
    EXPECT_NEAR(mn.x, bmn.x, 1e-5);
    EXPECT_NEAR(mx.y, bmx.y, 1e-5);
}

// A flat 4 x 4 grid of quads with a second surface on one face.
KdTestMesh FlatWithSurfaces()
{
    KdTestMesh m = KdTestHeightField(4, 4, 1.0f, [](float, float) { return 0.0f; }, true, 2);
    // The fields are material 3, surface tag 9 and group bits 512, the values the mask test looks
    // for.
    m.surfaces.push_back({3, 9, 512});
    for (size_t i = 0; i < m.faces.size(); ++i) {
        float mn[3], mx[3];
        m.FaceBounds(m.faces[i], mn, mx);
        // Picks the cell whose lowest corner is at x = 0, z = 0, so it spans 0 to 1 on both axes.
        if (mn[0] == 0.0f && mn[2] == 0.0f)
            m.faceSurfaces[i] = 1;
    }
    return m;
}

TEST(KdTerrain, MasksQuadsAndParts)
{
    KdTestMesh mesh = FlatWithSurfaces();
    KdTerrain kd(mesh.Desc());
    KineRay ray;
    ray.origin = KineVec(0.5f, 1, 0.5f);
    ray.displacement = KineVec(0, -2, 0);
    FirstPointCollector c;
    ASSERT_TRUE(kd.CastRay(ray, c));
    EXPECT_EQ(c.surfaceTag, 9);
    EXPECT_EQ(c.material, 3);
    // The only face under this ray has group bit 512, so excluding that bit turns the earlier hit
    // into a miss.
    ray.exclusionMask = 512;
    FirstPointCollector skipped;
    EXPECT_FALSE(kd.CastRay(ray, skipped));

    // Parts: the default query mask leaves out the 512 face; mask 0 sees every face.
    KineLocalList<void, 64> candidates;
    // The box touches the four cells around the origin. Masking 512 removes one of them with both
    // its halves, which takes 8 candidates down to 6.
    kd.QueryBox(KineVec(-0.5f, -1, -0.5f), KineVec(0.5f, 1, 0.5f), candidates, 512);
    KineLocalList<void, 64> all;
    kd.QueryBox(KineVec(-0.5f, -1, -0.5f), KineVec(0.5f, 1, 0.5f), all, 0);
    EXPECT_EQ(all.count, 8);  // four quads, two candidates each
    EXPECT_EQ(candidates.count, 6);

    PartNode* head = nullptr;
    // This box lies strictly inside the marked cell, so only the two triangles of that quad come
    // back.
    kd.CollectParts(KineIdentity(), KineVec(0.1f, -1, 0.1f), KineVec(0.9f, 1, 0.9f), &head, 0);
    int n = 0;
    for (PartNode* p = head; p; p = p->next, ++n) {
        ASSERT_EQ(p->part->kind, GEOM_TRIANGLE);
        TriangleGeom* t = static_cast<TriangleGeom*>(p->part);
        EXPECT_EQ(t->parent, &kd);
        EXPECT_EQ(t->groupBits, 512);
    }
    EXPECT_EQ(n, 2);
    // The parts were allocated for this list and have to be released by the caller.
    FreePartList(&head);
    EXPECT_EQ(head, nullptr);

    KineVec4 q;
    // The point is 2 above the sheet, so the squared distance is 4. The bound of 3 makes the
    // search box reach from y = -1 to 5, which includes the sheet.
    float d2 = kd.ClosestPoint(KineIdentity(), KineVec(1.5f, 2, 1.5f), q, 3.0f);
    EXPECT_NEAR(d2, 4.0f, 1e-5);
    EXPECT_NEAR(q.y, 0.0f, 1e-6);
    // Around x = 50 the search box meets no face, giving the fixed value for nothing found.
    EXPECT_EQ(kd.ClosestPoint(KineIdentity(), KineVec(50, 0, 0), q, 1.0f), 1.0e9f);
    EXPECT_EQ(kd.CastShape(ShapeRay{}, c), false);
}

TEST(KdTerrain, FlatLeavesGetAThinBoxOnScale)
{
    KdTestMesh mesh = FlatWithSurfaces();
    for (KineKdLeaf& l : mesh.leaves)
        l.min[1] = l.max[1] = 0.0f;
    KdTerrain kd(mesh.Desc());
    kd.SetScale(KineVec(1, 1, 1));
    KineVec4 mn, mx;
    kd.GetLocalBounds(mn, mx);
    // A zero extent is below the 0.001 limit, so SetScale moves each side out by 0.001, for 0.002
    // in total.
    EXPECT_NEAR(mx.y - mn.y, 0.002f, 1e-6);
}

TEST(KdTerrain, BothChildrenBetweenTheSplits)
{
    // Root splits x with children overlapping in [-1, 1].
    KdTestMesh m;
    uint16_t a = m.AddVertex(-2, 0, -1), b = m.AddVertex(0.5f, 0, -1), c = m.AddVertex(0.5f, 0, 1);
    uint16_t d = m.AddVertex(-0.5f, 0, -1), e = m.AddVertex(2, 0, -1), f = m.AddVertex(2, 0, 1);
    // Repeating the last corner makes v[3] equal v[2], which marks the face as a triangle.
    m.AddFace(c, b, a, a);  // low side, reaching x = 0.5
    m.AddFace(f, e, d, d);  // high side, from x = -0.5
    m.Build(1);
    ASSERT_EQ(m.nodes[0].axis, 0);
    KdTerrain kd(m.Desc());
    KineLocalList<void, 8> found;
    // The query's x range of 0 to 0.1 lies inside both face boxes, -2 to 0.5 and -0.5 to 2, so
    // missing either child would lose a face.
    kd.QueryFaces(KineVec(0, -1, -0.5f), KineVec(0.1f, 1, -0.4f), found, 0);
    EXPECT_EQ(found.count, 2);
}

TEST(KdTerrain, DeepTreesRefuseEntriesPastTheStack)
{
    // A malformed chain of 600 inner nodes that always keeps both children.
    KdTestMesh m = KdTestHeightField(1, 1, 1.0f, [](float, float) { return 0.0f; }, true, 8);
    std::vector<KineKdNode> nodes;
    const uint16_t chain = 600;
    for (uint16_t i = 0; i < chain; ++i)
        nodes.push_back({1.0e6f, -1.0e6f, chain, 1, 0});
    nodes.push_back({0, 0, 0, KINE_KD_LEAF, 0});
    m.nodes = nodes;
    KdTerrain kd(m.Desc());
    // Clears the counters first, so the refusals checked at the end come from this test.
    KineResetStats();
    KineRay ray;
    ray.origin = KineVec(0.1f, 1, 0.1f);
    ray.displacement = KineVec(0, -2, 0);
    FirstPointCollector c;
    EXPECT_TRUE(kd.CastRay(ray, c));
    KineLocalList<void, 8> found;
    kd.QueryFaces(KineVec(-1, -1, -1), KineVec(1, 1, 1), found, 0);
    EXPECT_GT(KineGetStats().kdStackRefusals, 0u);
}

TEST(KdTerrain, VolumeMassAndSubmerged)
{
    KdTestMesh mesh = FlatWithSurfaces();
    KdTerrain kd(mesh.Desc());
    EXPECT_NEAR(kd.GetVolume(), 0.0f, 1e-6);  // a flat sheet through the origin
    MassProperties mp;
    kd.GetMassProperties(2.0f, mp);
    // Inertia about y uses the x and z extents, so it is positive even for a flat sheet.
    EXPECT_GT(mp.inertia.row[1].y, 0.0f);
    KineVec4 sum;
    float v = 0, a = 0;
    kd.AddSubmerged(KineIdentity(), 1.0f, sum, v, a);
    // With water at height 1 the whole 4 by 4 sheet lies below it, so its full area of 16 is
    // counted.
    EXPECT_NEAR(a, 16.0f, 1e-4);
    Geom* clone = kd.Clone();
    // Equal pointers show that the clone refers to the same face array, so deleting it must leave
    // the mesh alone.
    EXPECT_EQ(static_cast<KdTerrain*>(clone)->desc.faces, kd.desc.faces);
    delete clone;
}

}  // namespace

namespace {

TEST(KdTerrain, SceneCastsReachTheTerrainBody)
{
    KdTestMesh mesh = KdTestHeightField(8, 8, 1.0f, Bumps, false, 4);
    KineScene scene(16);
    RigidBody* ground = new RigidBody(MOTION_FIXED);
    ground->SetGeom(new KdTerrain(mesh.Desc()));
    // The body is moved 100 along x, so the world ray at 100.5 meets the terrain at its local 0.5.
    // The direct cast below subtracts the same offset and should give the same fraction.
    ground->SetPosition(KineVec(100, 0, 0));
    scene.AddEntity(ground);
    KineRay ray;
    ray.origin = KineVec(100.5f, 10, 0.5f);
    ray.displacement = KineVec(0, -20, 0);
    FirstPointCollector c;
    EXPECT_TRUE(scene.CastRay(ray, c));
    EXPECT_EQ(c.entity, ground);
    EXPECT_EQ(c.geometry, ground->geom);
    EXPECT_NEAR(c.point.x, 100.5f, 1e-4);
    KineRay local = ray;
    local.origin.x -= 100.0f;
    FirstPointCollector direct;
    ground->geom->CastRay(local, direct);
    EXPECT_EQ(c.fraction, direct.fraction);
    // The body leaves the scene before it is deleted, so the scene does not keep a pointer to
    // freed memory.
    scene.RemoveEntity(ground);
    delete ground;
}

TEST(PartQueries, KeepTheFirst1024Candidates)
{
    TileMapGeom map;
    map.SetGrid(40.0f, 40.0f, 40, 40);
    KineResetStats();
    PartNode* head = nullptr;
    map.CollectParts(KineIdentity(), KineVec(-30, -1, -30), KineVec(30, 1, 30), &head, 0);
    int n = 0;
    for (PartNode* p = head; p; p = p->next)
        ++n;
    // 1024 candidates name 171 cells (six ids a cell); flat tops make two triangles each.
    EXPECT_EQ(n, 2 * ((1024 + 5) / 6));
    // The refusal count shows that the result was cut short by the limit and not by the size of
    // the map.
    EXPECT_GT(KineGetStats().listRefusals, 0u);
    FreePartList(&head);
}

}  // namespace
