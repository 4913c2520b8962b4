/*
 * Checks the level path loader and the path geometry on spline files built byte by byte in memory.
 * SplineFile makes the bytes, and the LevelPathsTest fixture writes them under a test file root
 * and loads them into its own world from a bump buffer. AddSceneSpline puts splines into that
 * world's scene, so the lookups can be tested across both sources. World, buffer and cursor last
 * for one test, while the kind ids are globals registered again before each fixture test. The
 * SplineNearestPoint tests need no world and run on PolygonPath values.
 */
#include "game/levels/LevelPaths.h"

#include "game/levels/GameWorld.h"
#include "game/basics/LittleEndianBytes_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// One path record for SplineFile; attached reaches the bytes only from version 2 and kind only
// from version 3, so older versions silently drop them.
struct SplineSpec {
    std::string name;
    std::vector<RyPoint3> points;
    std::string attached;
    std::string kind;
};

using support_test::Put32;
using support_test::PutF;

// A spline file as the level editor writes it.
std::string SplineFile(int32_t version, const std::vector<SplineSpec>& splines, char fourth = 'P')
{
    std::string out = "EDSPLINE v. ";
    // Index 3 is the P of the magic, so the default leaves it intact and another character spoils
    // just that byte.
    out[3] = fourth;
    // The magic takes 12 bytes, so the version is at offset 12, the count at 16 and the first
    // record at 28. The malformed-file test patches bytes by these offsets.
    Put32(out, uint32_t(version));
    Put32(out, uint32_t(splines.size()));
    Put32(out, 0);
    Put32(out, 0);
    for (const SplineSpec& s : splines) {
        out.push_back(0);
        // The stored length counts the closing zero: "Walk" is written as 5, followed by its four
        // letters and the zero.
        Put32(out, uint32_t(s.name.size() + 1));
        Put32(out, uint32_t(s.points.size()));
        out += s.name;
        out.push_back(0);
        if (version >= 2) {
            // The length is a single byte and the text has no closing zero, so a name here must
            // stay within 255 characters.
            out.push_back(char(s.attached.size()));
            out.push_back(0);
            out += s.attached;
        }
        for (const RyPoint3& p : s.points) {
            PutF(out, p.x);
            PutF(out, p.y);
            PutF(out, p.z);
        }
        // The kind follows the points, unlike the attached name, which precedes them.
        if (version >= 3) {
            out.push_back(char(s.kind.size()));
            out += s.kind;
        }
    }
    return out;
}

class LevelPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare against fixed numbers such as 8 for wander, so registering again for
        // each test must not shift the ids.
        PathKinds_Register(kGamePathKinds);
        buffer_.assign(1 << 16, 0);
        cursor_ = buffer_.data();
        end_ = buffer_.data() + buffer_.size();
        world_.levelScene = &scene_;
    }
    // The scene only borrows its spline array from sceneSplines_, which is destroyed before
    // scene_; detaching it keeps scene_ from holding a dangling pointer.
    void TearDown() override { scene_.splines = {}; }

    // The file is overwritten on each call but the cursor is not reset, so a second load in one
    // test takes its table from the space after the first.
    int32_t Load(const std::string& bytes)
    {
        root_.Write("levels\\test\\test.spl", bytes);
        return Paths_LoadSplineFile(&world_, "levels\\test\\test.spl", &cursor_, &end_);
    }
    void AddSceneSpline(const char* name, std::vector<RyPoint3> points)
    {
        // Growing the outer vector moves the inner ones without moving their points, so the data
        // pointers of earlier splines stay valid.
        scenePoints_.push_back(std::move(points));
        sceneSplines_.push_back(RySceneSpline{});
        RySceneSpline& s = sceneSplines_.back();
        s.name = name;
        s.points.data = scenePoints_.back().data();
        s.points.count = s.points.capacity = uint32_t(scenePoints_.back().size());
        // The push may have moved the spline array, so the scene is pointed at it again; spline
        // addresses taken before this call may be stale.
        scene_.splines.data = sceneSplines_.data();
        scene_.splines.count = uint32_t(sceneSplines_.size());
    }

    ry::test::FileLayerRoot root_;
    std::vector<uint8_t> buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    WorldInfo world_;
    RyGScene scene_;
    std::vector<std::vector<RyPoint3>> scenePoints_;
    std::vector<RySceneSpline> sceneSplines_;
};

TEST_F(LevelPathsTest, ReadsNamesPointsAndKinds)
{
    ASSERT_EQ(Load(SplineFile(3, {{"Walk", {{0, 0, 0}, {10, 0, 0}}, "", "wander"},
                                  {"Drop", {{0, 5, 0}, {0, 5, 10}, {5, 5, 10}}, "", "Parachute"},
                                  {"Plain", {{1, 1, 1}}, "", "no_such_kind"}})),
              3);
    ASSERT_EQ(Paths_Count(&world_), 3);
    // The file says "wander" and "Parachute", so matching has to ignore case; the unknown third
    // kind falls back to 0 and does not fail the load.
    EXPECT_EQ(Paths_GetKind(&world_, 0), gPathKindWander);
    EXPECT_EQ(gPathKindWander, 8);
    EXPECT_EQ(Paths_GetKind(&world_, 1), 7);
    EXPECT_EQ(Paths_GetKind(&world_, 2), 0);
    RySceneSpline* drop = Level_FindNamedObject(&world_, "drop");
    ASSERT_EQ(drop, Paths_GetSpline(&world_, 1));
    EXPECT_EQ(drop->pointCount, 3);
    EXPECT_EQ(drop->points.data[2].x, 5.0f);
    EXPECT_EQ(Level_FindNamedObject(&world_, "none"), nullptr);
}

TEST_F(LevelPathsTest, VersionOnePathsHaveKindZero)
{
    ASSERT_EQ(Load(SplineFile(1, {{"A", {{0, 0, 0}, {1, 0, 0}}, "", ""}, {"B", {{0, 0, 0}, {0, 0, 1}}, "", ""}})), 2);
    EXPECT_EQ(Paths_GetKind(&world_, 0), 0);
    EXPECT_EQ(Paths_GetKind(&world_, 1), 0);
    // An attached name that matches no special leaves the path in world space.
    ASSERT_EQ(Load(SplineFile(2, {{"C", {{3, 0, 0}, {4, 0, 0}}, "no_special", ""}})), 1);
    EXPECT_EQ(world_.paths[0].attached, nullptr);
    EXPECT_EQ(world_.paths[0].path->points.data[0].x, 3.0f);
}

TEST_F(LevelPathsTest, MalformedFilesLeaveNoPathTable)
{
    const std::string good = SplineFile(3, {{"Walk", {{0, 0, 0}, {10, 0, 0}}, "", "Wander"}});
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badCount = good;
    // Sets the count to -1, which the loader must refuse before using it as a size.
    badCount[16] = char(0xFF), badCount[17] = char(0xFF), badCount[18] = char(0xFF), badCount[19] = char(0xFF);
    std::string longName = good;
    // The name starts at offset 37 of a 75-byte file, so a length of 64 would end at 101.
    longName[29] = char(0x40); // name length far past the file
    const Case cases[] = {
        {"fourth magic character", SplineFile(3, {{"Walk", {{0, 0, 0}}, "", ""}}, 'Q')},
        {"version 0", SplineFile(0, {})},
        {"version 4", SplineFile(4, {})},
        {"negative count", badCount},
        {"name past the end", longName},
        {"cut short", good.substr(0, good.size() - 3)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // A non-null marker that is never dereferenced: finding null afterwards proves that the
        // failed load cleared the pointer itself.
        world_.paths = reinterpret_cast<PathRecord*>(1);
        uint8_t* before = cursor_;
        EXPECT_EQ(Load(c.bytes), 0) << c.what;
        EXPECT_EQ(world_.paths, nullptr) << c.what;
        EXPECT_EQ(world_.pathCount, 0) << c.what;
        EXPECT_EQ(cursor_, before) << c.what;
    }
    float at[3];
    const float point[3] = {1, 0, 0};
    EXPECT_EQ(Path_FindNearest(&world_, point, nullptr, at, kPathKindAny, nullptr), nullptr);
    // A file that does not fit the bump region.
    uint8_t* tight = cursor_ + 64;
    // The good file is 75 bytes long while the region now has 64 left.
    root_.Write("levels\\test\\test.spl", good);
    EXPECT_EQ(Paths_LoadSplineFile(&world_, "levels\\test\\test.spl", &cursor_, &tight), 0);
    EXPECT_EQ(world_.paths, nullptr);
    EXPECT_EQ(Paths_LoadSplineFile(&world_, "levels\\test\\missing.spl", &cursor_, &end_), 0);
}

TEST_F(LevelPathsTest, NearestPathByKindAndTheSceneSplines)
{
    ASSERT_EQ(Load(SplineFile(3, {{"Single", {{0, 0, 0}}, "", "Wander"},
                                  {"Far", {{0, 0, 100}, {10, 0, 100}}, "", "ghost_dovan"},
                                  {"Near", {{0, 0, 5}, {10, 0, 5}}, "", ""}})),
              3);
    AddSceneSpline("scene", {{0, 0, 1}, {10, 0, 1}});
    const float point[3] = {5, 0, 0};
    float d = -1, at[3] = {};
    PathRecord* record = nullptr;
    // Kind 0: the scene spline is nearer than the kind-0 table path.
    EXPECT_EQ(Path_FindNearest(&world_, point, &d, at, kPathKindScene, &record), &sceneSplines_[0]);
    EXPECT_EQ(record, nullptr);
    EXPECT_FLOAT_EQ(d, 1.0f);
    EXPECT_FLOAT_EQ(at[2], 1.0f);
    // Kind 5: only its own records.
    EXPECT_EQ(Path_FindNearest(&world_, point, &d, at, 5, &record), world_.paths[1].path);
    EXPECT_EQ(record, &world_.paths[1]);
    // A one-point path is never found.
    EXPECT_EQ(Path_FindNearest(&world_, point, &d, at, gPathKindWander, &record), nullptr);
    EXPECT_EQ(Path_FindNearest(&world_, point, &d, at, kPathKindNone, &record), nullptr);
    EXPECT_EQ(Path_FindNearest(&world_, point, &d, at, kPathKindAny, &record), &sceneSplines_[0]);
    RySceneSpline* out[4];
    // Added last because it may move the array that the checks above take addresses from. The name
    // now exists once in the table and once in the scene, hence the count of 2.
    AddSceneSpline("Near", {{0, 0, 9}, {1, 0, 9}});
    EXPECT_EQ(Paths_CollectByName(&world_, "near", out, 4), 2);
}

TEST_F(LevelPathsTest, NearestPointFractions)
{
    AddSceneSpline("L", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    const float point[3] = {12, 0, 7.5f};
    float at[3], segment = 0, along = 0, length = 0;
    int32_t nearIndex = -1, farIndex = -1;
    // The nearest point is (10,0,7.5), 2 away, so the squared distance is 4. It lies 7.5 of 10
    // along the second segment, giving 0.75, and 17.5 of 20 along the path. Point 2 is the near
    // end at 2.5, point 1 the far end at 7.5.
    const float d = Path_NearestPoint(&sceneSplines_[0], point, at, &nearIndex, &farIndex, &segment, &along, &length);
    EXPECT_FLOAT_EQ(d, 4.0f);
    EXPECT_FLOAT_EQ(at[2], 7.5f);
    EXPECT_EQ(nearIndex, 2);
    EXPECT_EQ(farIndex, 1);
    EXPECT_FLOAT_EQ(segment, 0.75f);
    EXPECT_FLOAT_EQ(along, 17.5f / 20.0f);
    EXPECT_FLOAT_EQ(length, 20.0f);
    EXPECT_EQ(Path_NearestPoint(nullptr, point, at, nullptr, nullptr, nullptr, nullptr, nullptr), 1.0e9f);
}

TEST_F(LevelPathsTest, EnsureSplineSlotGivesAnEmptySceneOne)
{
    WorldInfo world;
    RyGScene scene;
    world.levelScene = &scene;
    Scene_EnsureSplineSlot(&world);
    ASSERT_EQ(scene.splines.count, 1u);
    EXPECT_EQ(scene.splines.data[0].points.count, 0u);
    // A scene that already has a spline is left alone, so the count stays at 1 and no second heap
    // block appears.
    Scene_EnsureSplineSlot(&world);
    EXPECT_EQ(scene.splines.count, 1u);
    ASSERT_EQ(scene.heapBlockCount, 1u);
    // The new spline's memory is recorded in the scene's heap block list, so the test frees the
    // block and then the list, and clears the fields that pointed to them.
    RyMemFree(0, scene.heapBlocks[0]);
    RyMemFree(0, scene.heapBlocks);
    scene.heapBlocks = nullptr;
    scene.heapBlockCount = 0;
    scene.splines = {};
}

} // namespace

namespace {

// A path over the given points, read in place.
struct PolygonPath {
    std::vector<RyPoint3> points;
    RySceneSpline spline;
    explicit PolygonPath(std::vector<RyPoint3> p) : points(std::move(p))
    {
        // Takes the buffer of the member, since the parameter has been moved from; points must not
        // be resized afterwards or the spline would dangle.
        spline.points.data = points.data();
        spline.points.count = uint32_t(points.size());
    }
};

// The closed square (0,0)-(4,4), its first point repeated at the end, walked
// +x first: the crossing test decides inside or out, and the nearest point's
// nearer neighbour gives the edge, its ends in point order.
TEST(SplineNearestPoint, TheCrossingTestPicksTheSideAndTheNearestEdgeComesInPointOrder)
{
    PolygonPath square({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}});
    struct Case {
        float x, z;
        int32_t inside, result;
        float bx, bz, ax, az; // the edge's earlier and later ends
    };
    const Case cases[] = {
        {3.5f, 1.0f, 1, 1, 4, 0, 4, 4},  // inside, nearest (4,0), its nearer neighbour (4,4) follows it
        {1.0f, 0.5f, 1, 1, 0, 0, 4, 0},  // nearest (0,0), its next point (4,0) nearer than the one before it
        {0.5f, 3.0f, 1, 1, 0, 4, 0, 0},  // nearest (0,4), nearer neighbour (0,0): the closing edge
        {2.0f, 2.0f, 0, 0, 0, 0, 0, 0},  // inside fails the outside test
        {5.0f, 3.0f, 0, 1, 4, 0, 4, 4},  // outside, nearest (4,4), nearer neighbour (4,0) comes before it
        {5.0f, 3.0f, 1, 0, 0, 0, 0, 0},  // outside fails the inside test
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.z << " inside " << k.inside);
        // The height of 7 is far from the square's 0 and must not matter, as the test works in X-Z
        // only.
        const float at[3] = {k.x, 7.0f, k.z};
        float a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
        // For (3.5,1) the squared distances are 1.25 to (4,0), 9.25 to (4,4) and 13.25 to (0,0).
        // So the edge runs from (4,0) to (4,4), and b gets the earlier end.
        ASSERT_EQ(Spline_NearestPoint(at, &square.spline, a, b, k.inside), k.result);
        if (!k.result)
            continue;
        EXPECT_FLOAT_EQ(b[0], k.bx);
        EXPECT_FLOAT_EQ(b[2], k.bz);
        EXPECT_FLOAT_EQ(a[0], k.ax);
        EXPECT_FLOAT_EQ(a[2], k.az);
    }
    // The same square without its closing point is the same polygon.
    PolygonPath open({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}});
    const float near[3] = {0.5f, 0.0f, 3.0f};
    float a[3], b[3];
    // The edge wraps from the last point (0,4) to the first (0,0), which here counts as the later
    // end and so goes to a.
    ASSERT_EQ(Spline_NearestPoint(near, &open.spline, a, b, 1), 1);
    EXPECT_FLOAT_EQ(b[2], 4.0f);
    EXPECT_FLOAT_EQ(a[2], 0.0f);
}

TEST(SplineNearestPoint, ALonePointContainsNothingAndMissingInputFails)
{
    PolygonPath one({{1, 0, 1}});
    const float at[3] = {1, 0, 1};
    float a[3], b[3];
    EXPECT_EQ(Spline_NearestPoint(at, &one.spline, a, b, 1), 0) << "a lone point contains nothing";
    // Being outside a lone point succeeds, and with no other neighbour the point serves as both
    // ends.
    ASSERT_EQ(Spline_NearestPoint(at, &one.spline, a, b, 0), 1);
    EXPECT_FLOAT_EQ(a[0], 1.0f);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    PolygonPath empty({});
    // Without points there is no nearest point to give, so even the outside test fails.
    EXPECT_EQ(Spline_NearestPoint(at, &empty.spline, a, b, 0), 0);
    EXPECT_EQ(Spline_NearestPoint(at, nullptr, a, b, 0), 0);
    PolygonPath square({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {0, 0, 0}});
    EXPECT_EQ(Spline_NearestPoint(nullptr, &square.spline, a, b, 1), 0);
    const float inside[3] = {2, 0, 2};
    EXPECT_EQ(Spline_NearestPoint(inside, &square.spline, nullptr, nullptr, 1), 1) << "either end may be null";
}

} // namespace
