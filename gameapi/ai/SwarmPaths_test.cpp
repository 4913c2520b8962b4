/*
 * Checks the corridor, direction table, member drawing, swarm set-up and pack track against small
 * cases worked out by hand. A spline made from a list of points feeds most of them, and recorders
 * stand in for members and for the floor sampler where only the calls matter. The last test uses
 * the real sampler with a physics scene. Tests that replace a global put the old value back, since
 * the later ones depend on it.
 */
#include "gameapi/ai/SwarmPaths.h"

#include "gameapi/framework/ShortString.h"
#include "gameapi/framework/cVadadazManagerBaseThing.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rymaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A spline of points with horizontal unit x axes (or a given yaw) and widths.
class TestSpline : public SwarmSpline {
public:
    struct Point {
        float x, y, z, width;
        // With the default axis the sides lie along x, so a point's width can be read straight off
        // the corner's x.
        float axis[3] = {1.0f, 0.0f, 0.0f};
    };
    std::vector<Point> points;
    const char* name = "corridor";
    const char* Name() const override { return name; }
    int32_t PointCount() const override { return int32_t(points.size()); }
    void PointMatrix(int32_t i, float* m) const override
    {
        const Point& p = points[size_t(i)];
        // The third row is the first turned a quarter about y, so a yawed axis still gives a
        // rotation.
        const float rows[16] = {p.axis[0], p.axis[1], p.axis[2], 0, 0, 1, 0, 0, -p.axis[2], 0, p.axis[0], 0,
                                p.x,       p.y,       p.z,       1};
        std::memcpy(m, rows, sizeof rows);
    }
    float PointWidth(int32_t i) const override { return points[size_t(i)].width; }
};

TEST(SwarmCorridor, TwoPointsMakeOneSegmentTwiceTheirWidths)
{
    TestSpline s;
    s.points = {{0, 0, 0, 1.5f}, {0, 0, 10, 2.0f}};
    SwarmPath path;
    SwarmPath_Build(&path, &s);
    ASSERT_EQ(path.count, 1);
    EXPECT_STREQ(path.name, "corridor");
    const SwarmSegment* seg = path.head;
    EXPECT_EQ(seg, path.tail);
    EXPECT_FLOAT_EQ(seg->startWidth, 3.0f);
    EXPECT_FLOAT_EQ(seg->endWidth, 4.0f);
    EXPECT_FLOAT_EQ(seg->centreLength, 10.0f);
    EXPECT_FLOAT_EQ(seg->p[0][0], 1.5f); // left = position + x axis * width
    EXPECT_FLOAT_EQ(seg->p[1][0], -1.5f);
    EXPECT_EQ(seg->heading, 0);
    EXPECT_EQ(seg->path, &path);
    EXPECT_FLOAT_EQ(seg->centreNormal[0], 1.0f); // (z, 0, -x) of (0, 0, 1)
}

TEST(SwarmCorridor, HeadingsOfTheFourAxes)
{
    const struct {
        float x, z;
        uint16_t heading;
    } cases[] = {{0, 1, 0}, {0, -1, 32768}, {1, 0, 16384}, {-1, 0, 49152}};
    for (const auto& k : cases) {
        const float p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0};
        const float p2[3] = {k.x, 0, k.z}, p3[3] = {k.x, 0, k.z};
        // Start and end have no width here, so both sides and the centre line run along the
        // direction under test.
        SwarmSegment seg;
        SwarmSegment_Init(&seg, nullptr, p0, p1, p2, p3);
        // One unit of slack covers the rounding of the scaled angle before it is cut to an
        // integer.
        EXPECT_NEAR(seg.heading, k.heading, 1) << k.x << ", " << k.z;
    }
}

TEST(SwarmCorridor, AWalkerSkipsSegmentsShorterThanItsStepAndStopsPastTheEnd)
{
    TestSpline s;
    for (int i = 0; i < 6; ++i)
        s.points.push_back({0, 0, float(i), 1.0f});
    SwarmPath path;
    SwarmPath_Build(&path, &s);
    ASSERT_EQ(path.count, 5);
    // A step of 3.5 over segments of length 1 uses up three and leaves 0.5 in the fourth.
    SwarmWalker w{path.head, 3.5f, 0.0f};
    float m[16];
    SwarmWalker_Step(&w, m);
    EXPECT_EQ(w.segment, path.head->next->next->next);
    EXPECT_FLOAT_EQ(w.distance, 0.5f);
    // The place belongs to the distance before the advance, so it is still on the start edge.
    EXPECT_EQ(m[12 + 2], 0.0f);
    EXPECT_GE(m[12], -1.0f);
    EXPECT_LE(m[12], 1.0f);
    // 0.5 + 3.5 = 4 exceeds the 2 units of segment left from the fourth's start, so the walker
    // runs off the end.
    SwarmWalker_Step(&w, m);
    EXPECT_EQ(w.segment, nullptr);
    // A marker value shows that a further step leaves the matrix untouched.
    m[12] = 99.0f;
    SwarmWalker_Step(&w, m);
    EXPECT_EQ(m[12], 99.0f) << "a walker without a segment stands still";
}

TEST(SwarmCorridor, AnEvaluatedPlaceLiesBetweenTheTwoSidesAtItsDistance)
{
    TestSpline s;
    s.points = {{0, 0, 0, 1.0f}, {0, 0, 4, 3.0f}};
    SwarmPath path;
    SwarmPath_Build(&path, &s);
    float m[16];
    // The place across the width is random, so the bounds are tried many times.
    for (int i = 0; i < 50; ++i) {
        SwarmSegment_Evaluate(path.head, 2.0f, m);
        EXPECT_NEAR(m[14], 2.0f, 1e-5);
        // The half-widths 1 and 3 average to 2 at the middle of the segment.
        EXPECT_LE(std::fabs(m[12]), 2.0f + 1e-5); // the width halfway
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[15], 1.0f);
    }
}

TEST(SwarmCorridor, BadSplinesGiveNoSegmentsOrStandingWalkers)
{
    TestSpline one;
    // One point gives an edge but no second one to join it to.
    one.points = {{0, 0, 0, 1}};
    SwarmPath path;
    SwarmPath_Build(&path, &one);
    EXPECT_EQ(path.count, 0);
    SwarmPath_Build(&path, nullptr);
    EXPECT_EQ(path.count, 0);

    TestSpline same;
    // With no width both sides fall on one point, so the random place has no effect and x can be
    // compared exactly.
    same.points = {{2, 0, 2, 0}, {2, 0, 2, 0}};
    SwarmPath_Build(&path, &same);
    ASSERT_EQ(path.count, 1);
    EXPECT_EQ(path.head->centreLength, 0.0f);
    float m[16];
    SwarmSegment_Evaluate(path.head, 1.0f, m);
    EXPECT_FALSE(std::isnan(m[12]));
    EXPECT_EQ(m[12], 2.0f);
    // Even at speed 0 the walker leaves, because a distance of 0 already equals the segment's
    // length. This also shows that the loop ends.
    SwarmWalker w{path.head, 0.0f, 0.0f};
    SwarmWalker_Step(&w, m);
    EXPECT_EQ(w.segment, nullptr);
}

TEST(SwarmCorridor, TheDirectionTableTurnsAboutY)
{
    float table[kSwarmDirections][4];
    Swarm_FillDirections(table);
    EXPECT_NEAR(table[128][2], 1.0f, 1e-6); // angle 0
    EXPECT_NEAR(table[128][0], 0.0f, 1e-6);
    EXPECT_NEAR(table[0][2], -1.0f, 1e-6);  // -32768
    EXPECT_NEAR(table[192][0], 1.0f, 1e-6); // +16384
}

// Copies the sixteen floats of each matrix handed to it, in the order of drawing.
struct Recorder : KreepyKrawlyMovable<Recorder> {
    std::vector<std::vector<float>>* seen = nullptr;
    Recorder() = default;
    Recorder(Recorder&& o) noexcept : KreepyKrawlyMovable<Recorder>(std::move(o)), seen(o.seen) {}
    bool Update(VadadazPack*, float) override { return false; }
    void Draw(const float* m) override { seen->emplace_back(m, m + 16); }
};

struct SwarmDraw : ::testing::Test {
    void SetUp() override
    {
        saved = ryRndrSubmit.materialOverride;
        // The override serves as a witness: drawing resets it to null, so a marker still in place
        // proves that the reset was not reached. The marker's address is only compared here.
        ryRndrSubmit.materialOverride = reinterpret_cast<RYMTL*>(&marker);
        Swarm_FillDirections(swarm.directions);
        settings.factory = &factory;
        swarm.settings = &settings;
        swarm.drawMembers = 1;
        for (int i = 0; i < 3; ++i) {
            members[i].seen = &seen;
            members[i].position[0] = float(i);
            members[i].position[1] = 2.0f;
            // Entry 128 of the table is angle 0, facing +z.
            members[i].direction = 128;
        }
        swarm.members = members;
        // The members lie in a plain array, so their size is the stride.
        swarm.memberStride = sizeof(Recorder);
        swarm.memberCount = 3;
    }
    void TearDown() override { ryRndrSubmit.materialOverride = saved; }
    RYMTL* saved = nullptr;
    int marker = 0;
    SwarmMemberFactory factory;
    SwarmSettings settings;
    Swarm swarm;
    Recorder members[3];
    std::vector<std::vector<float>> seen;
};

TEST_F(SwarmDraw, AForwardAlongZGivesTheIdentityRowsAndThePosition)
{
    Swarm_DrawMembers(&swarm);
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> want = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 2, 0, 1};
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(seen[size_t(i)][size_t(k)], want[size_t(k)], 1e-6) << i << " " << k;
    }
    EXPECT_EQ(ryRndrSubmit.materialOverride, nullptr);

    // A member facing +x: row 0 is the forward turned a quarter.
    seen.clear();
    // Entry 192 is a quarter turn on from 128 and faces +x.
    members[0].direction = 192;
    swarm.memberCount = 1;
    Swarm_DrawMembers(&swarm);
    EXPECT_NEAR(seen[0][0], 0.0f, 1e-6);
    EXPECT_NEAR(seen[0][2], -1.0f, 1e-6);
    EXPECT_NEAR(seen[0][8], 1.0f, 1e-6);
}

TEST_F(SwarmDraw, AResourceOfItsOwnOrNoFactoryDrawsNothing)
{
    // The two conditions are tried one at a time, so that each is shown to stop the drawing by
    // itself.
    swarm.drawMembers = 0;
    Swarm_DrawMembers(&swarm);
    settings.factory = nullptr;
    swarm.drawMembers = 1;
    Swarm_DrawMembers(&swarm);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ryRndrSubmit.materialOverride, reinterpret_cast<RYMTL*>(&marker));
    // With none to draw the state is still reset.
    settings.factory = &factory;
    swarm.memberCount = 0;
    Swarm_DrawMembers(&swarm);
    EXPECT_EQ(ryRndrSubmit.materialOverride, nullptr);
}

// Remembers the name it was asked for and answers with an address the test can recognise.
struct Owner : SwarmOwner {
    void* FindResource(const char* name) override
    {
        asked = name;
        return &found;
    }
    const char* asked = nullptr;
    int found = 0;
};

struct Floors {
    // The hook is a plain function pointer that can carry no state, so the heights are kept in a
    // static list. It outlives a test and is cleared before use.
    static inline std::vector<float> heights;
    static void Record(SwarmGrid*, float h) { heights.push_back(h); }
};

TEST(SwarmSetUp, TheGridCoversTheBoxGrownByACellAndTheCorridorIsBuilt)
{
    auto savedFloor = gSwarmSampleFloor;
    gSwarmSampleFloor = Floors::Record;
    Floors::heights.clear();
    TestSpline spline;
    spline.points = {{0, 0, 0, 1}, {0, 0, 5, 1}, {3, 0, 9, 1}};
    // Entry 1 is empty on purpose: choosing it must put the swarm's resource index back to 0.
    void* entries[2] = {&spline, nullptr};
    SwarmResourceSet set{entries, 2};
    SwarmSettings s;
    s.cellSize = 2.0f;
    s.boxMin[0] = -3.0f, s.boxMin[2] = 0.5f;
    s.boxMax[0] = 3.0f, s.boxMax[2] = 7.0f;
    s.height = 12.0f;
    s.spline = &spline;
    s.resources = &set;
    s.resourceIndex = 1;
    Owner owner;
    owner.groupWord = 77;
    Swarm swarm;
    Swarm_Init(&swarm, &owner, &s);
    ASSERT_NE(swarm.grid, nullptr);
    const SwarmGrid& g = *swarm.grid;
    // x from -5 to 5 -> cells -3 to 2; z from -1.5 to 9 -> cells -1 to 4.
    EXPECT_EQ(g.cellsX, 6);
    EXPECT_EQ(g.cellsZ, 6);
    EXPECT_FLOAT_EQ(g.origin[0], -6.0f);
    EXPECT_FLOAT_EQ(g.origin[2], -2.0f);
    EXPECT_FLOAT_EQ(g.farCorner[0], 6.0f);
    EXPECT_FLOAT_EQ(g.inverseCellSize, 0.5f);
    EXPECT_EQ(g.lastX, 5);
    EXPECT_EQ(g.swarm, &swarm);
    // The sampler is called once for the whole grid, with the height from the settings.
    EXPECT_EQ(Floors::heights, std::vector<float>{12.0f});
    EXPECT_EQ(swarm.drawMembers, 1);
    EXPECT_EQ(swarm.ownerGroup, 77u);
    EXPECT_EQ(swarm.resourceIndex, 0) << "no first resource word";
    ASSERT_NE(swarm.path, nullptr);
    EXPECT_EQ(swarm.path->count, 2);

    s.resourceName = "bugs";
    s.noHeight = 1;
    s.resourceIndex = 0;
    // Setting up the same swarm again also runs the release of its first grid and path.
    Swarm_Init(&swarm, &owner, &s);
    EXPECT_STREQ(owner.asked, "bugs");
    EXPECT_EQ(swarm.resource, &owner.found);
    EXPECT_EQ(swarm.drawMembers, 0);
    EXPECT_EQ(swarm.resourceWords[0], &spline);
    // The flag wins over the height of 12 that is still in the settings.
    EXPECT_EQ(Floors::heights.back(), -1000.0f);

    // Without a cell size the grid shrinks to one cell instead of dividing by zero.
    s.cellSize = 0.0f;
    Swarm_Init(&swarm, &owner, &s);
    ASSERT_NE(swarm.grid, nullptr);
    EXPECT_EQ(swarm.grid->inverseCellSize, 0.0f);
    EXPECT_EQ(swarm.grid->cellsX, 1);
    gSwarmSampleFloor = savedFloor;
}

TEST(PackTrack, AnOpenSplineIsClosedAndAClosedOneKeptAsItIs)
{
    TestSpline open;
    open.name = "ring";
    // The ends are about 3.6 apart, so the spline counts as open.
    open.points = {{0, 0, 0, 1}, {4, 0, 0, 1}, {4, 0, 3, 1}, {0, 2, 3, 1}};
    LocatorPath track;
    PackTrack_Init(&track, &open);
    EXPECT_STREQ(ShortString_Text(track.name), "ring");
    ASSERT_EQ(track.PointCount(), 4);
    EXPECT_EQ(track.points[0], 4.0f); // spline point 1 first
    // Track points are four floats apart, so the fourth one starts at index 12.
    EXPECT_EQ(track.points[4 * 3], track.points[0]) << "the last repeats the first";
    EXPECT_EQ(track.mode, 6);
    // The sides run from (4, 0) to (4, 3) to (0, 3) and back in x and z. The height of 2 at the
    // last point does not add to the length.
    EXPECT_FLOAT_EQ(track.length, 3.0f + 4.0f + 5.0f);

    TestSpline closed = open;
    // The distance to the first point is now about 0.07, below the limit of 0.1.
    closed.points.back() = {0.05f, 0, 0.05f, 1};
    PackTrack_Init(&track, &closed);
    EXPECT_EQ(track.PointCount(), 3) << "within 0.1 of the first: already closed";
    EXPECT_FLOAT_EQ(track.centroid[0], 4.0f);
    // The mean of z = 0 and z = 3; counting the closing point as well would give 1.
    EXPECT_FLOAT_EQ(track.centroid[2], 1.5f);
    EXPECT_FLOAT_EQ(track.topMargin, 0.5f);

    TestSpline none;
    PackTrack_Init(&track, &none);
    EXPECT_EQ(track.PointCount(), 0);
}

} // namespace

namespace {

// The floor under each cell comes from casts into a real physics scene: a
// slab under the cells left of x = 0 only, and a second one too deep to reach.
TEST(SwarmSetUp, TheFloorOfEachCellIsCastFromAboveTheHeight)
{
    KineScene scene(16);
    auto slab = [&](float x, float top, float halfX) {
        // Given its top height, the slab is placed a half-thickness of 0.25 lower. Its z
        // half-length of 20 covers all rows of the grid.
        RigidBody* b = new RigidBody(MOTION_FIXED);
        b->SetGeom(new BoxGeom(KineVec(halfX, 0.25f, 20.0f)));
        b->SetPosition(KineVec(x, top - 0.25f, 0.0f));
        scene.AddEntity(b);
        return b;
    };
    RigidBody* left = slab(-5.0f, 0.5f, 5.0f);
    // Its top at -3 lies below the end of the casts at 0, so the cells above it must count as
    // misses.
    RigidBody* deep = slab(5.0f, -3.0f, 5.0f);
    Collision_SetWorld(&scene);
    // Makes sure that no earlier test has left its own sampler in the hook.
    ASSERT_EQ(gSwarmSampleFloor, &SwarmGrid_SampleFloor);
    TestSpline spline;
    spline.points = {{0, 0, 0, 1}, {0, 0, 5, 1}};
    SwarmSettings s;
    s.cellSize = 2.0f;
    s.boxMin[0] = -3.0f, s.boxMin[2] = 0.5f;
    s.boxMax[0] = 3.0f, s.boxMax[2] = 7.0f;
    // The casts run from 2 down to 0 and so meet the left slab's top at 0.5.
    s.height = 1.0f;
    s.spline = &spline;
    Owner owner;
    Swarm swarm;
    Swarm_Init(&swarm, &owner, &s);
    ASSERT_NE(swarm.grid, nullptr);
    const SwarmGrid& g = *swarm.grid;
    ASSERT_EQ(g.cellsX, 6); // centres at x = -5, -3, -1, 1, 3, 5
    for (int32_t z = 0; z < g.cellsZ; ++z)
        for (int32_t x = 0; x < g.cellsX; ++x)
            EXPECT_NEAR(g.rows[z][x].floorHeight, x < 3 ? 0.5f : 0.0f, 1e-4f) << "cell " << x << ", " << z;
    // Half the cells at 0.5 and half at 0 average to 0.25.
    EXPECT_NEAR(g.averageFloor, 0.25f, 1e-4f);

    // Without a height the casts start at -999 and find nothing.
    s.noHeight = 1;
    Swarm_Init(&swarm, &owner, &s);
    ASSERT_NE(swarm.grid, nullptr);
    EXPECT_FLOAT_EQ(swarm.grid->rows[0][0].floorHeight, -1001.0f);
    EXPECT_FLOAT_EQ(swarm.grid->averageFloor, -1001.0f);

    // The world is taken away before its bodies go, so that no later cast can reach the scene.
    Collision_SetWorld(nullptr);
    SwarmGrid_SampleFloor(nullptr, 0.0f);
    for (RigidBody* b : {left, deep}) {
        // Each body leaves the scene before it is deleted, so the scene does not keep a pointer to
        // freed memory.
        scene.RemoveEntity(b);
        delete b;
    }
}

} // namespace
