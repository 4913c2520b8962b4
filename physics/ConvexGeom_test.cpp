/*
 * GoogleTest cases that run the convex geometries through ray casts, sphere casts, closest-point,
 * support, mass and buoyancy queries and compare the results with closed-form values. Cast tests
 * send a ray or moving sphere into a collector; the returned bool answers whether an entry was
 * hit, while the collector holds fraction, normal and point. Expected values differ by shape in
 * whether they measure to the core or to the surface that includes the margin, so a tolerance or
 * constant from one test does not carry over to another. The global singlePointFeatures is the one
 * library switch changed here, and it must be put back before other tests run.
 */
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/testing/CubeHull.h"
#include "physics/KineCast.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include "physics/testing/CastRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace kinetest;

namespace {

// One row of a ray table. RunRays reads fraction and normal only when hit is true, so miss rows
// fill them with 0 and {}.
struct CastCase {
    const char* name;
    KineVec4 origin, displacement;
    uint32_t flags;
    bool hit;
    float fraction;
    KineVec4 normal;
};

constexpr uint32_t kDefault = CAST_NORMAL | CAST_POINT;

// Uses EXPECT rather than ASSERT so that one bad row does not hide the rest; the streamed name
// tells which row failed. The tolerance covers the fraction only, normals have a fixed 1e-3.
void RunRays(Geom& g, const CastCase* cases, size_t n, float tolerance)
{
    for (size_t i = 0; i < n; ++i) {
        const CastCase& c = cases[i];
        // A new collector for each row keeps an earlier, nearer hit from affecting this one.
        FirstPointCollector col;
        bool hit = g.CastRay(Ray(c.origin, c.displacement, c.flags), col);
        EXPECT_EQ(hit, c.hit) << c.name;
        // Without a hit the collector holds nothing to compare, and a mismatch has already been
        // reported above.
        if (!c.hit || !hit)
            continue;
        EXPECT_NEAR(col.fraction, c.fraction, tolerance) << c.name;
        EXPECT_NEAR(col.normal.x, c.normal.x, 1e-3) << c.name;
        EXPECT_NEAR(col.normal.y, c.normal.y, 1e-3) << c.name;
        EXPECT_NEAR(col.normal.z, c.normal.z, 1e-3) << c.name;
    }
}

// Head-on starts 3 from the centre and meets x = -1 after 2 of 4 units, so 0.5. A tangent ray
// counts as a hit, and a start inside returns false even with CAST_EXIT, because only an entry
// makes the result true.
TEST(SphereGeom, RayCasts)
{
    SphereGeom s(1.0f);
    const CastCase cases[] = {
        {"head-on", KineVec(-3, 0, 0), KineVec(4, 0, 0), kDefault, true, 0.5f, KineVec(-1, 0, 0)},
        {"miss", KineVec(-3, 2, 0), KineVec(6, 0, 0), kDefault, false, 0, {}},
        {"grazing", KineVec(-3, 1, 0), KineVec(6, 0, 0), kDefault, true, 0.5f, KineVec(0, 1, 0)},
        {"inside", KineVec(0, 0, 0), KineVec(4, 0, 0), kDefault, false, 0, {}},
        {"inside exit", KineVec(0, 0, 0), KineVec(4, 0, 0), kDefault | CAST_EXIT, false, 0, {}},
        {"short", KineVec(-3, 0, 0), KineVec(1, 0, 0), kDefault, false, 0, {}},
        {"zero", KineVec(-3, 0, 0), KineVec(0, 0, 0), kDefault, false, 0, {}},
    };
    RunRays(s, cases, std::size(cases), 1e-5f);

    // Flag 0x04 reports the exit too.
    AllPointCollector all;
    s.CastRay(Ray(KineVec(-3, 0, 0), KineVec(6, 0, 0), kDefault | CAST_EXIT), all);
    // The exit at x = 1 (4 of 6 units) heads the list and the entry (2 of 6) follows, so list
    // order is not order along the ray.
    ASSERT_NE(all.hits, nullptr);
    EXPECT_NEAR(all.hits->fraction, 4.0f / 6.0f, 1e-5);
    ASSERT_NE(all.hits->next, nullptr);
    EXPECT_NEAR(all.hits->next->fraction, 2.0f / 6.0f, 1e-5);
    // A ray starting inside with the exit flag reports only the exit.
    AllPointCollector exitOnly;
    EXPECT_FALSE(s.CastRay(Ray(KineVec(0, 0, 0), KineVec(2, 0, 0), kDefault | CAST_EXIT),
                           exitOnly));
    ASSERT_NE(exitOnly.hits, nullptr);
    EXPECT_NEAR(exitOnly.hits->fraction, 0.5f, 1e-5);
    // A sphere wholly behind the start has no exit either.
    AllPointCollector behind;
    // Moving away from x = 3, the surface crossings lie at fractions -1 and -2, both behind the
    // start.
    s.CastRay(Ray(KineVec(3, 0, 0), KineVec(2, 0, 0), kDefault | CAST_EXIT), behind);
    EXPECT_EQ(behind.hits, nullptr);
}

TEST(SphereGeom, SphereCastsAndOverlapAtStart)
{
    SphereGeom s(1.0f);
    FirstPointCollector c;
    // The radii add up to 1.5, so the centres touch distance at x = -1.5, after 2.5 of 4 units.
    EXPECT_TRUE(s.CastSphere(Sphere(KineVec(-4, 0, 0), KineVec(4, 0, 0), 0.5f), c));
    EXPECT_NEAR(c.fraction, 2.5f / 4.0f, 1e-5);
    EXPECT_NEAR(c.normal.x, -1.0f, 1e-5);
    EXPECT_NEAR(c.point.x, -1.0f, 1e-5);  // contact point on the moving sphere

    FirstPointCollector overlap;
    // The start is already 0.5 past the touching position, which gives a negative fraction, -0.5 /
    // 4 = -0.125. CAST_NO_NEGATIVE turns such a hit into a miss.
    EXPECT_TRUE(s.CastSphere(Sphere(KineVec(-1, 0, 0), KineVec(4, 0, 0), 0.5f), overlap));
    EXPECT_LT(overlap.fraction, 0.0f);
    FirstPointCollector none;
    EXPECT_FALSE(s.CastSphere(
        Sphere(KineVec(-1, 0, 0), KineVec(4, 0, 0), 0.5f, kDefault | CAST_NO_NEGATIVE), none));

    // The generic convex sphere cast on a box honours the 0.001 start threshold.
    BoxGeom box(KineVec(1, 1, 1));
    FirstPointCollector early;
    // The gap to the face is 0.0005, so the fraction is 0.0005: positive, yet under the threshold,
    // and CAST_NO_NEGATIVE drops it as well.
    EXPECT_TRUE(box.CastSphere(Sphere(KineVec(-1.5005f, 0, 0), KineVec(1, 0, 0), 0.5f), early));
    EXPECT_LT(early.fraction, 0.001f);
    FirstPointCollector skipped;
    EXPECT_FALSE(box.CastSphere(
        Sphere(KineVec(-1.5005f, 0, 0), KineVec(1, 0, 0), 0.5f, kDefault | CAST_NO_NEGATIVE),
        skipped));
}

TEST(BoxGeom, SphereCastsFaceOnHitFromEveryStart)
{
    // A thin wall met face on: the nearest feature is a face whose four
    // corners the point query reaches one by one.
    BoxGeom wall(KineVec(0.1f, 1.0f, 2.0f));
    const float margin = wall.GetMargin();
    // Each start stays within the face, even y = -0.9 with radius 0.08 (0.98 of 1.0), so one
    // fraction, 0.82 / 4 = 0.205, and one normal fit them all.
    for (float y : {-0.25f, 0.0f, 0.5f, -0.9f})
        for (float z : {0.0f, 0.3f, -0.5f, 1.5f}) {
            FirstPointCollector c;
            ASSERT_TRUE(wall.CastSphere(Sphere(KineVec(-1, y, z), KineVec(4, 0, 0), 0.08f), c)) << y << "," << z;
            EXPECT_NEAR(c.fraction, (1.0f - 0.1f - 0.08f) / 4.0f, margin) << y << "," << z;
            EXPECT_NEAR(c.normal.x, -1.0f, 1e-3f);
        }
}

TEST(SphereGeom, VolumeMassSubmerged)
{
    SphereGeom s(2.0f);
    // 12.566316 is four times KINE_PI. An exact pi would differ by about 1.5e-4 here and miss the
    // tolerance.
    EXPECT_NEAR(s.GetVolume(), 8.0f * 12.566316f / 3.0f, 1e-4);
    MassProperties mp;
    s.GetMassProperties(5.0f, mp);
    EXPECT_FLOAT_EQ(mp.inertia.row[0].x, 0.4f * 5 * 4);
    EXPECT_FLOAT_EQ(mp.inertia.row[0].y, 0.0f);

    KineMatrix m = KineIdentity();
    KineVec4 sum;
    float volume = 0, area = 0;
    s.AddSubmerged(m, 0.0f, sum, volume, area);  // half under water
    EXPECT_NEAR(volume, 2 * 1.0461458f * 8, 1e-4);
    // Only the wetted curved surface counts, 2 * pi * r * r with r = 2; the flat cut at the water
    // line is not included.
    EXPECT_NEAR(area, 6.283158f * 4, 1e-4);
    // The sum is weighted by volume, so dividing by the volume gives the centroid, which lies
    // below the centre.
    EXPECT_LT(sum.y / volume, 0.0f);
    float v2 = 0, a2 = 0;
    KineVec4 s2;
    s.AddSubmerged(m, -3.0f, s2, v2, a2);  // above the water
    EXPECT_EQ(v2, 0.0f);
    // ClosestPoint measures to the core: the centre.
    KineVec4 q;
    // The result is a squared distance, 3 * 3 = 9; measured to the surface it would be 1.
    EXPECT_NEAR(s.ClosestPoint(m, KineVec(3, 0, 0), q, 1.0e9f), 9.0f, 1e-4);
    EXPECT_NEAR(q.x, 0.0f, 1e-5);
}

// Unlike the sphere, a box reports a start inside as a hit at fraction 0, with the normal against
// the ray. In the diagonal row x = -1 and y = -2 are reached together at 0.5, and the tie goes to
// x. The tiny displacement does cross the face but is expected to miss.
TEST(BoxGeom, RayCasts)
{
    BoxGeom b(KineVec(1, 2, 3));
    const CastCase cases[] = {
        {"x face", KineVec(-5, 0, 0), KineVec(10, 0, 0), kDefault, true, 0.4f, KineVec(-1, 0, 0)},
        {"y face", KineVec(0, 6, 0), KineVec(0, -8, 0), kDefault, true, 0.5f, KineVec(0, 1, 0)},
        {"miss", KineVec(-5, 3, 0), KineVec(10, 0, 0), kDefault, false, 0, {}},
        {"inside", KineVec(0, 0, 0), KineVec(10, 0, 0), kDefault, true, 0.0f, KineVec(-1, 0, 0)},
        {"parallel inside slab", KineVec(-5, 1.9f, 0), KineVec(10, 0.0005f, 0), kDefault, true,
         0.4f, KineVec(-1, 0, 0)},
        {"parallel outside slab", KineVec(-5, 2.1f, 0), KineVec(10, 0.0005f, 0), kDefault, false,
         0, {}},
        {"tiny displacement", KineVec(-1.0001f, 0, 0), KineVec(0.0003f, 0, 0), kDefault, false,
         0, {}},
        {"behind", KineVec(5, 0, 0), KineVec(10, 0, 0), kDefault, false, 0, {}},
        {"diagonal edge", KineVec(-2, -3, 0), KineVec(2, 2, 0), kDefault, true, 0.5f,
         KineVec(-1, 0, 0)},
    };
    RunRays(b, cases, std::size(cases), 1e-5f);

    AllPointCollector all;
    EXPECT_TRUE(b.CastRay(Ray(KineVec(-5, 0, 0), KineVec(10, 0, 0), kDefault | CAST_EXIT), all));
    ASSERT_NE(all.hits, nullptr);
    EXPECT_NEAR(all.hits->fraction, 0.6f, 1e-6);
    EXPECT_NEAR(all.hits->normal.x, 1.0f, 1e-6);
}

TEST(BoxGeom, MarginBoundsMassAndFeatures)
{
    BoxGeom big(KineVec(1, 2, 3));
    EXPECT_FLOAT_EQ(big.GetMargin(), 0.005f);
    EXPECT_FLOAT_EQ(big.core.x, 0.995f);
    BoxGeom thin(KineVec(1, 0.004f, 1));
    // A half extent below the usual 0.005 shrinks the margin to 0.0039, leaving a core of 0.0001
    // on that axis.
    EXPECT_NEAR(thin.GetMargin(), 0.0039f, 1e-7);
    BoxGeom flat(KineVec(1, 0, 1));  // a zero-size axis: margin below zero, core keeps the size
    EXPECT_LT(flat.GetMargin(), 0.0f);
    EXPECT_EQ(flat.GetVolume(), 0.0f);

    EXPECT_FLOAT_EQ(big.GetVolume(), 48.0f);
    MassProperties mp;
    big.GetMassProperties(3.0f, mp);
    EXPECT_FLOAT_EQ(mp.inertia.row[0].x, 3.0f * (4 + 9) / 3.0f);
    EXPECT_FLOAT_EQ(mp.inertia.row[3].w, 1.0f);

    KineMatrix m = KineIdentity();
    // Rows 0 to 2 hold the images of the local axes and row 3 the translation. Local y, half size
    // 2, now lies along world x, so the minimum is 10 - 2 = 8.
    m.row[0] = KineVec(0, 1, 0, 0);  // turned a quarter about z
    m.row[1] = KineVec(-1, 0, 0, 0);
    m.row[3] = KineVec(10, 0, 0, 1);
    KineVec4 mn, mx;
    big.GetWorldBounds(m, mn, mx);
    EXPECT_FLOAT_EQ(mn.x, 8.0f);
    EXPECT_FLOAT_EQ(mx.y, 1.0f);
    // The generic bounds agree with the box's own.
    KineVec4 gmn, gmx;
    // The qualified call bypasses the virtual override and runs the base class version.
    big.Geom::GetWorldBounds(m, gmn, gmx);
    EXPECT_FLOAT_EQ(gmn.x, mn.x);
    EXPECT_FLOAT_EQ(gmx.z, mx.z);

    SupportFeature f;
    big.GetSupportFeature(KineIdentity(), KineVec(0, 0, -1), 0, f);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.flipped, 1);
    // Face corners lie on the full extents, -3 and not the core's -2.995.
    EXPECT_FLOAT_EQ(f.points[0].z, -3.0f);
    EXPECT_FLOAT_EQ(f.normal.z, -1.0f);

    KineVec4 q;
    // The point is the centre of the moved box, and a point inside gives 0. The next query gives
    // (3 - 1) squared = 4, measured to the full extents, even though the bound passed is 0.
    EXPECT_FLOAT_EQ(big.ClosestPoint(m, KineVec(10, 0, 0), q, 0), 0.0f);
    EXPECT_FLOAT_EQ(big.ClosestPoint(KineIdentity(), KineVec(3, 0, 0), q, 0), 4.0f);

    // A fully submerged box adds its volume.
    KineVec4 sum;
    float volume = 0, area = 0;
    big.AddSubmerged(KineIdentity(), 100.0f, sum, volume, area);
    EXPECT_NEAR(volume, 48.0f, 1e-3);
    EXPECT_NEAR(area, 2 * (2 * 4 + 4 * 6 + 2 * 6), 1e-3);
    EXPECT_NEAR(sum.y / volume, 0.0f, 1e-3);
    float half = 0, a2 = 0;
    KineVec4 s2;
    big.AddSubmerged(KineIdentity(), 0.0f, s2, half, a2);
    EXPECT_NEAR(half, 24.0f, 1e-3);
}

// A start within the radius is a hit at 0 only when moving inward: x = -0.3 heading +x hits, x =
// 0.3 heading +x misses. A start on the core segment misses.
TEST(CapsuleGeom, QueriesAndDegenerateHeight)
{
    CapsuleGeom c(0.5f, 1.0f);
    const CastCase cases[] = {
        {"side", KineVec(-3, 0, 0), KineVec(6, 0, 0), kDefault, true, 2.5f / 6.0f,
         KineVec(-1, 0, 0)},
        {"cap", KineVec(0, 4, 0), KineVec(0, -4, 0), kDefault, true, 2.5f / 4.0f,
         KineVec(0, 1, 0)},
        {"miss", KineVec(-3, 0, 1), KineVec(6, 0, 0), kDefault, false, 0, {}},
        {"grazing parallel", KineVec(-3, 0, 0.5f), KineVec(0, 0, 0), kDefault, false, 0, {}},
        {"start in core", KineVec(0, 0.2f, 0), KineVec(3, 0, 0), kDefault, false, 0, {}},
        {"start in skin", KineVec(0.3f, 0, 0), KineVec(3, 0, 0), kDefault, false, 0, {}},
        {"start in skin moving in", KineVec(-0.3f, 0, 0), KineVec(3, 0, 0), kDefault, true, 0.0f,
         KineVec(-1, 0, 0)},
    };
    // The capsule has no CastRay of its own, so these rows exercise the generic convex one, with a
    // wider tolerance than the 1e-5 used for sphere and box.
    RunRays(c, cases, std::size(cases), 2e-4f);

    KineVec4 mn, mx;
    c.GetLocalBounds(mn, mx);
    EXPECT_FLOAT_EQ(mx.y, 1.5f);
    // pi * r * r * (4/3 * r + 2 * halfHeight): the two caps form one sphere, and the cylinder is
    // twice halfHeight long.
    EXPECT_NEAR(c.GetVolume(), 0.25f * 3.141579f * (4.0f / 3.0f * 0.5f + 2.0f), 1e-5);
    c.AddFlags(GEOMF_MASSLESS);
    EXPECT_EQ(c.GetVolume(), 0.0f);

    CapsuleGeom ball(0.5f, -2.0f);  // negative height: a sphere
    EXPECT_EQ(ball.halfHeight, 0.0f);
    KineVec4 q;
    // The capsule measures to its surface, (2 - 0.5) squared = 2.25, whereas the sphere measures
    // to its centre.
    EXPECT_NEAR(ball.ClosestPoint(KineIdentity(), KineVec(0, 2, 0), q, 0), 2.25f, 1e-5);
    EXPECT_NEAR(q.y, 0.5f, 1e-5);

    SupportFeature f;
    c.GetSupportFeature(KineIdentity(), KineVec(1, 0, 0), 0, f);
    EXPECT_EQ(f.count, 2);
    singlePointFeatures = true;
    // With the switch on, witness is an input: the single feature point is copied from it, hence
    // the recognisable 7.
    f.witness = KineVec(7, 7, 7);
    c.GetSupportFeature(KineIdentity(), KineVec(1, 0, 0), 0, f);
    // Restored before the checks, so no failure can leave the switch on for later tests.
    singlePointFeatures = false;
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.points[0].x, 7.0f);
}

TEST(ConvexGeom, SphereCastsAgreeWithTheAnalyticSphere)
{
    // A capsule of zero height is a sphere: the generic cast must land where the
    // sphere's own analytic cast does.
    CapsuleGeom cap(1.0f, 0.0f);
    SphereGeom ball(1.0f);
    const KineVec4 starts[] = {KineVec(-4, 0.3f, 0), KineVec(0, 5, 0.5f), KineVec(2, -3, 1)};
    for (const KineVec4& o : starts) {
        // Twice the way to the origin sends each path through the centre, which makes the normals
        // radial. The first start is 4.011 away, so it hits at (4.011 - 1.25) / 8.022, about
        // 0.344.
        KineVec4 d = KineVec(-o.x * 2, -o.y * 2, -o.z * 2);
        FirstPointCollector a, b;
        ASSERT_TRUE(cap.CastSphere(Sphere(o, d, 0.25f), a));
        ASSERT_TRUE(ball.CastSphere(Sphere(o, d, 0.25f), b));
        EXPECT_NEAR(a.fraction, b.fraction, 2e-3);
        EXPECT_NEAR(a.normal.x, b.normal.x, 1e-2);
        EXPECT_NEAR(a.normal.y, b.normal.y, 1e-2);
    }
}

TEST(EllipsoidGeom, CharacterShape)
{
    RigidBody body(MOTION_FIXED);
    // The arguments act as radius and full height: 2.0 becomes a half height of 1.0, and both core
    // radii lose the 0.005 margin, which the bounds add back.
    Entity::SetEllipsoidGeom(&body, 0.5f, 2.0f);
    ASSERT_NE(body.geom, nullptr);
    EllipsoidGeom* e = static_cast<EllipsoidGeom*>(body.geom);
    EXPECT_EQ(e->kind, GEOM_ELLIPSOID);
    EXPECT_FLOAT_EQ(e->radii.x, 0.495f);
    EXPECT_FLOAT_EQ(e->radii.y, 0.995f);
    EXPECT_EQ(e->flags & GEOMF_QUERYABLE, 0);
    EXPECT_NE(e->flags & GEOMF_CHARACTER, 0);
    KineVec4 mn, mx;
    e->GetLocalBounds(mn, mx);
    EXPECT_FLOAT_EQ(mx.x, 0.5f);
    EXPECT_FLOAT_EQ(mx.y, 1.0f);

    FirstPointCollector c;
    // A cast made directly on the geometry still hits although GEOMF_QUERYABLE is clear. The top
    // is at y = 1, so 4 of 5 units.
    EXPECT_TRUE(e->CastRay(Ray(KineVec(0, 5, 0), KineVec(0, -5, 0)), c));
    EXPECT_NEAR(c.fraction, 0.8f, 2e-4);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3);
    MassProperties mp;
    e->GetMassProperties(1.0f, mp);
    // The inertia comes from the core radii; the full radii would give 0.25 instead of about
    // 0.247.
    EXPECT_NEAR(mp.inertia.row[0].x, 0.2f * (0.995f * 0.995f + 0.495f * 0.495f), 1e-6);
}

TEST(GhkSkin, GrowsTheWrappedShape)
{
    BoxGeom box(KineVec(1, 1, 1));
    // The skin keeps a pointer to the box, so the box must outlive it.
    GhkSkin skin(&box, 0.5f);
    KineVec4 p;
    int16_t hint = -1;
    // The direction has length 2, yet the support point moves out by exactly 0.5, so the skin must
    // not scale with the direction's length.
    skin.Support(KineVec(2, 0, 0), p, hint);
    EXPECT_FLOAT_EQ(p.x, 0.995f + 0.5f);
    EXPECT_EQ(skin.GetMargin(), box.GetMargin());
    EXPECT_EQ(skin.Clone(), nullptr);
    FirstPointCollector c;
    EXPECT_TRUE(skin.CastRay(Ray(KineVec(-5, 0.2f, 0.1f), KineVec(10, 0, 0)), c));
    EXPECT_NEAR(c.fraction, (5.0f - 1.5f) / 10.0f, 2e-4);
}

TEST(ConvexMesh, CubeHull)
{
    kinetest::CubeHull cube;
    ConvexMesh mesh(&cube.hull);
    KineVec4 mn, mx;
    mesh.GetLocalBounds(mn, mx);
    EXPECT_FLOAT_EQ(mx.x, 1.005f);
    // The volume is that of the hull without its margin, 2 * 2 * 2; with the margin it would be
    // about 8.12.
    EXPECT_NEAR(mesh.GetVolume(), 8.0f, 1e-4);

    KineVec4 p;
    // -1 means no starting vertex. The call writes back the vertex found, which the next query can
    // start from.
    int16_t start = -1;
    mesh.Support(KineVec(1, 1, 1), p, start);
    EXPECT_EQ(start, 7);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    int16_t again = start;
    mesh.Support(KineVec(1, 1, 1), p, again);
    EXPECT_EQ(again, 7);
    // A plateau: neighbours no better than the current vertex are not taken.
    int16_t flat = 0;
    mesh.Support(KineVec(0, 0, 0), p, flat);
    EXPECT_EQ(flat, 0);

    FirstPointCollector c;
    EXPECT_TRUE(mesh.CastRay(Ray(KineVec(-5, 0.1f, 0.2f), KineVec(10, 0, 0)), c));
    EXPECT_NEAR(c.fraction, (5.0f - 1.005f) / 10.0f, 2e-4);

    SupportFeature f;
    mesh.GetSupportFeature(KineIdentity(), KineVec(0, 1, 0), -1, f);
    EXPECT_EQ(f.count, 4);
    EXPECT_NEAR(f.normal.y, 1.0f, 1e-6);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(f.points[i].y, 1.0f);

    mesh.SetScale(KineVec(2, 1, 1));
    EXPECT_NEAR(mesh.GetVolume(), 16.0f, 1e-4);
    MassProperties mp;
    mp.centreOfMass = KineVec(0, 0, 0);
    mesh.GetMassProperties(1.0f, mp);
    // For a solid box of mass 1 this is (hy * hy + hz * hz) / 3. Scaling x by 2 leaves this entry
    // alone and raises the y entry to (4 + 1) / 3.
    EXPECT_NEAR(mp.inertia.row[0].x, 1.0f / 3 + 1.0f / 3, 1e-5);
    EXPECT_NEAR(mp.inertia.row[1].y, 4.0f / 3 + 1.0f / 3, 1e-5);
    Geom* clone = mesh.Clone();
    KineVec4 s;
    clone->GetScale(s);
    // The clone starts at scale 1 while the original keeps 2. The caller owns the clone and
    // deletes it.
    EXPECT_EQ(s.x, 1.0f);
    delete clone;
}

}  // namespace

namespace {

// Entry fraction of a ray into a capsule along y, exactly; 2 on a miss.
float CapsuleEntry(const KineVec4& o, const KineVec4& d, float r, float h)
{
    float best = 2.0f;
    // Quadratic in the xz plane with the half-b form, a*t*t + 2*b*t + c = 0, so the root needs no
    // factors of 2 or 4.
    float a = d.x * d.x + d.z * d.z, b = o.x * d.x + o.z * d.z, c = o.x * o.x + o.z * o.z - r * r;
    // a is 0 for a ray parallel to the axis; it would divide by zero, and such a ray can enter
    // only through a cap.
    if (a > 0.0f && b * b - a * c >= 0.0f) {
        float t = (-b - std::sqrt(b * b - a * c)) / a;
        float y = o.y + t * d.y;
        // The root belongs to an endless cylinder, so it counts only between the cap centres.
        if (t >= 0.0f && t <= 1.0f && std::fabs(y) <= h)
            best = t;
    }
    // Whole spheres may stand in for the caps: they lie inside the capsule, so from an outside
    // start neither can be entered before the capsule itself, and the smallest root is the entry.
    for (float cy : {h, -h}) {
        KineVec4 oc = KineVec(o.x, o.y - cy, o.z);
        float A = d.x * d.x + d.y * d.y + d.z * d.z;
        float B = oc.x * d.x + oc.y * d.y + oc.z * d.z;
        float C = oc.x * oc.x + oc.y * oc.y + oc.z * oc.z - r * r;
        if (B * B - A * C < 0.0f)
            continue;
        float t = (-B - std::sqrt(B * B - A * C)) / A;
        if (t >= 0.0f && t <= 1.0f && t < best)
            best = t;
    }
    return best;
}

TEST(ConvexGeom, CapsuleRaysAgreeWithTheExactEntry)
{
    CapsuleGeom cap(0.7f, 1.2f);
    // The fixed seed repeats the same rays on each run, though the distribution's values may
    // differ between standard libraries.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        KineVec4 o = KineVec(4 * u(rng), 4 * u(rng), 4 * u(rng));
        if (std::fabs(o.x) < 1.5f && std::fabs(o.z) < 1.5f)
            o.x += 3.0f;  // start outside
        KineVec4 target = KineVec(u(rng), 2 * u(rng), u(rng));
        // Doubling the offset puts the target at fraction 0.5, so the ray runs on well past it.
        KineVec4 d = KineVec(2 * (target.x - o.x), 2 * (target.y - o.y), 2 * (target.z - o.z));
        FirstPointCollector c;
        bool hit = cap.CastRay(Ray(o, d), c);
        float want = CapsuleEntry(o, d, 0.7f, 1.2f);
        // Entries within 0.01 of the start are left unjudged. A miss arrives here as 2 and takes
        // the other branch.
        if (want <= 1.0f && want > 0.01f) {
            EXPECT_TRUE(hit) << i;
            if (hit) {
                EXPECT_NEAR(c.fraction, want, 2e-3) << i;
            }
            ++hits;
        } else if (want > 1.0f) {
            EXPECT_FALSE(hit) << i;
        }
    }
    // Guards against a loop that passes because hardly any ray was expected to hit.
    EXPECT_GT(hits, 100);
}

}  // namespace
