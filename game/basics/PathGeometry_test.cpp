/*
 * Runs the path, angle, aiming and plane helpers on small inputs whose answers can be worked out
 * by hand. Paths are built from flat x, y, z lists and lent to the code under test as splines.
 * Angles are 16-bit with 65536 to the full turn: yaw 0 is +z, 16384 is +x, and a positive pitch
 * points down. Several outputs are preset to odd values, so that one left unwritten fails its
 * check.
 */
#include "game/basics/PathGeometry.h"

#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The spline points into the vector's buffer, so a Path has to outlive the followers started on
// it. A copied Path would keep a spline pointing into the source's buffer.
struct Path {
    std::vector<float> points;
    RySpline spline;
    explicit Path(std::vector<float> p) : points(std::move(p))
    {
        spline.points = points.data();
        spline.pointCount = int16_t(points.size() / 3);
    }
};

// Three 10-unit segments along x: (0,0,0) (10,0,0) (20,0,0) (30,0,0).
Path Straight() { return Path({0, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0}); }
// A 10 x 10 square, closed by repeating its first point.
Path Square() { return Path({0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10, 0, 0, 0}); }

TEST(PathFollower, AOnePointPathLeavesTheFollowerZeroed)
{
    Path one({1, 2, 3});
    PathFollower f;
    std::memset(&f, 0x5A, sizeof f);
    PathFollower_Init(&f, &one.spline, 5.0f, 0);
    EXPECT_EQ(f.path, nullptr);
    EXPECT_FLOAT_EQ(f.position[0], 0.0f);
    PathFollower_Advance(&f, 3.0f);
    EXPECT_EQ(f.segment, 0);
    EXPECT_FLOAT_EQ(f.position[0], 0.0f);
    PathFollower_Init(&f, nullptr, 0.0f, 0);
    EXPECT_EQ(f.path, nullptr);
}

TEST(PathFollower, AdvancingMovesAlongAndCarriesIntoTheNextSegment)
{
    Path p = Straight();
    PathFollower f;
    PathFollower_Init(&f, &p.spline, 0.0f, 0);
    EXPECT_FLOAT_EQ(f.length, 10.0f);
    // Segment 0 takes 10 of the 15 units and 5 carry into segment 1. Progress 0.5 fits both 15 of
    // 30 units and 1.5 of 3 segments, so equal segments do not tell the two measures apart.
    PathFollower_Advance(&f, 15.0f);
    EXPECT_EQ(f.segment, 1);
    EXPECT_FLOAT_EQ(f.position[0], 15.0f);
    EXPECT_FLOAT_EQ(f.progress, 0.5f);
    PathFollower_Advance(&f, -7.0f);
    EXPECT_EQ(f.segment, 0);
    EXPECT_FLOAT_EQ(f.position[0], 8.0f);
    PathFollower_Advance(&f, 0.0f);
    EXPECT_FLOAT_EQ(f.position[0], 8.0f);
    PathFollower_Init(&f, &p.spline, 25.0f, 0); // a start distance advances
    EXPECT_EQ(f.segment, 2);
    EXPECT_FLOAT_EQ(f.position[0], 25.0f);
}

TEST(PathFollower, ANonLoopedPathStopsOnItsEndsALoopedOneWraps)
{
    Path p = Straight();
    PathFollower f;
    PathFollower_Init(&f, &p.spline, 0.0f, 0);
    PathFollower_Advance(&f, 100.0f);
    EXPECT_EQ(f.finished, 1);
    EXPECT_FLOAT_EQ(f.progress, 1.0f);
    EXPECT_FLOAT_EQ(f.position[0], 30.0f);
    PathFollower_Init(&f, &p.spline, 5.0f, 0);
    PathFollower_Advance(&f, -100.0f);
    EXPECT_EQ(f.finished, 1);
    EXPECT_FLOAT_EQ(f.progress, 0.0f);
    EXPECT_FLOAT_EQ(f.position[0], 0.0f);

    // Looped: four segments, the last from (30,0,0) back to (0,0,0).
    PathFollower_Init(&f, &p.spline, 0.0f, 1);
    PathFollower_Advance(&f, 30.0f + 30.0f + 5.0f); // once round, then 5 on
    EXPECT_EQ(f.finished, 0);
    EXPECT_EQ(f.segment, 0);
    EXPECT_FLOAT_EQ(f.position[0], 5.0f);
    PathFollower_Advance(&f, -10.0f); // back across the join
    EXPECT_EQ(f.segment, 3);
    EXPECT_NEAR(f.position[0], 5.0f, 1e-4f); // 25 along the 30-unit closing segment
}

TEST(PathFollower, APathOfOnePlaceDoesNotSpin)
{
    Path p({1, 0, 1, 1, 0, 1, 1, 0, 1});
    PathFollower f;
    PathFollower_Init(&f, &p.spline, 0.0f, 1);
    // Each segment has length 0, so a loop that only subtracts lengths would never use up the 4
    // units; a break here can show as a hang instead of a failed check.
    PathFollower_Advance(&f, 4.0f);
    EXPECT_FLOAT_EQ(f.position[0], 1.0f);
    PathFollower_Advance(&f, -4.0f);
    EXPECT_FLOAT_EQ(f.position[2], 1.0f);
}

TEST(PathFollower, InitNearestStartsOnTheNearestPointOfTheRange)
{
    Path p = Straight();
    PathFollower f;
    const float at[3] = {19, 0, 1};
    // Squared distances from (19,0,1) are 2 to point 2 and 82 to point 1, so the follower starts
    // on point 2.
    PathFollower_InitNearest(at, &f, &p.spline, 0, -1, -1);
    EXPECT_EQ(f.segment, 2);
    EXPECT_FLOAT_EQ(f.position[0], 20.0f);
    PathFollower_InitNearest(at, &f, &p.spline, 0, 0, 2); // points 0 and 1 only
    EXPECT_EQ(f.segment, 1);
    PathFollower_InitNearest(at, &f, &p.spline, 0, 3, -1); // first beyond the segments
    EXPECT_EQ(f.path, nullptr);
}

TEST(PathGeometry, PosAndAnglesAtTheEndsAndBetween)
{
    Path p = Straight();
    float pos[3];
    uint16_t pitch = 1, yaw = 1;
    Path_GetPosAndAngles(&p.spline, 1.0f, pos, &pitch, &yaw, 0);
    EXPECT_FLOAT_EQ(pos[0], 30.0f);
    EXPECT_EQ(yaw, 16384); // along +x
    Path_GetPosAndAngles(&p.spline, 0.5f, pos, &pitch, &yaw, 0);
    EXPECT_FLOAT_EQ(pos[0], 15.0f);
    Path_GetPosAndAngles(&p.spline, -3.0f, pos, &pitch, &yaw, 0);
    EXPECT_FLOAT_EQ(pos[0], 0.0f);
    // Halfway along a square's first side the heading is halfway to the second's.
    Path s({0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10});
    // Four looped segments make 0.5 / 4 the middle of the first. Its yaw is 16384 and the next
    // side's, along +z, is 0, so the eased heading is 8192.
    Path_GetPosAndAngles(&s.spline, 0.5f / 4.0f, pos, &pitch, &yaw, 1);
    EXPECT_FLOAT_EQ(pos[0], 5.0f);
    EXPECT_EQ(yaw, 16384 - 8192);
}

TEST(PathGeometry, PosAndAnglesAtADistanceClampOneWayPathsAndWrapLoopedOnes)
{
    Path straight = Straight();
    Path square({0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10}); // 40 round when looped
    struct Case {
        const RySpline* path;
        uint8_t looped;
        float distance;
        float point[3];
        uint16_t yaw;
        int32_t ranOut;
    };
    // For the looped square, 65 is 40 + 25: two sides, then 5 units along the third, facing -x
    // (49152). A distance of -5 is 35 round, halfway down the fourth side, facing -z (32768). One
    // way, the square is 30 long, so 35 runs out.
    const Case cases[] = {
        {&straight.spline, 0, 15.0f, {15, 0, 0}, 16384, 0},
        {&straight.spline, 0, 45.0f, {30, 0, 0}, 16384, 1},
        {&straight.spline, 0, -5.0f, {0, 0, 0}, 16384, 1},
        {&square.spline, 1, 25.0f, {5, 0, 10}, 49152, 0},
        {&square.spline, 1, 65.0f, {5, 0, 10}, 49152, 0},
        {&square.spline, 1, -5.0f, {0, 0, 5}, 32768, 0},
        {&square.spline, 0, 35.0f, {0, 0, 10}, 49152, 1}, // one way: stops on its last point
    };
    for (const Case& k : cases) {
        float point[3] = {-1, -1, -1};
        uint16_t yaw = 1, pitch = 1;
        // Yaw comes before pitch here, the reverse of Path_GetPosAndAngles; both are uint16_t
        // pointers, so a swap compiles unnoticed.
        EXPECT_EQ(Spline_GetPosAndAngles(k.path, k.distance, point, &yaw, &pitch, k.looped), k.ranOut) << k.distance;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(point[i], k.point[i], 1e-4f) << k.distance << " " << i;
        EXPECT_EQ(yaw, k.yaw) << k.distance;
        EXPECT_EQ(pitch, 0) << k.distance;
    }
    // A one-point path gives its point; no path leaves the outputs alone.
    Path one({4, 5, 6});
    float point[3] = {};
    EXPECT_EQ(Spline_GetPosAndAngles(&one.spline, 3.0f, point, nullptr, nullptr, 0), 0);
    EXPECT_FLOAT_EQ(point[1], 5.0f);
    EXPECT_EQ(Spline_GetPosAndAngles(nullptr, 3.0f, point, nullptr, nullptr, 1), 0);
    EXPECT_FLOAT_EQ(point[1], 5.0f);
}

TEST(PathGeometry, DirectionsAsAngles)
{
    struct Case {
        float v[3];
        uint16_t pitch, yaw;
    };
    // (0,-1,1) falls as far as it goes forward, an eighth of a turn down, hence 8192. Straight up
    // has no horizontal part to take a yaw from and is expected to give 0.
    const Case cases[] = {{{0, 0, -1}, 0, 32768}, {{0, 0, 1}, 0, 0}, {{1, 0, 0}, 0, 16384},
                          {{0, 1, 0}, uint16_t(-16384), 0}, {{0, -1, 1}, 8192, 0}};
    for (const Case& c : cases) {
        uint16_t pitch = 7, yaw = 7;
        Vec_ToAngles(c.v, &pitch, &yaw);
        EXPECT_EQ(yaw, c.yaw) << c.v[0] << " " << c.v[1] << " " << c.v[2];
        EXPECT_EQ(pitch, c.pitch) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

TEST(PathGeometry, DirectionsAsAnglesWithTheFirstTurnedAway)
{
    // About Y: the yaw, then the pitch against the vector's own horizontal length.
    struct Case {
        float v[3];
        uint16_t first, second;
    };
    const Case aboutY[] = {{{1, 1, 0}, 16384, uint16_t(-8192)}, {{0, -1, -1}, 32768, 8192}, {{0, 0, 3}, 0, 0}};
    for (const Case& c : aboutY) {
        uint16_t yaw = 7, pitch = 7;
        Vec_ToAnglesRotY(c.v, &yaw, &pitch);
        EXPECT_EQ(yaw, c.first) << c.v[0] << " " << c.v[1] << " " << c.v[2];
        // Compared as signed, so that a result one step below zero is -1 against 0; as unsigned it
        // would be 65535 away and fail the tolerance of 1.
        EXPECT_NEAR(int16_t(pitch), int16_t(c.second), 1) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
    // About X: the pitch from y and z, then the yaw of what is left.
    const Case aboutX[] = {{{0, 1, 1}, uint16_t(-8192), 0}, {{1, 0, 1}, 0, 8192}, {{1, 1, 0}, uint16_t(-16384), 8192}};
    // (1,1,0) shows that the order matters: y against a z of 0 gives -16384, and turning that away
    // about X leaves (1,0,1), whose yaw is 8192 and not 16384.
    for (const Case& c : aboutX) {
        uint16_t a = 7, b = 7;
        Vec_ToAnglesRotX(c.v, &a, &b);
        EXPECT_NEAR(int16_t(a), int16_t(c.first), 1) << c.v[0] << " " << c.v[1] << " " << c.v[2];
        EXPECT_NEAR(int16_t(b), int16_t(c.second), 1) << c.v[0] << " " << c.v[1] << " " << c.v[2];
    }
}

TEST(PathGeometry, RotationAboutAnAxisKeepsItAndTurnsTheRest)
{
    float v[3] = {1, 0, 0};
    float axis[3] = {0, 0, 5}; // normalised in place
    Vec_RotateAboutAxis(v, 16384, axis);
    EXPECT_FLOAT_EQ(axis[2], 1.0f);
    EXPECT_NEAR(v[0], 0.0f, 1e-5f);
    EXPECT_NEAR(v[1], 1.0f, 1e-5f);
    float along[3] = {0, 0, 2};
    Vec_RotateAboutAxis(along, 12345, axis);
    EXPECT_NEAR(along[2], 2.0f, 1e-5f);
}

TEST(PathGeometry, FindSegmentAnswersOnlyOnTheAskedSide)
{
    Path sq = Square();
    const float inside[3] = {9, 0, 2}, outside[3] = {30, 0, 2};
    float end[3], start[3];
    EXPECT_EQ(Path_FindSegment(inside, &sq.spline, end, start, 0), 0);
    // Squared distances from (9,0,2) are 5 to (10,0,0), 65 to (10,0,10) and 85 to (0,0,0), so the
    // edge picked is the x = 10 side.
    ASSERT_EQ(Path_FindSegment(inside, &sq.spline, end, start, 1), 1);
    // Nearest point (10,0,0); its neighbours (0,0,0) and (10,0,10): the latter is nearer.
    EXPECT_FLOAT_EQ(start[0], 10.0f);
    EXPECT_FLOAT_EQ(start[2], 0.0f);
    EXPECT_FLOAT_EQ(end[2], 10.0f);
    EXPECT_EQ(Path_FindSegment(outside, &sq.spline, end, start, 1), 0);
    EXPECT_EQ(Path_FindSegment(outside, &sq.spline, end, start, 0), 1);
    Path two({0, 0, 0, 1, 0, 0});
    EXPECT_EQ(Path_FindSegment(inside, &two.spline, end, start, 0), 0);
}

TEST(PathGeometry, AimingLeadsAMovingTarget)
{
    const float shooter[3] = {0, 0, 0}, target[3] = {0, 0, 10}, velocity[3] = {1, 0, 0};
    float dir[3], point[3];
    Math_PredictIntercept(shooter, target, velocity, 10.0f, dir, point);
    // The first estimate, 10 units at speed 10, is 1 s and puts the target at x = 1 exactly;
    // refining with the longer distance, about 10.05, moves it on to about 1.005.
    EXPECT_GT(point[0], 1.0f); // about a second of flight
    EXPECT_LT(point[0], 1.01f);
    EXPECT_FLOAT_EQ(dir[2], 10.0f);
    Math_PredictIntercept(shooter, target, velocity, 0.0f, dir, nullptr);
    EXPECT_FLOAT_EQ(dir[0], 0.0f); // no speed: the target where it is

    const float saved = Game_FrameTime;
    // A global, pinned to 0 so the expected numbers do not depend on its earlier value. The checks
    // up to the restore are EXPECT: a failing ASSERT would return early and leave it at 0.
    Game_FrameTime = 0.0f;
    const float still[3] = {};
    float v[3];
    Math_LaunchVelocity(v, shooter, target, still, 5.0f, 10.0f);
    EXPECT_NEAR(v[0], 0.0f, 1e-4f);
    EXPECT_NEAR(v[2], 5.0f, 1e-3f);
    // Gravity counts as an acceleration along +y: -10 x 2 + 0.5 x 10 x 2 x 2 = 0 brings the shot
    // back to its own height.
    EXPECT_NEAR(v[1], -10.0f, 1e-3f); // level ground, 2 s of flight: -0.5 x gravity x time
    Game_FrameTime = saved;
}

TEST(PathGeometry, SegmentsCrossOnlyWhenEachStraddlesTheOther)
{
    const float a0[3] = {0, 0, 0}, a1[3] = {0, 0, 10};
    const float b0[3] = {-1, 0, 4}, b1[3] = {3, 0, 4}, c1[3] = {-0.5f, 0, 9};
    float fa = -1, fb = -1;
    ASSERT_EQ(Segments_IntersectXZ(a0, a1, b0, b1, &fa, &fb), 1);
    EXPECT_NEAR(fa, 0.4f, 1e-4f);
    EXPECT_NEAR(fb, 0.25f, 1e-4f);
    EXPECT_EQ(Segments_IntersectXZ(a0, a1, b0, c1, nullptr, nullptr), 0); // both ends on one side
    // This segment straddles the line of a, but a does not reach it, so testing one way round only
    // would report a crossing.
    const float far0[3] = {-1, 0, 20}, far1[3] = {1, 0, 20};
    EXPECT_EQ(Segments_IntersectXZ(a0, a1, far0, far1, nullptr, nullptr), 0); // beyond a's end
}

TEST(PathGeometry, APointOnThePlaneIsPushedHalfAUnitOut)
{
    const float plane[3] = {0, 1, 0}, normal[3] = {0, 1, 0};
    const float on[3] = {3, 1, 4}, front[3] = {3, 2, 4}, behind[3] = {3, 0, 4};
    float out[3], d = 9;
    ASSERT_EQ(Math_PlanePushOut(on, plane, normal, out, 0.0f, &d), 1);
    EXPECT_FLOAT_EQ(d, 0.0f);
    EXPECT_FLOAT_EQ(out[1], 1.5f);
    EXPECT_EQ(Math_PlanePushOut(front, plane, normal, out, 0.0f, &d), 0);
    EXPECT_FLOAT_EQ(d, 1.0f);
    // From 1 unit behind, the point moves 1.5 and ends at the same clearance as one that started
    // on the plane: the push depends on its depth.
    ASSERT_EQ(Math_PlanePushOut(behind, plane, normal, out, 0.0f, nullptr), 1);
    EXPECT_FLOAT_EQ(out[1], 1.5f);
    EXPECT_EQ(Math_PlanePushOut(behind, plane, normal, nullptr, 2.0f, &d), 0); // the offset moves it in front
}

} // namespace
