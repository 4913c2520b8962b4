/*
 * Checks the triangle's casts, support features, contact filtering and submerged sums against
 * values worked out by hand, mostly on the flat triangle from Flat(). Sphere casts get a second
 * check on random sweeps, where TouchByBisection finds the touch time from distances alone and
 * shares no code with the cast's quadratics.
 */
#include "physics/ConvexGeom.h"
#include "physics/KineCast.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"

#include "physics/testing/CastRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kinetest;

namespace {

// Upward-facing triangle in the y = 0 plane ((P1 - P0) x (P2 - P0) points up).
TriangleGeom Flat() { return TriangleGeom(KineVec(0, 0, 0), KineVec(0, 0, 1), KineVec(1, 0, 0)); }

// "on the edge" has u + v = 1 and still counts, while "outside" has 1.6. "short" would need t = 2,
// and "in plane" makes the divisor zero.
TEST(TriangleGeom, RayCasts)
{
    TriangleGeom t = Flat();
    struct Case {
        const char* name;
        KineVec4 o, d;
        uint32_t flags;
        bool hit;
        float fraction;
    } cases[] = {
        {"front", KineVec(0.2f, 1, 0.2f), KineVec(0, -2, 0), 3, true, 0.5f},
        {"back", KineVec(0.2f, -1, 0.2f), KineVec(0, 2, 0), 3, false, 0},
        {"back with exit flag", KineVec(0.2f, -1, 0.2f), KineVec(0, 2, 0), 7, true, 0.5f},
        {"in plane", KineVec(-1, 0, 0.2f), KineVec(3, 0, 0), 3, false, 0},
        {"outside", KineVec(0.8f, 1, 0.8f), KineVec(0, -2, 0), 3, false, 0},
        {"on the edge", KineVec(0.5f, 1, 0.5f), KineVec(0, -2, 0), 3, true, 0.5f},
        {"short", KineVec(0.2f, 1, 0.2f), KineVec(0, -0.5f, 0), 3, false, 0},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh collector: a hit lowers its fraction, which later hits would
        // then have to beat.
        FirstPointCollector col;
        EXPECT_EQ(t.CastRay(Ray(c.o, c.d, c.flags), col), c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(col.fraction, c.fraction, 1e-6) << c.name;
        }
    }
    // A degenerate triangle never hits.
    TriangleGeom line(KineVec(0, 0, 0), KineVec(1, 0, 0), KineVec(2, 0, 0));
    // The three corners lie on the x axis, so their cross product is zero and both casts have to
    // leave before dividing by it.
    FirstPointCollector col;
    EXPECT_FALSE(line.CastRay(Ray(KineVec(1, 1, 0), KineVec(0, -2, 0)), col));
    SphereRay s;
    s.origin = KineVec(1, 1, 0);
    s.displacement = KineVec(0, -2, 0);
    s.radius = 0.1f;
    EXPECT_FALSE(line.CastSphere(s, col));
}

// From 2 up and moving 4 down, a centre that touches at height h has fraction (2 - h) / 4. Over
// the face h is 0.5, giving 0.375. Beside the edge the centre is 0.3 off, so h = sqrt(0.25 - 0.09)
// = 0.4, the fraction is 0.4 and the normal is (0, 0.4, -0.3) / 0.5.
TEST(TriangleGeom, SphereCastsFaceEdgeCorner)
{
    TriangleGeom t = Flat();
    struct Case {
        const char* name;
        KineVec4 o, d;
        uint32_t flags;
        bool hit;
        float fraction;
        KineVec4 normal;
    } cases[] = {
        {"face", KineVec(0.2f, 2, 0.2f), KineVec(0, -4, 0), 3, true, 1.5f / 4, KineVec(0, 1, 0)},
        {"edge", KineVec(0.5f, 2, -0.3f), KineVec(0, -4, 0), 3, true,
         (2.0f - std::sqrt(0.25f - 0.09f)) / 4, KineVec(0, 0.8f, -0.6f)},
        {"corner", KineVec(-0.3f, 2, -0.3f), KineVec(0, -4, 0), 3, true,
         (2.0f - std::sqrt(0.25f - 0.18f)) / 4, KineVec(-0.3f / 0.5f, std::sqrt(0.07f) / 0.5f,
                                                        -0.3f / 0.5f)},
        {"miss", KineVec(2, 2, 2), KineVec(0, -4, 0), 3, false, 0, {}},
        {"moving away", KineVec(0.2f, 2, 0.2f), KineVec(0, 4, 0), 3, false, 0, {}},
        {"sliding", KineVec(0.2f, 0.4f, 0.2f), KineVec(1, 0, 0), 3, false, 0, {}},
        {"overlap at start", KineVec(0.2f, 0.3f, 0.2f), KineVec(0, -1, 0), 3, true, 0.0f,
         KineVec(0, 1, 0)},
        {"overlap refused", KineVec(0.2f, 0.3f, 0.2f), KineVec(0, -1, 0), 11, false, 0, {}},
    };
    // "overlap at start" has a plane time of (0.3 - 0.5) / 1 = -0.2, which is reported as 0; flags
    // 11 turns the same start into a miss. "sliding" already reaches the plane but moves parallel
    // to it, so it is no hit.
    for (const Case& c : cases) {
        SphereRay s;
        s.origin = c.o;
        s.displacement = c.d;
        s.radius = 0.5f;
        s.flags = c.flags;
        FirstPointCollector col;
        EXPECT_EQ(t.CastSphere(s, col), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_NEAR(col.fraction, c.fraction, 1e-5) << c.name;
        EXPECT_NEAR(col.normal.x, c.normal.x, 1e-4) << c.name;
        EXPECT_NEAR(col.normal.y, c.normal.y, 1e-4) << c.name;
        EXPECT_NEAR(col.normal.z, c.normal.z, 1e-4) << c.name;
    }
}

// The earliest touch time of a sphere against a triangle found by bisection on
// the exact distance: a check of the staged cast on random sweeps.
float TouchByBisection(const TriangleGeom& t, const KineVec4& o, const KineVec4& d, float r)
{
    auto dist = [&](float s) {
        KineVec4 p = KineVec(o.x + s * d.x, o.y + s * d.y, o.z + s * d.z);
        KineVec4 q;
        KineClosestPointOnTriangle(p, t.vertices[0], t.vertices[1], t.vertices[2], q);
        return std::sqrt(RyVecDistSqr(p.Data(), q.Data(), nullptr));
    };
    // The walk stops at the first sample within r, so a graze shorter than 1/2000 of the sweep can
    // slip between samples.
    const int steps = 2000;
    float prev = 0.0f;
    for (int i = 1; i <= steps; ++i) {
        float s = (float)i / steps;
        if (dist(s) <= r) {
            float lo = prev, hi = s;
            // hi stays within r while lo stays before the touch, and 40 halvings go past float
            // resolution. If the start itself overlaps, hi closes in on 0.
            for (int k = 0; k < 40; ++k) {
                float mid = (lo + hi) * 0.5f;
                (dist(mid) <= r ? hi : lo) = mid;
            }
            return hi;
        }
        prev = s;
    }
    return -1.0f;
}

TEST(TriangleGeom, SphereCastAgreesWithBisection)
{
    // The triangle is tilted, but its winding normal still points mostly to +y, so the downward
    // sweeps meet its front.
    TriangleGeom t(KineVec(0, 0, 0), KineVec(0.3f, 0.2f, 2), KineVec(2, -0.1f, 0.4f));
    // With a fixed seed a failing index i stands for the same sweep when the test is run again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        // Starts lie at heights 1 to 3 and the triangle reaches no higher than 0.2, so a radius of
        // 0.3 does not overlap at the start.
        KineVec4 o = KineVec(1 + 2 * u(rng), 2 + u(rng), 1 + 2 * u(rng));
        KineVec4 target = KineVec(1 + 1.5f * u(rng), 0, 1 + 1.5f * u(rng));
        // Stretching y by 1.5 carries the sweep through y = 0 instead of ending there: a start at
        // height 2 ends at -1.
        KineVec4 d = KineVec(target.x - o.x, (target.y - o.y) * 1.5f, target.z - o.z);
        SphereRay s;
        s.origin = o;
        s.displacement = d;
        s.radius = 0.3f;
        FirstPointCollector col;
        bool hit = t.CastSphere(s, col);
        float want = TouchByBisection(t, o, d, 0.3f);
        EXPECT_EQ(hit, want >= 0.0f) << i;
        if (hit && want >= 0.0f) {
            EXPECT_NEAR(col.fraction, want, 2e-3) << i;
            ++hits;
        }
    }
    // Agreed misses pass the loop as well; this makes sure that enough sweeps really compared
    // times.
    EXPECT_GT(hits, 50);
}

TEST(TriangleGeom, SupportTiesAndFeatures)
{
    TriangleGeom t = Flat();
    KineVec4 p;
    int16_t f = -1;
    // The three dot products are 0: vertex 1 wins the tie with 0, then 2 wins the tie with 1.
    t.Support(KineVec(0, 1, 0), p, f);  // perpendicular to the whole triangle
    EXPECT_EQ(f, 2);
    TriangleGeom u(KineVec(0, 0, 0), KineVec(0, 0, 1), KineVec(-1, 0, 0));
    u.Support(KineVec(1, 0, 0), p, f);  // P0 and P1 tie
    EXPECT_EQ(f, 1);
    SupportFeature sf;
    t.userWord = 42;
    t.GetSupportFeature(KineIdentity(), KineVec(0, 1, 0), 0, sf);
    EXPECT_EQ(sf.count, 3);
    EXPECT_EQ(sf.featureId, 42);
    EXPECT_EQ(sf.flipped, 1);
    EXPECT_NEAR(sf.normal.y, -1.0f, 1e-6);  // opposite to the face normal of the casts
    EXPECT_EQ(t.GetMargin(), 0.0f);
    EXPECT_EQ(t.GetVolume(), 0.0f);
}

TEST(TriangleGeom, AcceptContactAtSharedEdges)
{
    // Face normal of (P1 - P0) x (P2 - P1) for this triangle is +y.
    TriangleGeom t = Flat();
    KineVec4 n = KineVec(0, 1, 0);
    EXPECT_TRUE(t.AcceptContact(KineIdentity(), n, -0.1f, 0));  // no codes: accepted as given

    t.edgeCode = 0x8000;  // every edge 90 degrees
    KineVec4 down = KineVec(0, -1, 0);
    // Refusal takes both a distance of 0 or less and a normal against the face.
    EXPECT_FALSE(t.AcceptContact(KineIdentity(), down, -0.01f, 0));
    KineVec4 up = KineVec(0, 1, 0);
    EXPECT_TRUE(t.AcceptContact(KineIdentity(), up, -0.01f, 0));
    // The limit for code 0 falls about 7e-6 short of a right angle, so even a straight normal goes
    // through the bending steps and needs a tolerance.
    EXPECT_NEAR(up.y, 1.0f, 1e-6);

    // A normal leaning out past edge 0 (P0 -> P1 along +z, outward -x) is pulled back.
    float s = std::sqrt(0.5f);
    KineVec4 lean = KineVec(-s, s, 0);
    EXPECT_TRUE(t.AcceptContact(KineIdentity(), lean, 0.01f, 0));
    EXPECT_NEAR(lean.x, 0.0f, 1e-5);
    EXPECT_NEAR(lean.y, 1.0f, 1e-5);
    // The second body sees the normal negated both ways.
    KineVec4 second = KineVec(s, -s, 0);
    // Negated on entry this is the same case as lean, and the bent result is negated again on the
    // way out.
    EXPECT_TRUE(t.AcceptContact(KineIdentity(), second, 0.01f, 1));
    EXPECT_NEAR(second.y, -1.0f, 1e-5);
}

TEST(TriangleGeom, Submerged)
{
    // Downward-facing horizontal triangle at depth 2: area x D / 3 of volume.
    TriangleGeom t(KineVec(0, -2, 0), KineVec(1, -2, 0), KineVec(0, -2, 1));
    KineVec4 sum;
    float v = 0, a = 0;
    t.AddSubmerged(KineIdentity(), 0.0f, sum, v, a);
    EXPECT_NEAR(v, 0.5f * 2 / 3, 1e-6);
    EXPECT_NEAR(a, 0.5f, 1e-6);
    float v2 = 0, a2 = 0;
    // A surface at -5 lies below the whole triangle, so nothing may be added.
    t.AddSubmerged(KineIdentity(), -5.0f, sum, v2, a2);
    EXPECT_EQ(v2, 0.0f);
    // One corner below: one tetrahedron of the clipped corner.
    TriangleGeom one(KineVec(0, -1, 0), KineVec(1, 1, 0), KineVec(0, 1, 1));
    // Edges (1, 2, 0) and (0, 2, 1) have the cross product (2, -1, 2) of length 3, so the face
    // measures 1.5. The surface cuts both edges from the low corner at half their length, which
    // leaves 1.5 / 4 = 0.375 under water.
    float v3 = 0, a3 = 0;
    one.AddSubmerged(KineIdentity(), 0.0f, sum, v3, a3);
    EXPECT_NEAR(a3, 0.375f, 1e-6);  // a quarter of the face lies below
    EXPECT_GT(v3, 0.0f);
}

}  // namespace
