// Sock sections: the "socks" block's keywords, the centre-line angles, the
// segment geometry and the ignore masks, and the table queries.
#include "gameapi/scene/Socks.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The spline points into this object's own vector, so a copied Track would still refer to the
// source's floats. The tests therefore hold tracks in place or behind unique_ptr.
struct Track {
    explicit Track(std::vector<float> p) : points(std::move(p))
    {
        spline.points = points.data();
        // Three floats make one point.
        spline.pointCount = static_cast<int16_t>(points.size() / 3);
    }
    std::vector<float> points;
    RySpline spline;
};

// A straight ribbon along +z from z0, n points one unit apart, half width w, at height y.
struct Ribbon {
    Ribbon(int n, float x0, float z0, float w = 1.0f, float y = 0.0f)
    {
        std::vector<float> a, b, c;
        for (int i = 0; i < n; ++i) {
            const float z = z0 + float(i);
            a.insert(a.end(), {x0 - w, y, z});
            b.insert(b.end(), {x0 + w, y, z});
            c.insert(c.end(), {x0, y, z});
        }
        A = std::make_unique<Track>(a);
        B = std::make_unique<Track>(b);
        P = std::make_unique<Track>(c);
    }
    // The record receives pointers to this ribbon's splines, so the ribbon must outlive every use
    // of the sock.
    void Into(SockRecord& s) const
    {
        s.primary = &P->spline;
        s.sides[0] = &A->spline;
        s.sides[1] = &B->spline;
        s.flags |= SOCK_RIBBON;
        s.active = 1;
        // An open path has one segment fewer than points; a circuit's closing segment is not
        // counted here.
        s.segmentCount = static_cast<uint16_t>(P->spline.pointCount - 1);
    }
    std::unique_ptr<Track> A, B, P;
};

struct Table {
    // Zeroed records are inactive and have null tracks, so a test sets up only the socks it needs.
    Table() { std::memset(socks, 0, sizeof socks); }
    SockRecord socks[SOCK_COUNT];
    // Aligned to 16 so that the space the builder takes can be worked out exactly, as the
    // exhaustion test does.
    alignas(16) uint8_t arena[16384];
    uint8_t* cursor = arena;
};

struct SpecialScene {
    // The display and the scene point at members of this object, so it has to stay where it was
    // constructed.
    SpecialScene()
    {
        specials[0].namePtr = "Lamp";
        specials[1].namePtr = "Door";
        display.specials = specials;
        display.specialCount = 2;
        scene.displayRecord = &display;
    }
    RySpecial specials[2]{};
    RySceneDisplay display{};
    RyGScene scene;
};

TEST(Socks, KeywordsStoreClampAndIgnore)
{
    Table t;
    SpecialScene sc;
    // Sock 3 mixes valid, out-of-range and surplus values. The lines after it test a name outside
    // any block, a block number past the table and an overlong name.
    const char* text = "sock_start 3\n"
                       "name Tunnel\n"
                       "mid_range_inner 4.0\n"
                       "mid_range_outer 2.0\n"
                       "move_angle 450\n"
                       "cam_look_ratio 2\n"
                       "split_cam_look_ratio_y -3\n"
                       "campos_seek -1.5\n"
                       "cam_offset 1 2 3\n"
                       "offset_blend_ratio 0.25\n"
                       "mid_force xz\n"
                       "cam_pullback_ratio 0.5 0\n"
                       "cam_dist_to_target_xz 7\n"
                       "ignore_socks 1 5 40 -2\n"
                       "CamCutPlayerReset 1 first\n"
                       "CamCutPlayerReset 2 second\n"
                       "CamCutPlayerReset 3 third\n"
                       "blend 1 side\nblend 2 End\nblend 3 top\nblend 4 SIDE\nblend 5 END\n"
                       "obj Lamp Missing Door\n"
                       "unknown_word 5\n"
                       "circuit\n"
                       "sock_end\n"
                       "name Outside\n"
                       "sock_start 40\n"
                       "name Ignored\n"
                       "sock_end\n"
                       "sock_start 4\n"
                       "name AVeryLongSockName\n"
                       "cam_look_ratio -1\n"
                       "mid_range_inner 1\nmid_range_outer -4\n"
                       "sock_end\n";
    Socks_Load(t.socks, text, 0, &t.cursor, t.arena + sizeof t.arena, &sc.scene);

    const SockRecord& s = t.socks[3];
    EXPECT_STREQ(s.name, "Tunnel");
    // The given outer range 2 lies below the inner range 4 and is raised to it.
    EXPECT_FLOAT_EQ(s.midRangeOuter, 4.0f);
    // 450 degrees is 81920 in 16-bit units; less one turn of 65536 that leaves 16384, a quarter
    // turn.
    EXPECT_EQ(s.moveAngle, 16384);
    EXPECT_TRUE(s.flags & SOCK_MOVE_ANGLE);
    // One value fills all four ratios, and 2 is clamped to 1.
    for (float r : s.lookRatios)
        EXPECT_FLOAT_EQ(r, 1.0f);
    // The "_y" keyword writes the second split ratio, where -3 is clamped to 0.
    EXPECT_FLOAT_EQ(s.splitLookRatios[1], 0.0f);
    // A negative seek rate loses its sign instead of being clamped to zero.
    EXPECT_FLOAT_EQ(s.camPosSeek, 1.5f);
    EXPECT_FLOAT_EQ(s.camOffset[2], 3.0f);
    EXPECT_FLOAT_EQ(s.offsetBlendRatios[1], 0.25f);
    EXPECT_TRUE(s.flags & SOCK_MID_FORCE_XZ);
    // The second argument, 0, is stored on its own and also sets the xz flag; the next test shows
    // the form with one argument.
    EXPECT_FLOAT_EQ(s.pullbackRatio, 0.5f);
    EXPECT_FLOAT_EQ(s.pullbackRatio2, 0.0f);
    EXPECT_TRUE(s.flags & SOCK_PULLBACK_XZ);
    EXPECT_FLOAT_EQ(s.camDistToTarget, 7.0f);
    EXPECT_TRUE(s.flags & SOCK_CAM_DIST_XZ);
    // Only 1 and 5 become bits; 40 and -2 lie outside the 32 socks and are dropped.
    EXPECT_EQ(s.ignoreMask, (1u << 1) | (1u << 5));
    // The record has room for two resets, so the third line is ignored and the second stays as it
    // was.
    ASSERT_EQ(s.resetCount, 2);
    EXPECT_STREQ(s.resets[1].name, "second");
    EXPECT_EQ(s.resets[1].value, 2);
    ASSERT_EQ(s.blendCount, 4);
    EXPECT_EQ(s.blends[0].side, 0);
    EXPECT_EQ(s.blends[1].side, 1);
    // "top" is neither SIDE nor END, yet the entry is still stored, with side -1.
    EXPECT_EQ(s.blends[2].side, -1);
    EXPECT_EQ(s.blends[3].value, 4);
    // The unknown name "Missing" leaves no gap: Door takes index 1, directly after Lamp.
    ASSERT_EQ(s.objectCount, 2);
    EXPECT_EQ(s.objects[0].special, &sc.specials[0]);
    EXPECT_EQ(s.objects[1].special, &sc.specials[1]);
    // The object array is carved from the arena, so the cursor must have moved past both entries.
    EXPECT_GE(t.cursor, reinterpret_cast<uint8_t*>(s.objects + 2));
    EXPECT_EQ(s.circuit, 1);

    // Lines outside a block, and a block numbered past the table, change nothing.
    for (int i = 0; i < SOCK_COUNT; ++i)
        if (i != 3 && i != 4) {
            EXPECT_EQ(t.socks[i].name[0], 0) << i;
        }
    const SockRecord& s4 = t.socks[4];
    EXPECT_EQ(s4.name[0], 0); // longer than 15 characters
    for (float r : s4.lookRatios)
        EXPECT_FLOAT_EQ(r, 0.0f);
    // An outer range of -4 is raised to the inner range 1; its sign is not dropped as it is for
    // the seek rate.
    EXPECT_FLOAT_EQ(s4.midRangeOuter, 1.0f);
}

TEST(Socks, RatiosPullbackSegmentsAndNameLength)
{
    Table t;
    SpecialScene sc;
    const char* text = "sock_start 1\nname Short\ncam_look_ratio 1.5\ncam_pullback_ratio 2\n"
                       "cam_segments_ahead 300\nname SixteenCharsWXYZ\nsock_end\n"
                       "sock_start 2\ncam_look_ratio -0.2\ncam_pullback_ratio 2 0\nsock_end\n";
    Socks_Load(t.socks, text, 0, &t.cursor, t.arena + sizeof t.arena, &sc.scene);
    const SockRecord& a = t.socks[1];
    for (float r : a.lookRatios)
        EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(a.pullbackRatio, 2.0f);
    // With a single argument the second ratio copies the first and the xz flag stays clear.
    EXPECT_FLOAT_EQ(a.pullbackRatio2, 2.0f);
    EXPECT_FALSE(a.flags & SOCK_PULLBACK_XZ);
    // 300 - 256 = 44: the value wraps and is not clamped to 255.
    EXPECT_EQ(a.camSegmentsAhead, 44); // kept as a byte
    // Sixteen characters leave no room for the terminator in name[16], so the line is ignored
    // whole and the earlier name remains.
    EXPECT_STREQ(a.name, "Short");     // sixteen characters are too many
    const SockRecord& b = t.socks[2];
    for (float r : b.lookRatios)
        EXPECT_FLOAT_EQ(r, 0.0f);
    EXPECT_FLOAT_EQ(b.pullbackRatio, 2.0f);
    EXPECT_FLOAT_EQ(b.pullbackRatio2, 0.0f);
    // The explicit second argument 0 sets the flag, unlike sock 1's line, which gave only one.
    EXPECT_TRUE(b.flags & SOCK_PULLBACK_XZ);
}

TEST(Socks, LoadNeedsTableTextAndScene)
{
    Table t;
    SpecialScene sc;
    // Each of these three calls lacks one thing: the scene, the text or the table. The last one
    // only has to return.
    Socks_Load(t.socks, "sock_start 0\nname A\nsock_end\n", 0, &t.cursor, t.arena + sizeof t.arena, nullptr);
    Socks_Load(t.socks, nullptr, 0, &t.cursor, t.arena + sizeof t.arena, &sc.scene);
    Socks_Load(nullptr, "sock_start 0\n", 0, &t.cursor, t.arena + sizeof t.arena, &sc.scene);
    EXPECT_EQ(t.socks[0].name[0], 0);
    // A "GAME" line reaches the game's hook with the current sock.
    static SockRecord* seen = nullptr;
    // The hook is a plain function pointer, so the lambda cannot capture anything and reports
    // through the static variable.
    Socks_SetGameCommandHook([](RyParser*, SockRecord* sock) { seen = sock; });
    Socks_Load(t.socks, "sock_start 7\nGAME anything\nsock_end\n", 0, &t.cursor, t.arena + sizeof t.arena, &sc.scene);
    // The hook outlives the call, so it is cleared to keep later tests from reaching this lambda.
    Socks_SetGameCommandHook(nullptr);
    EXPECT_EQ(seen, &t.socks[7]);
}

// Points along headings: each step of unit length at the given 16-bit heading.
std::vector<float> Walk(std::initializer_list<double> headings)
{
    // Starts at the origin, so n headings give n + 1 points.
    std::vector<float> p = {0, 0, 0};
    double x = 0, z = 0;
    for (double h : headings) {
        // 10430.378 is 65536 / (2 * pi), which turns 16-bit units into radians.
        const double a = h / 10430.378;
        // Heading 0 runs along +z and 16384 along +x, hence the sine for x and the cosine for z.
        x += std::sin(a);
        z += std::cos(a);
        p.insert(p.end(), {float(x), 0.0f, float(z)});
    }
    return p;
}

TEST(Socks, CentreLineAnglesBlendAcrossTheWrap)
{
    SockRecord s{};
    // The half units keep rounding in the floats from tipping the truncated angles to a
    // neighbouring value: -536.5 truncates to -536, which is 65000 as 16 bits.
    Track path(Walk({-536.5, 500.5}));
    s.primary = &path.spline;
    alignas(4) uint8_t buffer[64];
    uint8_t* after = Socks_BuildCentreLine(&s, &path.spline, buffer);
    // One entry is written for each point, not for each segment.
    EXPECT_EQ(after, buffer + 3 * sizeof(SockAngles));
    const SockAngles* a = reinterpret_cast<const SockAngles*>(buffer);
    EXPECT_EQ(a[0].heading, 65000);
    // The middle point takes the mean of its two steps by the short way round: -536 and 500 give
    // -18, which is 65518. A plain mean of 65000 and 500 would be 32750, facing almost backwards.
    EXPECT_EQ(a[1].heading, 65518);
    // The last point has no step after it and keeps the heading of the final one.
    EXPECT_EQ(a[2].heading, 500);
    EXPECT_EQ(a[1].pitch, 0);

    // Steps straight back and straight up.
    const struct {
        float dx, dy, dz;
        uint16_t pitch, heading;
    } steps[] = {
        {0, 0, -1, 0, 32768},
        {0, 0, 1, 0, 0},
        {1, 0, 0, 0, 16384},
        {0, 1, 1, uint16_t(-8192), 0},
    };
    // With two points there is a single step, so the first entry is that step's angle with no
    // blending.
    for (const auto& c : steps) {
        Track two({0, 0, 0, c.dx, c.dy, c.dz});
        s.primary = &two.spline;
        Socks_BuildCentreLine(&s, &two.spline, buffer);
        EXPECT_EQ(a[0].heading, c.heading) << c.dx << c.dz;
        // Truncation can lose one unit. The climbing step expects a negative pitch, -8192, an
        // eighth of a turn.
        EXPECT_NEAR(a[0].pitch, c.pitch, 1) << c.dy;
    }

    // No points: the cursor comes back unchanged.
    Track none({});
    s.primary = &none.spline;
    EXPECT_EQ(Socks_BuildCentreLine(&s, &none.spline, buffer), buffer);
}

TEST(Socks, RibbonSegmentsLengthsAndTrackDistance)
{
    Table t;
    Ribbon r(4, 0.0f, 0.0f);
    r.Into(t.socks[0]);
    std::strcpy(t.socks[0].name, "First");
    uint8_t* end = t.arena + sizeof t.arena;
    Socks_BuildGeometry(t.socks, &t.cursor, end);
    const SockRecord& s = t.socks[0];
    ASSERT_NE(s.segments, nullptr);
    // The builder leaves the cursor aligned to 16 for whatever is carved next.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.cursor) % 16, 0u);
    EXPECT_FLOAT_EQ(s.segments[1].centreStart[2], 1.0f);
    EXPECT_FLOAT_EQ(s.segments[1].centreEnd[2], 2.0f);
    // The distance at a segment's start is the sum of the lengths before it: 1 + 1 for segment 2.
    EXPECT_FLOAT_EQ(s.segments[2].distance, 2.0f);
    EXPECT_FLOAT_EQ(s.totalLength, 3.0f); // the three segments of the open path
    EXPECT_FLOAT_EQ(s.segments[0].boundsMin[0], -1.0f);
    EXPECT_FLOAT_EQ(s.segments[0].boundsMax[0], 1.0f);

    SockTrackPosition at{0, 2, 0.5f};
    // Segment 2 starts at distance 2, and half of its length 1 is added.
    EXPECT_FLOAT_EQ(Socks_GetTrackDistance(t.socks, &at), 2.5f);
    at.sock = 255;
    EXPECT_EQ(Socks_GetTrackDistance(t.socks, &at), 0.0f);
    // Segment 9 is past the three built ones, and the result is 0, the same as for no sock.
    at = {0, 9, 0.5f};
    EXPECT_EQ(Socks_GetTrackDistance(t.socks, &at), 0.0f);
    EXPECT_EQ(Socks_GetTrackDistance(nullptr, &at), 0.0f);

    // The lookup ignores case.
    EXPECT_EQ(Socks_FindByName(t.socks, "first"), &t.socks[0]);
    EXPECT_EQ(Socks_FindByName(t.socks, "second"), nullptr);
    Socks_TurnOff(t.socks, 0);
    EXPECT_TRUE(s.flags & SOCK_TURNED_OFF);
    Socks_TurnOn(t.socks, 0);
    EXPECT_FALSE(s.flags & SOCK_TURNED_OFF);
    // Indices just past either end and a null table must be ignored; these calls check only that
    // nothing breaks.
    Socks_TurnOff(t.socks, 32);
    Socks_TurnOff(t.socks, -1);
    Socks_TurnOff(nullptr, 0);
}

TEST(Socks, TubePlanesCircuitAndShortTracks)
{
    // A square tube along +z: A (-1, -1), B (1, -1), C (1, 1), D (-1, 1).
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    std::vector<std::unique_ptr<Track>> sides;
    for (const auto& c : corners)
        sides.push_back(std::make_unique<Track>(std::vector<float>{c[0], c[1], 0, c[0], c[1], 1, c[0], c[1], 2}));
    Track primary({0, 0, 0, 0, 0, 1, 0, 0, 2});
    Table t;
    SockRecord& s = t.socks[2];
    s.primary = &primary.spline;
    for (int k = 0; k < 4; ++k)
        s.sides[k] = &sides[size_t(k)]->spline;
    s.active = 1;
    s.segmentCount = 2;
    // Makes the builder add a third segment, although segmentCount stays 2.
    s.circuit = 1;
    Socks_BuildGeometry(t.socks, &t.cursor, t.arena + sizeof t.arena);
    ASSERT_NE(s.segments, nullptr);
    const SockSegment& g = s.segments[0];
    EXPECT_FLOAT_EQ(g.centreStart[0], 0.0f);
    EXPECT_FLOAT_EQ(g.centreEnd[2], 1.0f);
    // The plane through A0, B0 and D0 is the cross-section z = 0.
    EXPECT_FLOAT_EQ(std::fabs(g.planeNormals[0][2]), 1.0f);
    // The plane through A1, B1 and B0 is the bottom wall y = -1.
    EXPECT_FLOAT_EQ(std::fabs(g.planeNormals[1][1]), 1.0f);
    // The direction of the normals is left open by the checks above, but each of the six must have
    // unit length.
    for (int k = 0; k < 6; ++k) {
        const float* n = g.planeNormals[k];
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f) << k;
    }
    // A circuit closes: the last segment joins the last point to the first.
    EXPECT_FLOAT_EQ(s.segments[2].length, 2.0f);
    // 1 + 1 + 2, closing segment included.
    EXPECT_FLOAT_EQ(s.totalLength, 4.0f);

    // A side track shorter than the primary one leaves the sock off.
    Table u;
    Track shortSide({0, 0, 0});
    Ribbon r(3, 0, 0);
    r.Into(u.socks[0]);
    // Replaces B after Into has set it: one point against three in the primary track.
    u.socks[0].sides[1] = &shortSide.spline;
    Socks_BuildGeometry(u.socks, &u.cursor, u.arena + sizeof u.arena);
    // The builder clears the active flag itself, so the sock also drops out of later queries.
    EXPECT_EQ(u.socks[0].active, 0);
    EXPECT_EQ(u.socks[0].segments, nullptr);
}

TEST(Socks, IgnoreMasksByBoundsAndSegments)
{
    Table t;
    // The first two ribbons overlap over x -0.5 to 1 and z 1 to 3; the third lies far from both.
    Ribbon near1(4, 0, 0), near2(4, 0.5f, 1.0f), far(4, 500.0f, 500.0f);
    near1.Into(t.socks[0]);
    near2.Into(t.socks[1]);
    far.Into(t.socks[5]);
    Socks_BuildGeometry(t.socks, &t.cursor, t.arena + sizeof t.arena);
    // Only the distant sock 5 gets a bit. The overlapping sock 1 and the empty slots do not.
    EXPECT_EQ(t.socks[0].ignoreMask, 1u << 5);
    EXPECT_EQ(t.socks[1].ignoreMask, 1u << 5);
    // The relation is mutual: socks 0 and 1 each carry bit 5, and sock 5 carries theirs.
    EXPECT_EQ(t.socks[5].ignoreMask, (1u << 0) | (1u << 1));

    // Two tubes over one another in x and z but apart in y: ignored at once.
    auto tube = [](float y, std::vector<std::unique_ptr<Track>>& keep, SockRecord& s) {
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
            keep.push_back(std::make_unique<Track>(std::vector<float>{c[0], y + c[1], 0, c[0], y + c[1], 1}));
        // The primary is pushed after the four sides, so the last five entries of keep are A, B,
        // C, D and the primary. The index arithmetic below relies on that order.
        keep.push_back(std::make_unique<Track>(std::vector<float>{0, y, 0, 0, y, 1}));
        s.primary = &keep.back()->spline;
        for (int k = 0; k < 4; ++k)
            s.sides[k] = &keep[keep.size() - 5 + size_t(k)]->spline;
        s.active = 1;
        s.segmentCount = 1;
    };
    Table u;
    std::vector<std::unique_ptr<Track>> keep;
    // In y the tubes span -1 to 1, 9 to 11 and -0.5 to 1.5, so only the first and third overlap.
    // Without the ribbon flag, height counts.
    tube(0.0f, keep, u.socks[0]);
    tube(10.0f, keep, u.socks[1]);
    tube(0.5f, keep, u.socks[2]);
    Socks_BuildGeometry(u.socks, &u.cursor, u.arena + sizeof u.arena);
    EXPECT_EQ(u.socks[0].ignoreMask, 1u << 1);
    EXPECT_EQ(u.socks[1].ignoreMask, (1u << 0) | (1u << 2));
    EXPECT_EQ(u.socks[2].ignoreMask, 1u << 1);
}

TEST(Socks, ArenaExhaustionStopsBuildingAndMasks)
{
    Table t;
    Ribbon a(4, 0, 0), b(4, 500, 500);
    a.Into(t.socks[0]);
    b.Into(t.socks[1]);
    // Room for the first sock (2 x 16 bytes of angles and 4 x 128 of segments) only.
    uint8_t* end = t.arena + 2 * 16 + 4 * 128 + 8;
    // Four points take 16 bytes for each of the two angle arrays and 512 for the segments, 544 in
    // all. The 8 bytes left cannot hold even one angle array of the second sock.
    Socks_BuildGeometry(t.socks, &t.cursor, end);
    EXPECT_NE(t.socks[0].segments, nullptr);
    EXPECT_EQ(t.socks[1].segments, nullptr);
    // These two ribbons are far apart and would ignore each other after a full build; when the
    // arena runs out no masks are made.
    EXPECT_EQ(t.socks[0].ignoreMask, 0u);
    EXPECT_EQ(t.socks[1].ignoreMask, 0u);
    EXPECT_LE(t.cursor, end);
}

} // namespace

namespace {

// A scene holding named splines of straight lines along +z at (x, y).
struct SplineScene {
    // Names and points are held through unique_ptr, so the pointers stored in each spline stay
    // valid while the outer vectors grow.
    void Add(const std::string& name, int points, float x, float y)
    {
        names.push_back(std::make_unique<std::string>(name));
        auto pts = std::make_unique<std::vector<RyPoint3>>();
        for (int i = 0; i < points; ++i)
            pts->push_back({x, y, float(i)});
        RySceneSpline s;
        s.name = names.back()->c_str();
        s.points.data = pts->data();
        s.points.count = uint32_t(pts->size());
        s.pointCount = int16_t(points);
        storage.push_back(std::move(pts));
        splines.push_back(s);
    }
    // Takes the address of the spline array, which a later Add may move, so call it after the last
    // Add.
    RyGScene* Scene()
    {
        scene.splines.data = splines.data();
        scene.splines.count = uint32_t(splines.size());
        return &scene;
    }
    std::vector<std::unique_ptr<std::string>> names;
    std::vector<std::unique_ptr<std::vector<RyPoint3>>> storage;
    std::vector<RySceneSpline> splines;
    RyGScene scene;
};

TEST(SocksFromScene, TracksByNameRibbonsAndSkippedSocks)
{
    SplineScene sc;
    // Sock 0: a tube.
    sc.Add("sock_cam_00", 3, 0, 0);
    sc.Add("sock_a_00", 3, -1, -1);
    sc.Add("sock_b_00", 3, 1, -1);
    sc.Add("sock_c_00", 3, 1, 1);
    sc.Add("sock_d_00", 3, -1, 1);
    sc.Add("sock_left_00", 2, 0, 0);  // another count: not stored
    sc.Add("sock_limit_00", 7, 0, 0); // stored whatever its count
    // Sock 1: "sock_c_" of another count makes a ribbon; bounds from A and B only.
    sc.Add("sock_cam_01", 3, 10, 0);
    sc.Add("sock_a_01", 3, 9, 0);
    sc.Add("sock_b_01", 3, 11, 0);
    sc.Add("sock_c_01", 4, 50, 50);
    // Sock 2: no "sock_b_": inactive.
    sc.Add("sock_cam_02", 3, 20, 0);
    sc.Add("sock_a_02", 3, 19, 0);
    // Sock 3: a primary of one point: inactive.
    sc.Add("sock_cam_03", 1, 30, 0);
    sc.Add("sock_a_03", 1, 29, 0);
    sc.Add("sock_b_03", 1, 31, 0);

    // Room for the header, the full table and 8192 bytes for what the geometry build adds later.
    std::vector<uint8_t> arena(sizeof(SockTableHeader) + SOCK_COUNT * sizeof(SockRecord) + 8192);
    // Starts off alignment on purpose; Socks_Create has to align the cursor before it places the
    // header.
    uint8_t* cursor = arena.data() + 1;
    uint8_t* end = arena.data() + arena.size();
    SockTableHeader* h = Socks_Create(&cursor, end, sc.Scene());
    ASSERT_NE(h, nullptr);
    // Only the tube and the ribbon count; socks 2 and 3 lack a usable track.
    EXPECT_EQ(h->activeCount, 2);
    SockRecord* t = h->table;
    EXPECT_EQ(t[0].active, 1);
    EXPECT_FALSE(t[0].flags & SOCK_RIBBON);
    EXPECT_EQ(t[0].segmentCount, 2);
    EXPECT_EQ(t[0].left, nullptr);
    ASSERT_NE(t[0].limit, nullptr);
    EXPECT_EQ(t[0].limit->pointCount, 7);
    // The tube's box measures 2 on each axis and the radius is 1, half a side rather than the 1.73
    // to a corner. The longer limit track does not widen it.
    EXPECT_FLOAT_EQ(t[0].radius, 1.0f);
    // Until the level text names a sock, its name is its two-digit number.
    EXPECT_STREQ(t[0].name, "00");
    EXPECT_FLOAT_EQ(t[0].camPosSeek, 5.0f);
    EXPECT_FLOAT_EQ(t[0].lookRatios[3], 1.0f);

    EXPECT_EQ(t[1].active, 1);
    EXPECT_TRUE(t[1].flags & SOCK_RIBBON);
    // "sock_c_01" has four points against the primary's three, so it is not stored and its
    // position at 50 does not reach the bounds.
    EXPECT_EQ(t[1].sides[2], nullptr);
    EXPECT_FLOAT_EQ(t[1].boundsMin[0], 9.0f);
    EXPECT_FLOAT_EQ(t[1].boundsMax[0], 11.0f);
    EXPECT_FLOAT_EQ(t[1].centre[0], 10.0f);
    EXPECT_EQ(t[2].active, 0);
    EXPECT_EQ(t[3].active, 0);
    // Inactive socks get their default name too.
    EXPECT_STREQ(t[31].name, "31");

    // The socks block and the geometry build on the table.
    Socks_Load(t, "sock_start 1\nname Slide\nsock_end\n", 0, &cursor, end, sc.Scene());
    Socks_BuildGeometry(t, &cursor, end);
    // The text block has replaced the default name "01", and the lookup finds the new one in any
    // case.
    EXPECT_EQ(Socks_FindByName(t, "slide"), &t[1]);
    EXPECT_FLOAT_EQ(t[0].totalLength, 2.0f);
    // Only sock 1 is both active and apart from sock 0; the inactive socks 2 and 3 get no bit.
    EXPECT_EQ(t[0].ignoreMask, 1u << 1);

    // No room: null, the cursor keeps its alignment.
    uint8_t* small = arena.data() + 3;
    // 64 bytes cannot hold the table.
    EXPECT_EQ(Socks_Create(&small, arena.data() + 64, sc.Scene()), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % alignof(SockTableHeader), 0u);
}

// ---- queries --------------------------------------------------------------

// Sock 0 along +z from the origin, sock 1 along +x (turned a quarter), sock 2
// on top of sock 0; geometry built.
struct QueryTable {
    // The records keep pointers to this object's own ribbons and tracks, so it is used where it is
    // constructed.
    QueryTable() : along(6, 0.0f, 0.0f), over(6, 0.0f, 0.0f)
    {
        along.Into(t.socks[0]);
        over.Into(t.socks[2]);
        std::vector<float> a, b, c;
        for (int i = 0; i < 6; ++i) {
            const float x = 20.0f + float(i);
            // Six points from x 20 to 25, with the sides at z 1 and -1, well clear of the two
            // ribbons at the origin.
            a.insert(a.end(), {x, 0.0f, 1.0f});
            b.insert(b.end(), {x, 0.0f, -1.0f});
            c.insert(c.end(), {x, 0.0f, 0.0f});
        }
        A = std::make_unique<Track>(a);
        B = std::make_unique<Track>(b);
        P = std::make_unique<Track>(c);
        SockRecord& s = t.socks[1];
        s.primary = &P->spline;
        s.sides[0] = &A->spline;
        s.sides[1] = &B->spline;
        s.flags |= SOCK_RIBBON;
        s.active = 1;
        // Set by hand because this sock does not go through Ribbon::Into.
        s.segmentCount = 5;
        Socks_BuildGeometry(t.socks, &t.cursor, t.arena + sizeof t.arena);
    }
    Table t;
    Ribbon along, over;
    std::unique_ptr<Track> A, B, P;
};

TEST(SockQueries, LocateFindsTheSegmentItsFractionAndHeading)
{
    QueryTable q;
    SockLocation at{};
    // The height 0.8 is off the flat ribbon, which does not matter to its bounds test. z 2.25 is a
    // quarter of the way along segment 2.
    const float onFirst[3] = {0.5f, 0.8f, 2.25f};
    ASSERT_EQ(Socks_Locate(q.t.socks, onFirst, -1, -1, &at), 1);
    EXPECT_EQ(at.sock, 0); // the first of two equal socks
    EXPECT_EQ(at.point, 2);
    EXPECT_EQ(at.nextPoint, 3);
    EXPECT_NEAR(at.fraction, 0.25f, 1e-5f);
    EXPECT_NEAR(at.midPoint[2], 2.25f, 1e-5f);
    EXPECT_EQ(at.headingYaw, 0);
    SockTrackPosition path{};
    Socks_GetPathResult(&path);
    EXPECT_EQ(path.sock, 0);
    EXPECT_EQ(path.segment, 2);

    // The hint keeps a mover in its own sock where two overlap.
    ASSERT_EQ(Socks_Locate(q.t.socks, onFirst, 2, 2, &at), 1);
    // Without the hint the tie went to sock 0; the hinted sock wins because the search stops as
    // soon as it holds the point.
    EXPECT_EQ(at.sock, 2);

    const float onSecond[3] = {22.5f, 0.0f, 0.0f};
    // The hint names sock 0, which does not hold the point, so the search moves on to the other
    // socks.
    ASSERT_EQ(Socks_Locate(q.t.socks, onSecond, 0, 0, &at), 1);
    EXPECT_EQ(at.sock, 1);
    EXPECT_EQ(at.headingYaw, 0x4000);

    // Switched off, or outside every segment: none.
    Socks_TurnOff(q.t.socks, 1);
    // The hint is correct for this point, but a switched-off sock is refused even when hinted.
    EXPECT_EQ(Socks_Locate(q.t.socks, onSecond, 1, 2, &at), 0);
    EXPECT_EQ(at.sock, -1);
    EXPECT_EQ(at.point, 0xFFFF);
    Socks_GetPathResult(&path);
    EXPECT_EQ(path.sock, 255);
    const float away[3] = {5.0f, 0.0f, 2.0f};
    EXPECT_EQ(Socks_Locate(q.t.socks, away, -1, -1, &at), 0);
    EXPECT_EQ(Socks_Locate(nullptr, onFirst, -1, -1, &at), 0);
    // Sock 40 is outside the table, and the full scan still finds sock 0. A null output is
    // accepted as well.
    EXPECT_EQ(Socks_Locate(q.t.socks, onFirst, 40, 900, nullptr), 1); // bad hints are skipped
}

struct Evaluation {
    // The query points at this object's own arrays. The starting rates and blend time are values a
    // sock may replace, so a test can tell what was left alone.
    explicit Evaluation(int32_t players)
    {
        q.playerCount = players;
        q.focus = focus;
        q.positions = positions;
        q.locations = locations;
        q.cameraLocation = &camera;
        q.overrideSock = -1;
        q.blendTime = 0.5f;
        q.eyeSeekRate = q.aimSeekRate = 3.0f;
        camera.sock = -1;
        camera.point = 0xFFFF;
    }
    // The focus sits one unit above the standing position, which the expected eye and target
    // heights below include.
    void Player(int32_t i, float x, float y, float z)
    {
        positions[i][0] = x, positions[i][1] = y, positions[i][2] = z;
        focus[i][0] = x, focus[i][1] = y + 1.0f, focus[i][2] = z;
    }
    SockCameraQuery q{};
    float focus[8][3] = {}, positions[8][3] = {};
    // Null entries make the evaluation locate each player from its position.
    SockLocation* locations[8] = {};
    SockLocation camera{};
};

TEST(SockQueries, TheCameraFramesThePlayersFromTheirSocksOffsetTurnedByItsHeading)
{
    QueryTable t;
    SockRecord* socks = t.t.socks;
    socks[0].camOffset[1] = 3.0f, socks[0].camOffset[2] = -5.0f;
    socks[0].camPosSeek = 4.0f;
    socks[0].camBlendTime = 0.8f;
    socks[0].shake = 0.2f;
    socks[1].camOffset[1] = 3.0f, socks[1].camOffset[2] = -5.0f;

    Evaluation e(1);
    e.Player(0, 0.0f, 0.0f, 2.5f);
    EXPECT_EQ(Socks_EvaluateCamera(socks, &e.q), SOCK_CAMERA_FRAMED);
    // Focus height 1 plus the offset's 3; in z it is 2.5 - 5 = -2.5.
    EXPECT_NEAR(e.q.eye[1], 4.0f, 1e-5f);
    EXPECT_NEAR(e.q.eye[2], -2.5f, 1e-5f);
    EXPECT_NEAR(e.q.target[2], 2.5f, 1e-5f);
    EXPECT_EQ(e.q.eyeSeekRate, 4.0f);
    EXPECT_EQ(e.q.aimSeekRate, 3.0f); // no angle seek of its own
    EXPECT_EQ(e.q.blendTime, 0.8f);
    // The base shake starts at 0, so the sock's larger 0.2 replaces it.
    EXPECT_EQ(e.q.shakeBase, 0.2f);
    EXPECT_EQ(e.camera.sock, -1); // the eye stands behind the sock's start

    // Along +x the offset turns a quarter: the eye stands to the player's -x.
    Evaluation f(1);
    f.Player(0, 22.0f, 0.0f, 0.0f);
    EXPECT_EQ(Socks_EvaluateCamera(socks, &f.q), SOCK_CAMERA_FRAMED);
    // 22 - 5 = 17, which lies before the sock's start at x 20; that is why the camera location
    // comes back empty.
    EXPECT_NEAR(f.q.eye[0], 17.0f, 1e-4f);
    EXPECT_NEAR(f.q.eye[2], 0.0f, 1e-4f);
    EXPECT_EQ(f.camera.sock, -1);

    // The override sock frames players that stand in another.
    Evaluation g(1);
    g.Player(0, 0.0f, 0.0f, 2.5f);
    g.q.overrideSock = 1;
    EXPECT_EQ(Socks_EvaluateCamera(socks, &g.q), SOCK_CAMERA_FRAMED | SOCK_CAMERA_OVERRIDE);
    // The player is outside sock 1, so the heading of its first segment turns the offset: 0 - 5
    // along x.
    EXPECT_NEAR(g.q.eye[0], -5.0f, 1e-4f);

    // No sock: eye and target stay as given.
    Evaluation h(1);
    h.Player(0, 50.0f, 0.0f, 50.0f);
    h.q.eye[0] = 7.0f;
    EXPECT_EQ(Socks_EvaluateCamera(socks, &h.q), 0);
    EXPECT_EQ(h.q.eye[0], 7.0f);
    // The target was zero on entry and must still be, though the player's focus is at x 50.
    EXPECT_EQ(h.q.target[0], 0.0f);
    EXPECT_EQ(Socks_EvaluateCamera(nullptr, &h.q), 0);
    EXPECT_EQ(Socks_EvaluateCamera(socks, nullptr), 0);
}

TEST(SockQueries, DistancePullBackAndLookRatioShapeTheCamera)
{
    QueryTable t;
    SockRecord* socks = t.t.socks;
    socks[0].camOffset[1] = 3.0f, socks[0].camOffset[2] = -4.0f;

    // A set distance keeps the offset's direction.
    socks[0].camDistToTarget = 10.0f;
    Evaluation e(1);
    e.Player(0, 0.0f, 0.0f, 2.0f);
    Socks_EvaluateCamera(socks, &e.q);
    // The offset (0, 3, -4) has length 5 and doubles to (0, 6, -8).
    EXPECT_NEAR(e.q.eye[1] - e.q.target[1], 6.0f, 1e-4f);
    EXPECT_NEAR(e.q.eye[2] - e.q.target[2], -8.0f, 1e-4f);
    // Cleared so that the pull-back case below works from the plain offset.
    socks[0].camDistToTarget = 0.0f;

    // Two players 4 apart with pull-back 0.5: the eye backs off 2 along the ground.
    socks[0].pullbackRatio = 0.5f;
    Evaluation f(2);
    f.Player(0, 0.0f, 0.0f, 1.0f);
    f.Player(1, 0.0f, 0.0f, 5.0f);
    Socks_EvaluateCamera(socks, &f.q);
    EXPECT_NEAR(f.q.target[2], 3.0f, 1e-5f);
    // The mean z is 3, less the offset's 4 and the pull-back's 4 * 0.5 = 2.
    EXPECT_NEAR(f.q.eye[2], -3.0f, 1e-4f);
    // Focus height 1 plus 3: the pull-back runs along the ground and adds no height.
    EXPECT_NEAR(f.q.eye[1], 4.0f, 1e-4f);

    // A held location in a switched-off sock is located afresh.
    SockLocation held{};
    // Point 0 exists in sock 1, so only the sock being switched off makes the evaluation reject
    // this location.
    held.sock = 1;
    held.point = 0;
    Socks_TurnOff(socks, 1);
    f.locations[0] = &held;
    EXPECT_EQ(Socks_EvaluateCamera(socks, &f.q), SOCK_CAMERA_FRAMED);
    Socks_TurnOn(socks, 1);

    // The split look ratio scales the aim's vertical part, and stays set.
    Socks_SetSplitLookInputs(0, 0, 0.5f, 1.0f);
    Evaluation g(1);
    g.Player(0, 0.0f, 0.0f, 2.0f);
    Socks_EvaluateCamera(socks, &g.q);
    // The ratio is shared state that lasts beyond this test, so it goes back to 1 before the
    // result is checked.
    Socks_SetSplitLookInputs(0, 0, 1.0f, 1.0f);
    // The eye is at 4 and the plain target at 1, so half of the vertical difference leaves 2.5.
    EXPECT_NEAR(g.q.target[1], 4.0f + (1.0f - 4.0f) * 0.5f, 1e-5f);
}

TEST(Socks, CursorAdvancesAlongTheCentreLine)
{
    Table t;
    Ribbon r(4, 0.0f, 0.0f);
    r.Into(t.socks[0]);
    Socks_BuildGeometry(t.socks, &t.cursor, t.arena + sizeof t.arena);
    struct Case {
        SockTrackPosition from;
        float distance;
        int32_t segment;
        float z;
    };
    // Every segment is one unit long, so z equals segment plus fraction: from 0.5, a move of 2
    // ends at 2.5, in segment 2 at fraction 0.5.
    const Case cases[] = {
        {{0, 0, 0.5f}, 2.0f, 2, 2.5f},
        {{0, 1, 0.0f}, 0.25f, 1, 1.25f},
        {{0, 2, 0.5f}, -2.0f, 0, 0.5f},
        {{0, 0, 0.5f}, 10.0f, 2, 3.0f},  // held at the end of an open path
        {{0, 2, 0.5f}, -10.0f, 0, 0.0f}, // and at its start
        {{0, 1, 7.0f}, 0.0f, 1, 2.0f},   // a fraction past the segment is its end
    };
    for (const Case& c : cases) {
        SockTrackPosition out{};
        float point[3] = {};
        ASSERT_TRUE(SockCursor_Advance(t.socks, &c.from, c.distance, &out, point)) << c.distance;
        EXPECT_EQ(out.segment, c.segment) << c.distance;
        EXPECT_NEAR(point[2], c.z, 1e-5f) << c.distance;
        // The returned position must agree with the returned point, so its track distance is
        // compared with the same z.
        EXPECT_NEAR(Socks_GetTrackDistance(t.socks, &out), c.z, 1e-5f) << "the distance follows the point";
    }
    SockTrackPosition out{};
    // In order: no sock, a segment past the three built ones, a negative segment, and a sock
    // without geometry.
    const SockTrackPosition bad[] = {{255, 0, 0.0f}, {0, 3, 0.0f}, {0, -1, 0.0f}, {1, 0, 0.0f}};
    for (const SockTrackPosition& b : bad)
        EXPECT_FALSE(SockCursor_Advance(t.socks, &b, 1.0f, &out, nullptr)) << int(b.sock) << " " << b.segment;
    EXPECT_FALSE(SockCursor_Advance(nullptr, &bad[1], 1.0f, &out, nullptr));
    const SockTrackPosition start{0, 0, 0.0f};
    // The call still succeeds for a distance that is not a number, and the null point output is
    // accepted.
    EXPECT_TRUE(SockCursor_Advance(t.socks, &start, std::nanf(""), &out, nullptr));
    EXPECT_EQ(out.segment, 0) << "not a number moves nothing";
}

TEST(Socks, CursorGoesRoundACircuit)
{
    Track primary({0, 0, 0, 0, 0, 1, 0, 0, 2});
    Ribbon sides(3, 0.0f, 0.0f);
    Table t;
    SockRecord& s = t.socks[0];
    sides.Into(s);
    // Takes the place of the ribbon's own centre track, which has the same three points.
    s.primary = &primary.spline;
    s.circuit = 1;
    Socks_BuildGeometry(t.socks, &t.cursor, t.arena + sizeof t.arena);
    ASSERT_NE(s.segments, nullptr);
    // Two unit segments plus the closing one of length 2, so one lap is 4.
    ASSERT_FLOAT_EQ(s.totalLength, 4.0f);
    const SockTrackPosition at{0, 0, 0.0f};
    SockTrackPosition out{};
    float point[3] = {};
    // Back from the first point: half way along the closing segment (z 2 to 0).
    ASSERT_TRUE(SockCursor_Advance(t.socks, &at, -1.0f, &out, point));
    // Going back from the start enters the closing segment at its end, z 0; one unit of its length
    // 2 leads back to z 1.
    EXPECT_EQ(out.segment, 2);
    EXPECT_NEAR(point[2], 1.0f, 1e-5f);
    // Laps come round to the same place.
    ASSERT_TRUE(SockCursor_Advance(t.socks, &at, 4.0f * 1000.0f + 1.5f, &out, point));
    // 4001.5 is 1000 laps of 4 plus 1.5, which lands halfway along segment 1.
    EXPECT_EQ(out.segment, 1);
    // The tolerance is wider here because a float near 4000 resolves only about 0.00024.
    EXPECT_NEAR(point[2], 1.5f, 1e-3f);
}

} // namespace
