/*
 * Checks the collision agents from the outside: geometries are placed by pose matrices, an agent
 * is built directly or through the table, and the contacts it appends to a buffer are compared
 * with values worked out by hand or by brute force. The fixture refills the agent table and resets
 * the statistics before each test. Expected depths are positive for overlap and negative for a
 * gap. Since agents append, a buffer that already holds contacts has its count set back to zero
 * before it is used again.
 */
#include "physics/ComplexAgent.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexAgent.h"
#include "physics/ConvexGeom.h"
#include "physics/KineEngine.h"
#include "physics/KineScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The position goes in row 3, so these matrices transform row vectors. The rotation part stays the
// identity.
KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z, 1.0f);
    return m;
}

// A pose turned by a unit quaternion (x, y, z, w) at a position.
KineMatrix Pose(const KineVec4& q, float x, float y, float z)
{
    KineMatrix m;
    RyQuatToMtx(q.Data(), m.Data());
    // Written after the conversion, so that the position stands whatever the quaternion conversion
    // left in this row.
    m.row[3] = KineVec(x, y, z, 1.0f);
    return m;
}

// The axis may have any length but zero, as it is divided by its own length. The half angle is
// what a unit quaternion needs: a quarter turn about z gives about (0, 0, 0.707, 0.707).
KineVec4 AxisAngle(float ax, float ay, float az, float angle)
{
    float l = std::sqrt(ax * ax + ay * ay + az * az);
    float s = std::sin(angle / 2.0f) / l;
    return KineVec(ax * s, ay * s, az * s, std::cos(angle / 2.0f));
}

// The list points into the buffer's own storage, so a copied buffer would still append to the
// original's array. Indexing ignores the count: it is used both to place contacts by hand before
// the count is set and to read results afterwards.
struct ContactBuffer {
    KineContact storage[KINE_PAIR_CONTACT_CAPACITY];
    KineContactList list = {0, KINE_PAIR_CONTACT_CAPACITY, storage};
    KineContact& operator[](int i) { return storage[i]; }
};

class AgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from the full standard table and fresh counters, whatever an earlier
        // test did to them.
        KineAgentTable_Fill();
        KineResetStats();
    }
};

// ---- the table --------------------------------------------------------------

TEST_F(AgentTest, TableGivesTheAgentOfEachPairKind)
{
    SphereGeom sphere(0.5f);
    BoxGeom box(KineVec(0.5f, 0.5f, 0.5f));
    CapsuleGeom capsule(0.3f, 0.5f);
    TriangleGeom tri(KineVec(0, 0, 0), KineVec(1, 0, 0), KineVec(0, 0, 1));
    CompoundGeom compound(2);
    TransformGeom transform(new SphereGeom(0.2f));
    TileMapGeom tiles;
    tiles.SetGrid(4, 4, 2, 2);

    // The check is a plain function pointer, so the lambdas stored in it can't capture anything.
    struct Case {
        const char* name;
        Geom* a;
        Geom* b;
        bool (*is)(Agent*);
    };
    auto isCC = [](Agent* a) {
        // A dynamic_cast also succeeds for derived classes, so the specialised agents are ruled
        // out by name to prove that the general convex agent was chosen.
        return dynamic_cast<ConvexConvexAgent*>(a) && !dynamic_cast<BoxBoxAgent*>(a) &&
               !dynamic_cast<TriangleBoxAgent*>(a);
    };
    const Case cases[] = {
        {"sphere-box", &sphere, &box, isCC},
        {"capsule-sphere", &capsule, &sphere, isCC},
        {"box-box", &box, &box, [](Agent* a) { return dynamic_cast<BoxBoxAgent*>(a) != nullptr; }},
        {"triangle-box", &tri, &box,
         [](Agent* a) { return dynamic_cast<TriangleBoxAgent*>(a) != nullptr; }},
        {"box-triangle", &box, &tri,
         [](Agent* a) { return dynamic_cast<MirrorTriangleBoxAgent*>(a) != nullptr; }},
        {"compound-sphere", &compound, &sphere,
         [](Agent* a) { return dynamic_cast<ComplexAgent*>(a) != nullptr; }},
        {"sphere-compound", &sphere, &compound,
         [](Agent* a) { return dynamic_cast<MirrorComplexAgent*>(a) != nullptr; }},
        {"compound-compound", &compound, &compound,
         [](Agent* a) { return dynamic_cast<CompoundAgent*>(a) != nullptr; }},
        {"transform-box", &transform, &box,
         [](Agent* a) {
             // Two levels are checked: the outer agent handles the transform, and the one it wraps
             // must be the agent for the geometry inside, here a sphere against a box.
             auto* t = dynamic_cast<TransformAgent*>(a);
             return t && dynamic_cast<ConvexConvexAgent*>(t->inner) != nullptr;
         }},
        {"box-tiles", &box, &tiles,
         [](Agent* a) { return dynamic_cast<MirrorComplexAgent*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Agent> agent(KineCreateAgent(c.a, c.b));
        ASSERT_NE(agent, nullptr) << c.name;
        EXPECT_TRUE(c.is(agent.get())) << c.name;
    }
    // Pairs the table leaves without an agent.
    EXPECT_EQ(KineAgentTable[GEOM_KDTERRAIN * 15 + GEOM_KDTERRAIN], nullptr);
    EXPECT_EQ(KineAgentTable[GEOM_DYNAMICMESH * 15 + GEOM_DYNAMICMESH], nullptr);
    // Counting over the whole table proves that the two empty pairs above are the only ones. A
    // kind pair that lost its creator would raise the count to 3.
    int empty = 0;
    for (KineAgentCreator c : KineAgentTable)
        empty += c == nullptr;
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(KineCreateAgent(nullptr, &box), nullptr);
}

// ---- reduction --------------------------------------------------------------

KineContact Contact(float nx, float ny, float nz, float x, float z, float depth)
{
    // Zeroing the record first gives the fields that are not set here, such as geometries and ids,
    // a fixed value. The points all lie in the plane y = 0, so for an upward normal x and z alone
    // decide which are extreme.
    KineContact c{};
    c.normal = KineVec(nx, ny, nz, 1.0f);
    c.pointA = KineVec(x, 0, z, 1.0f);
    c.pointB = c.pointA;
    c.depth = depth;
    return c;
}

TEST_F(AgentTest, ReductionKeepsDeepestAndExtremesPerNormalBucket)
{
    ContactBuffer buf;
    // Five contacts are at the limit below which the reduction returns at once, so even these
    // collinear points with one normal are all kept.
    for (int i = 0; i < 5; ++i)
        buf[i] = Contact(0, 1, 0, (float)i, 0, 0.01f);
    buf.list.count = 5;
    KineReduceContacts(buf.list);
    EXPECT_EQ(buf.list.count, 5);

    // Six with one normal: the middle point (neither deepest nor extreme) goes.
    buf[0] = Contact(0, 1, 0, -1, -1, 0.01f);
    buf[1] = Contact(0, 1, 0, 1, -1, 0.01f);
    buf[2] = Contact(0, 1, 0, 0.1f, 0.1f, 0.005f);
    buf[3] = Contact(0, 1, 0, 1, 1, 0.01f);
    buf[4] = Contact(0, 1, 0, -1, 1, 0.02f);
    buf[5] = Contact(0, 1, 0, 0.2f, 0.0f, 0.001f);
    buf.list.count = 6;
    // With normal (0, 1, 0) the two measuring directions are the diagonals x - z and x + z.
    // Contact 4 is taken first as the deepest and is also the lowest on x - z; contact 1 is the
    // highest there, and contacts 0 and 3 are the ends of x + z. Both inner points are dropped,
    // which leaves four.
    KineReduceContacts(buf.list);
    ASSERT_EQ(buf.list.count, 4);
    EXPECT_EQ(buf[0].depth, 0.02f);  // deepest first
    for (int i = 0; i < buf.list.count; ++i) {
        EXPECT_EQ(std::fabs(buf[i].pointA.x), 1.0f);
        EXPECT_EQ(std::fabs(buf[i].pointA.z), 1.0f);
    }

    // Two buckets of 8 each (normals a third of the range apart) reduce apart.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // The normals alternate, so the grouping has to swap members together before it can reduce
    // them. Both groups have 8 members, enough to go through the selection, and their depths have
    // mixed signs, so touching and separated contacts both take part.
    for (int i = 0; i < 16; ++i)
        buf[i] = i % 2 ? Contact(0, 1, 0, u(rng), u(rng), 0.01f * u(rng))
                       : Contact(1, 0, 0, u(rng), u(rng), 0.01f * u(rng));
    buf.list.count = 16;
    KineReduceContacts(buf.list);
    int up = 0, side = 0;
    // Exact comparison works because the reduction copies whole records and leaves the normals as
    // they were.
    for (int i = 0; i < buf.list.count; ++i)
        (buf[i].normal.y == 1.0f ? up : side)++;
    EXPECT_GE(up, 1);
    EXPECT_LE(up, 8);
    EXPECT_GE(side, 1);
    EXPECT_LE(side, 8);
    EXPECT_EQ(up + side, buf.list.count);
}

TEST_F(AgentTest, MaterialDensityComesFromTheMaterialsFirstPairEntry)
{
    // The material table is global, so the two entries are saved here and put back at the end. The
    // checks in between use EXPECT, which lets the test run on to the restore even when one of
    // them fails.
    const KineMaterial saved[2] = {g_KineMaterials[3][0], g_KineMaterials[3][1]};
    g_KineMaterials[3][0].density = 7.5f;
    g_KineMaterials[3][1].density = 99.0f; // other pair entries are not read
    SphereGeom sphere(0.5f);
    sphere.SetMaterial(3);
    EXPECT_EQ(sphere.GetMaterialDensity(), 7.5f);
    // The flag is tested before the material is looked up, so the density drops to zero although
    // material 3 still holds 7.5.
    sphere.AddFlags(GEOMF_MASSLESS);
    EXPECT_EQ(sphere.GetMaterialDensity(), 0.0f);
    g_KineMaterials[3][0] = saved[0];
    g_KineMaterials[3][1] = saved[1];
}

TEST_F(AgentTest, PlaneSpaceIsOrthonormal)
{
    // Both branches are covered: (0, 0, 1) and (0.6, 0, 0.8) have a z above 0.7071, while the
    // other three, including the one with z = 0.64, do not.
    const KineVec4 normals[] = {KineVec(0, 1, 0), KineVec(0, 0, 1), KineVec(0.6f, 0, 0.8f),
                                KineVec(0.48f, 0.6f, 0.64f), KineVec(-1, 0, 0)};
    for (const KineVec4& n : normals) {
        KineVec4 t1, t2;
        KinePlaneSpace(n, t1, t2);
        EXPECT_NEAR(RyVecDot(t1.Data(), n.Data()), 0.0f, 1e-6f);
        EXPECT_NEAR(RyVecDot(t2.Data(), n.Data()), 0.0f, 1e-6f);
        EXPECT_NEAR(RyVecDot(t1.Data(), t2.Data()), 0.0f, 1e-6f);
        EXPECT_NEAR(RyVecLength(t1.Data()), 1.0f, 1e-5f);
        EXPECT_NEAR(RyVecLength(t2.Data()), 1.0f, 1e-5f);
        EXPECT_EQ(t1.w, 1.0f);
    }
}

// ---- GJK, EPA, cast ---------------------------------------------------------

float PointBoxDistSqr(const KineVec4& p, const KineMatrix& m, const KineVec4& h)
{
    float d2 = 0.0f;
    KineVec4 local;
    // In the box's own frame the distance splits by axis, and only the part beyond each half
    // extent counts; a point inside gives 0. For half extents of 0.5, the local point (1.5, 0.2,
    // -0.9) exceeds by 1 and 0.4, so the result is 1.16.
    RyVecMtxInvMul(local.Data(), p.Data(), m.Data());
    for (int k = 0; k < 3; ++k) {
        float e = std::fabs(local[k]) - h[k];
        if (e > 0.0f)
            d2 += e * e;
    }
    return d2;
}

void BoxCorners(const KineMatrix& m, const KineVec4& h, KineVec4 out[8])
{
    for (int i = 0; i < 8; ++i) {
        // The bits of the index choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so corner
        // 5 is (+x, -y, +z). The edge table in BruteBoxBoxDist depends on this numbering.
        KineVec4 p = KineVec(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        RyVecMtxMul(out[i].Data(), p.Data(), m.Data());
    }
}

// Returns the square of the distance. The squared distance between points on two segments is a
// convex function of both parameters, so narrowing the search around the best sample closes in on
// the true minimum instead of a local one.
float SegSegDistSqr(const KineVec4& p1, const KineVec4& q1, const KineVec4& p2, const KineVec4& q2)
{
    double best = 1e30;
    // Dense parameter search refined around the best pair: exact enough for a reference.
    double s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    for (int pass = 0; pass < 6; ++pass) {
        double bs = 0, bt = 0;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                double s = s0 + (s1 - s0) * i / 20.0, t = t0 + (t1 - t0) * j / 20.0;
                double d = 0;
                for (int k = 0; k < 3; ++k) {
                    double a = p1[k] + (q1[k] - p1[k]) * s, b = p2[k] + (q2[k] - p2[k]) * t;
                    d += (a - b) * (a - b);
                }
                if (d < best)
                    best = d, bs = s, bt = t;
            }
        // The next window reaches two grid steps to each side of the best pair, so it is at most a
        // fifth as wide as the last. By the sixth pass the grid step is about 0.000016 at most.
        // Clamping to 0 and 1 keeps the samples on the segments.
        double ws = (s1 - s0) / 10.0, wt = (t1 - t0) / 10.0;
        s0 = std::max(0.0, bs - ws), s1 = std::min(1.0, bs + ws);
        t0 = std::max(0.0, bt - wt), t1 = std::min(1.0, bt + wt);
    }
    return (float)best;
}

// Exact distance of two separated boxes: vertex-box and edge-edge minima.
float BruteBoxBoxDist(const KineMatrix& ma, const KineVec4& ha, const KineMatrix& mb,
                      const KineVec4& hb)
{
    KineVec4 ca[8], cb[8];
    BoxCorners(ma, ha, ca);
    BoxCorners(mb, hb, cb);
    float best = FLT_MAX;
    for (int i = 0; i < 8; ++i) {
        best = std::fmin(best, PointBoxDistSqr(ca[i], mb, hb));
        best = std::fmin(best, PointBoxDistSqr(cb[i], ma, ha));
    }
    // Each edge joins two corners whose numbers differ in one bit: the first four run along x, the
    // four that follow partly along y, and the last four along z.
    static const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                     {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& ea : edges)
        for (const auto& eb : edges)
            best = std::fmin(best, SegSegDistSqr(ca[ea[0]], ca[ea[1]], cb[eb[0]], cb[eb[1]]));
    // The minimum is kept squared through both loops, so a single root at the end is enough.
    return std::sqrt(best);
}

TEST_F(AgentTest, GjkDistanceAgreesWithBruteForceOnRandomBoxes)
{
    // A fixed seed gives a repeatable set of boxes, so a failing trial number can be run again.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), size(0.2f, 1.0f);
    int tested = 0;
    for (int trial = 0; trial < 40; ++trial) {
        KineVec4 ha = KineVec(size(rng), size(rng), size(rng));
        KineVec4 hb = KineVec(size(rng), size(rng), size(rng));
        BoxGeom a(ha), b(hb);
        // The 0.01 added to one axis component makes a zero-length axis, which AxisAngle can't
        // normalise, still less likely.
        KineMatrix ma = Pose(AxisAngle(u(rng), u(rng), u(rng) + 0.01f, 3.0f * u(rng)), u(rng), u(rng), u(rng));
        KineMatrix mb = Pose(AxisAngle(u(rng) + 0.01f, u(rng), u(rng), 3.0f * u(rng)),
                             3.0f * u(rng), 3.0f * u(rng), 3.0f * u(rng));
        // The reference uses the core extents rather than the half extents passed to the
        // constructor, because the distance function under test measures between cores.
        float brute = BruteBoxBoxDist(ma, a.core, mb, b.core);
        if (brute < 0.05f)
            continue;  // overlapping or touching: not a distance case
        ++tested;
        KineMatrix inv, rel;
        RyMtxInvertRigid(inv.Data(), ma.Data());
        // Multiplying B's pose by the inverse of A's gives B's pose in A's frame, the only
        // placement the distance function receives.
        RyMtxMul(rel.Data(), mb.Data(), inv.Data());
        KineGjkPairState s;
        // The function returns a squared distance, hence the root. It also fills the state s,
        // which the witness call and the warm start below read, so it has to run before them.
        float d = std::sqrt(KineGjkDistance(rel, &a, &b, s, FLT_MAX));
        EXPECT_NEAR(d, brute, 2e-3f * (1.0f + brute)) << "trial " << trial;
        // The witness points lie on the cores and are d apart.
        KineVec4 pa, pb;
        KineGjkWitness(s, pa, pb);
        EXPECT_NEAR(RyVecDist(pa.Data(), pb.Data(), nullptr), d, 1e-3f);
        // A warm start from the last direction gives the same distance.
        KineGjkPairState warm;
        warm.v = s.v;
        EXPECT_NEAR(std::sqrt(KineGjkDistance(rel, &a, &b, warm, FLT_MAX)), d, 1e-4f);
    }
    // Trials with close or overlapping boxes are skipped, so this makes sure that more than half
    // of the 40 were really compared.
    EXPECT_GT(tested, 20);
}

TEST_F(AgentTest, SphereContactsFollowTheGapAndTolerance)
{
    SphereGeom a(1.0f), b(1.0f);
    ConvexConvexAgent agent(&a, &b);
    ContactBuffer buf;
    // The x component is the largest gap that still yields a contact. Centres 2.5 apart leave a
    // gap of 0.5 between unit spheres and give nothing, while 2.03 leaves 0.03 and gives one
    // contact with a depth of -0.03.
    const KineVec4 tol = KineVec(0.04f, 0, 0, 0);
    EXPECT_FALSE(agent.FindContact(At(0, 0, 0), At(2.5f, 0, 0), buf.list, tol));
    EXPECT_EQ(buf.list.count, 0);
    ASSERT_TRUE(agent.FindContact(At(0, 0, 0), At(2.03f, 0, 0), buf.list, tol));
    ASSERT_EQ(buf.list.count, 1);
    EXPECT_NEAR(buf[0].depth, -0.03f, 1e-5f);
    // FindContact's normal points from A to B, the opposite of the manifold normals that Collide
    // produces.
    EXPECT_NEAR(buf[0].normal.x, 1.0f, 1e-6f);
    EXPECT_NEAR(buf[0].pointA.x, 1.0f, 1e-5f);
    EXPECT_NEAR(buf[0].pointB.x, 1.03f, 1e-5f);
    EXPECT_TRUE(agent.Overlap(At(0, 0, 0), At(1.9f, 0, 0)));
    EXPECT_FALSE(agent.Overlap(At(0, 0, 0), At(2.1f, 0, 0)));
}

TEST_F(AgentTest, PenetrationOfOverlappingCoresIncludesSkin)
{
    struct Case {
        const char* name;
        KineVec4 hb;
        KineMatrix poseB;
        // The expected overlap is the smallest over the axes. In the first case y gives 0.5 + 0.5
        // - 0.7 = 0.3, while x and z give 0.9 and 0.95, so the normal must be y.
        float overlap;  // surface overlap along the normal
        KineVec4 normal;
    };
    const Case cases[] = {
        {"deep along y", KineVec(0.5f, 0.5f, 0.5f), At(0.1f, 0.7f, 0.05f), 0.3f, KineVec(0, 1, 0)},
        {"deep along -x", KineVec(0.5f, 0.5f, 0.5f), At(-0.8f, 0.1f, 0.0f), 0.2f, KineVec(-1, 0, 0)},
        {"thin plate on z", KineVec(2.0f, 2.0f, 0.2f), At(0.0f, 0.0f, 0.5f), 0.2f, KineVec(0, 0, 1)},
    };
    for (const Case& c : cases) {
        BoxGeom a(KineVec(0.5f, 0.5f, 0.5f)), b(c.hb);
        ConvexConvexAgent agent(&a, &b);
        ContactBuffer buf;
        ASSERT_TRUE(agent.FindContact(At(0, 0, 0), c.poseB, buf.list, KineVec(0.04f, 0, 0, 0)))
            << c.name;
        ASSERT_EQ(buf.list.count, 1);
        const KineContact& k = buf[0];
        // When the cores themselves overlap, the reported depth is 0.1 more than the overlap of
        // the surfaces, so that amount is taken off before comparing.
        EXPECT_NEAR(k.depth - 0.1f, c.overlap, 2e-3f) << c.name;
        EXPECT_NEAR(RyVecDot(k.normal.Data(), c.normal.Data()), 1.0f, 1e-3f) << c.name;
        // Point A lies on A's surface along the normal.
        EXPECT_NEAR(RyVecDot(k.pointA.Data(), c.normal.Data()), 0.5f, 2e-3f) << c.name;
    }
    // A sphere centre inside a box core: the penetration path still gives a contact.
    SphereGeom s(0.3f);
    BoxGeom box(KineVec(1, 1, 1));
    ConvexConvexAgent agent(&s, &box);
    ContactBuffer buf;
    // The sphere's lowest point is at 0.8 - 0.3 = 0.5 and the box's top at 1, so the surfaces
    // overlap by 0.5. The box is B and lies below the centre, which makes the normal from A to B
    // point down.
    ASSERT_TRUE(agent.FindContact(At(0, 0.8f, 0), At(0, 0, 0), buf.list, KineVec(0.04f, 0, 0, 0)));
    EXPECT_NEAR(buf[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(buf[0].depth - 0.1f, 0.5f, 2e-3f);
}

TEST_F(AgentTest, LinearCastFindsTimeOfImpact)
{
    SphereGeom a(0.5f), b(0.5f);
    ConvexConvexAgent agent(&a, &b);
    KineContact hit{};
    // The fraction is both input and output: x holds the part of the motion to search on entry and
    // the time of impact after a hit. It is therefore set again before each further cast.
    KineVec4 fraction = KineVec(1, 0, 0, 0);
    // Gap 2 over a motion of 4: impact at 0.5.
    ASSERT_TRUE(agent.LinearCast(At(0, 0, 0), At(3, 0, 0), KineVec(4, 0, 0, 0), KineVec(0, 0, 0, 0),
                                 hit, fraction));
    EXPECT_NEAR(fraction.x, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f);
    EXPECT_EQ(hit.geomA, &a);
    // Moving away: no hit; beyond the given fraction: no hit, fraction kept.
    fraction = KineVec(1, 0, 0, 0);
    EXPECT_FALSE(agent.LinearCast(At(0, 0, 0), At(3, 0, 0), KineVec(-4, 0, 0, 0),
                                  KineVec(0, 0, 0, 0), hit, fraction));
    // The impact at 0.5 lies beyond the limit of 0.4, so the cast must fail and leave the limit as
    // it was.
    fraction = KineVec(0.4f, 0, 0, 0);
    EXPECT_FALSE(agent.LinearCast(At(0, 0, 0), At(3, 0, 0), KineVec(4, 0, 0, 0),
                                  KineVec(0, 0, 0, 0), hit, fraction));
    EXPECT_EQ(fraction.x, 0.4f);
    // The other body's motion counts against A's.
    fraction = KineVec(1, 0, 0, 0);
    // Only relative motion matters: 2 minus -2 is again 4 over a gap of 2, the same impact as in
    // the first cast.
    ASSERT_TRUE(agent.LinearCast(At(0, 0, 0), At(3, 0, 0), KineVec(2, 0, 0, 0),
                                 KineVec(-2, 0, 0, 0), hit, fraction));
    EXPECT_NEAR(fraction.x, 0.5f, 1e-3f);
    // Box against a box, turned.
    BoxGeom ba(KineVec(0.5f, 0.5f, 0.5f)), bb(KineVec(0.5f, 0.5f, 0.5f));
    ConvexConvexAgent boxes(&ba, &bb);
    fraction = KineVec(1, 0, 0, 0);
    ASSERT_TRUE(boxes.LinearCast(At(0, 0, 0), Pose(AxisAngle(0, 1, 0, 0.3f), 0, 0, 5),
                                 KineVec(0, 0, 8, 0), KineVec(0, 0, 0, 0), hit, fraction));
    // A box turned by 0.3 about y reaches 0.5 cos 0.3 + 0.5 sin 0.3, about 0.625, along z. That
    // leaves a gap of about 3.875, which is reached at a fraction near 0.484 of the motion of 8.
    float gap = 5.0f - 0.5f - (0.5f * std::cos(0.3f) + 0.5f * std::sin(0.3f));
    EXPECT_NEAR(fraction.x * 8.0f, gap, 2e-3f);
}

// ---- manifolds --------------------------------------------------------------

struct ManifoldCase {
    const char* name;
    KineVec4 ha, hb;
    KineMatrix poseA, poseB;
    int contacts;
    float depth;  // of every contact when not NaN
};

TEST_F(AgentTest, BoxBoxManifolds)
{
    const float nan = std::nanf("");
    const KineVec4 big = KineVec(2, 0.5f, 2), unit = KineVec(0.5f, 0.5f, 0.5f);
    // The large box's top is at 0.5, so a unit box centred at 0.99 sinks in by 0.01. On its edge,
    // the unit box reaches half its diagonal, 0.7071, downwards and touches along a line, which
    // gives two contacts instead of four. The two gap cases lie on either side of the distance at
    // which contacts stop, and coinciding centres give none.
    const ManifoldCase cases[] = {
        {"resting flat", big, unit, At(0, 0, 0), At(0.3f, 0.99f, -0.2f), 4, 0.01f},
        {"resting, turned about y", big, unit, At(0, 0, 0),
         Pose(AxisAngle(0, 1, 0, 0.7f), 0, 0.99f, 0), 4, 0.01f},
        {"balanced on an edge", big, unit, At(0, 0, 0),
         Pose(AxisAngle(0, 0, 1, 0.78539816f), 0, 0.5f + 0.70710678f - 0.01f, 0), 2, 0.01f},
        {"0.03 apart", big, unit, At(0, 0, 0), At(0, 1.03f, 0), 4, -0.03f},
        {"0.05 apart", big, unit, At(0, 0, 0), At(0, 1.05f, 0), 0, nan},
        {"same centre", unit, unit, At(1, 1, 1), At(1, 1, 1), 0, nan},
        {"small box below", unit, big, At(0.3f, -0.99f, 0), At(0, 0, 0), 4, 0.01f},
    };
    for (const ManifoldCase& c : cases) {
        BoxGeom a(c.ha), b(c.hb);
        std::unique_ptr<Agent> agent(KineCreateAgent(&a, &b));
        ContactBuffer buf;
        agent->Collide(c.poseA, c.poseB, buf.list);
        ASSERT_EQ(buf.list.count, c.contacts) << c.name;
        // The vector from A's centre to B's, against which the direction of each normal is
        // checked.
        KineVec4 n = KineVec(c.poseB.row[3].x - c.poseA.row[3].x, c.poseB.row[3].y - c.poseA.row[3].y,
                             c.poseB.row[3].z - c.poseA.row[3].z);
        for (int i = 0; i < buf.list.count; ++i) {
            const KineContact& k = buf[i];
            if (!std::isnan(c.depth)) {
                EXPECT_NEAR(k.depth, c.depth, 2e-3f) << c.name;
            }
            // Manifold normals point from B to A.
            EXPECT_LT(RyVecDot(k.normal.Data(), n.Data()), 0.0f) << c.name;
            // All contacts of one manifold share exactly the same normal, not just a similar one.
            EXPECT_EQ(k.normal.x, buf[0].normal.x) << c.name;
            EXPECT_EQ(k.geomA, &a);
            EXPECT_NE(k.contactId & 0xFFFF, 0u) << c.name;  // 1-based index among clipped points
            if (i > 0) {
                EXPECT_NE(k.contactId, buf[i - 1].contactId) << c.name;
            }
            // Comparing each contact with all earlier ones shows that no corner is reported twice.
            for (int j = 0; j < i; ++j)
                EXPECT_GT(RyVecDist(k.pointA.Data(), buf[j].pointA.Data(), nullptr), 0.1f) << c.name;
        }
    }
}

TEST_F(AgentTest, ConvexManifoldsOfRoundShapes)
{
    BoxGeom box(KineVec(2, 0.5f, 2));
    SphereGeom sphere(0.5f), other(0.5f);
    CapsuleGeom capsule(0.25f, 0.5f);
    struct Case {
        const char* name;
        Geom* a;
        Geom* b;
        KineMatrix poseA, poseB;
        int contacts;
    };
    // Each pair is placed to overlap by 0.01: the sphere and the capsule have radii of 0.5 and
    // 0.25 at a distance of 0.74. The capsule turned a quarter about z lies along the box's top
    // and rests on two contacts, while the other pairs meet in a single point.
    const Case cases[] = {
        {"sphere on box", &sphere, &box, At(0.5f, 0.99f, 0), At(0, 0, 0), 1},
        {"box under sphere", &box, &sphere, At(0, 0, 0), At(0.5f, 0.99f, 0), 1},
        {"two spheres", &sphere, &other, At(0, 0, 0), At(0.99f, 0, 0), 1},
        {"sphere and capsule", &sphere, &capsule, At(0, 0, 0), At(0.74f, 0.3f, 0), 1},
        {"capsule lying on box", &capsule, &box, Pose(AxisAngle(0, 0, 1, 1.5707963f), 0, 0.74f, 0),
         At(0, 0, 0), 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Agent> agent(KineCreateAgent(c.a, c.b));
        ContactBuffer buf;
        agent->Collide(c.poseA, c.poseB, buf.list);
        ASSERT_EQ(buf.list.count, c.contacts) << c.name;
        EXPECT_NEAR(buf[0].depth, 0.01f, 2e-3f) << c.name;
    }
    // Two spheres: the contact sits at the closest contact's point A.
    std::unique_ptr<Agent> agent(KineCreateAgent(&sphere, &other));
    ContactBuffer buf;
    agent->Collide(At(0, 0, 0), At(0.99f, 0, 0), buf.list);
    EXPECT_NEAR(buf[0].pointA.x, 0.5f, 1e-4f);
    // B lies on the +x side, so a normal of -1 confirms that Collide reports directions from B to
    // A.
    EXPECT_NEAR(buf[0].normal.x, -1.0f, 1e-5f);
}

TEST_F(AgentTest, TriangleBoxAndItsMirror)
{
    // The triangle lies in the plane y = 0 and is wide enough to hold the box's whole footprint:
    // at x = 0.5 it still reaches 1.25 to each side in z. All four bottom corners, at y = -0.01,
    // therefore become contacts.
    TriangleGeom tri(KineVec(-3, 0, -3), KineVec(-3, 0, 3), KineVec(3, 0, 0));
    BoxGeom box(KineVec(0.5f, 0.5f, 0.5f));
    KineMatrix poseT = At(0, 0, 0), poseB = At(0, 0.49f, 0);
    std::unique_ptr<Agent> direct(KineCreateAgent(&tri, &box));
    ContactBuffer a;
    direct->Collide(poseT, poseB, a.list);
    ASSERT_EQ(a.list.count, 4);
    for (int i = 0; i < a.list.count; ++i) {
        EXPECT_NEAR(a[i].normal.y, -1.0f, 1e-5f);  // from the box towards the triangle
        EXPECT_NEAR(a[i].depth, 0.01f, 1e-4f);
    }
    std::unique_ptr<Agent> mirror(KineCreateAgent(&box, &tri));
    ContactBuffer m;
    mirror->Collide(poseB, poseT, m.list);
    ASSERT_EQ(m.list.count, a.list.count);
    // The mirrored agent must give the same contacts in the same order, seen from the other side.
    // The normal is reversed, the depth stays, and point A moves along the old normal by the
    // depth, here 0.01 downwards, to the other body's surface.
    for (int i = 0; i < m.list.count; ++i) {
        EXPECT_FLOAT_EQ(m[i].normal.y, -a[i].normal.y);
        EXPECT_FLOAT_EQ(m[i].pointA.y, a[i].pointA.y + a[i].depth * a[i].normal.y);
        EXPECT_EQ(m[i].depth, a[i].depth);
    }
    // Clear of the triangle: nothing.
    ContactBuffer none;
    direct->Collide(poseT, At(0, 0.6f, 0), none.list);
    EXPECT_EQ(none.list.count, 0);
    // A box beside the triangle's plane extent.
    direct->Collide(poseT, At(6, 0.2f, 0), none.list);
    EXPECT_EQ(none.list.count, 0);
}

// ---- complex agents ---------------------------------------------------------

TEST_F(AgentTest, CompoundAgentPairsEveryChild)
{
    CompoundGeom two(2), three(3);
    two.AddChild(new SphereGeom(0.3f));
    two.AddChild(new SphereGeom(0.3f));
    for (int i = 0; i < 3; ++i)
        three.AddChild(new BoxGeom(KineVec(0.2f, 0.2f, 0.2f)));
    std::unique_ptr<Agent> agent(KineCreateAgent(&two, &three));
    auto* compound = dynamic_cast<CompoundAgent*>(agent.get());
    ASSERT_NE(compound, nullptr);
    // One child agent exists for each combination of parts, 2 times 3.
    EXPECT_EQ(compound->ChildCount(), 6);
    ContactBuffer buf;
    // All parts sit at their compound's origin, so each sphere of radius 0.3 meets each box of
    // half height 0.2 at a distance of 0.49, an overlap of 0.01 with one contact per pair.
    compound->Collide(At(0, 0, 0), At(0, 0.49f, 0), buf.list);
    EXPECT_EQ(buf.list.count, 6);  // every sphere touches every (coincident) box
    buf.list.count = 0;
    compound->Collide(At(0, 0, 0), At(0, 3, 0), buf.list);
    EXPECT_EQ(buf.list.count, 0);
    EXPECT_TRUE(compound->Overlap(At(0, 0, 0), At(0, 0.45f, 0)));
    EXPECT_FALSE(compound->Overlap(At(0, 0, 0), At(0, 3, 0)));
}

TEST_F(AgentTest, ComplexAgentCachesPartsOfATileMap)
{
    TileMapGeom tiles;
    tiles.SetGrid(8, 8, 8, 8);  // flat cells of 1 x 1 at height 0
    BoxGeom box(KineVec(0.2f, 0.2f, 0.2f));
    KineVec4 tmin, tmax;
    tiles.GetLocalBounds(tmin, tmax);
    // The box is 0.4 wide, so at the centre of a cell of size 1 it stays clear of the neighbouring
    // cells, even after the small slide below.
    float cx = tmin.x + 0.5f, cz = tmin.z + 0.5f;  // centre of the first cell
    std::unique_ptr<Agent> agent(KineCreateAgent(&tiles, &box));
    auto* complex = dynamic_cast<ComplexAgent*>(agent.get());
    ASSERT_NE(complex, nullptr);
    ContactBuffer buf;
    complex->Collide(At(0, 0, 0), At(cx, 0.19f, cz), buf.list);
    EXPECT_GT(buf.list.count, 0);
    int children = complex->ChildCount();
    EXPECT_GT(children, 0);
    // Children are told apart by the part they were made for (the pool reuses memory).
    auto references = [&]() {
        // Walks the agent's linked list of children and keeps its order, so comparing two results
        // also shows whether the order changed.
        std::vector<void*> r;
        for (KineComplexChild* c = complex->children; c; c = c->next)
            r.push_back(c->reference);
        return r;
    };
    std::vector<void*> first = references();
    // A small slide inside the cached region keeps the children.
    buf.list.count = 0;
    KineComplexChild* head = complex->children;
    complex->Collide(At(0, 0, 0), At(cx + 0.05f, 0.19f, cz), buf.list);
    // The same head and the same references in the same order show that the cached children were
    // kept and not built again.
    EXPECT_EQ(complex->children, head);
    EXPECT_EQ(references(), first);
    for (int i = 0; i < buf.list.count; ++i)
        EXPECT_NEAR(buf[i].normal.y, -1.0f, 1e-4f);  // from the box towards the ground
    // A jump far away replaces them.
    buf.list.count = 0;
    complex->Collide(At(0, 0, 0), At(cx + 4.0f, 0.19f, cz + 4.0f), buf.list);
    std::vector<void*> later = references();
    EXPECT_GT(later.size(), 0u);
    // None of the earlier parts may still be in the list, so the jump has to drop the old children
    // as well as add new ones.
    for (void* r : later)
        EXPECT_EQ(std::count(first.begin(), first.end(), r), 0);
    EXPECT_GT(buf.list.count, 0);
}

TEST_F(AgentTest, GroundRefusesContactsFromBelow)
{
    // The triangles take a distance that is negative while penetrating: a box
    // pushed up into the ground from below is refused, one resting on it is not.
    TileMapGeom tiles;
    tiles.SetGrid(8, 8, 8, 8);
    BoxGeom box(KineVec(0.2f, 0.2f, 0.2f));
    std::unique_ptr<Agent> agent(KineCreateAgent(&tiles, &box));
    ContactBuffer above, below;
    // Both boxes overlap the ground by 0.01, one from each side, so only the side can explain the
    // different results. Each gets its own agent, so that nothing kept from the first call can
    // affect the second.
    agent->Collide(At(0, 0, 0), At(0.3f, 0.19f, 0.3f), above.list);
    EXPECT_GT(above.list.count, 0);
    std::unique_ptr<Agent> other(KineCreateAgent(&tiles, &box));
    other->Collide(At(0, 0, 0), At(0.3f, -0.19f, 0.3f), below.list);
    EXPECT_EQ(below.list.count, 0);
}

TEST_F(AgentTest, ComplexCastIsOneSided)
{
    TileMapGeom tiles;
    tiles.SetGrid(8, 8, 8, 8);
    SphereGeom s(0.25f);
    std::unique_ptr<Agent> agent(KineCreateAgent(&tiles, &s));
    KineContact hit{};
    KineVec4 fraction = KineVec(1, 0, 0, 0);
    // Falling onto the ground: hit at the gap.
    ASSERT_TRUE(agent->LinearCast(At(0, 0, 0), At(0.1f, 1.25f, 0.1f), KineVec(0, 0, 0, 0),
                                  KineVec(0, -2, 0, 0), hit, fraction));
    EXPECT_NEAR(fraction.x, 0.5f, 2e-3f);
    EXPECT_EQ(hit.geomA, &tiles);
    // Rising away from the front faces: no cast.
    fraction = KineVec(1, 0, 0, 0);
    // The sphere starts with its lowest point at -0.05, already in the ground, and still gives no
    // hit, because its motion leads away from the surface.
    EXPECT_FALSE(agent->LinearCast(At(0, 0, 0), At(0.1f, 0.2f, 0.1f), KineVec(0, 0, 0, 0),
                                   KineVec(0, 2, 0, 0), hit, fraction));
}

TEST_F(AgentTest, TransformAgentPlacesTheWrappedGeometry)
{
    TransformGeom moved(new SphereGeom(0.5f));
    KineMatrix local = At(0, 2, 0);
    moved.SetLocalMatrix(local);
    BoxGeom box(KineVec(1, 1, 1));
    std::unique_ptr<Agent> agent(KineCreateAgent(&moved, &box));
    ContactBuffer buf;
    // The sphere sits 2 above its body: it rests on a box whose top is at 1.51.
    agent->Collide(At(0, 0, 0), At(0, 0.51f, 0), buf.list);
    ASSERT_EQ(buf.list.count, 1);
    EXPECT_NEAR(buf[0].depth, 0.01f, 2e-3f);
    buf.list.count = 0;
    // With the body raised by 1, the sphere's lowest point is at 2.5, well clear of the box, so
    // the wrapped geometry has to follow the body's pose as well as its own offset.
    agent->Collide(At(0, 1.0f, 0), At(0, 0.51f, 0), buf.list);
    EXPECT_EQ(buf.list.count, 0);
}

}  // namespace
