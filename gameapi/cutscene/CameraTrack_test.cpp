#include "gameapi/cutscene/CameraTrack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Flat cells: two edges at x = 0 and x = 10, their points at the given z
// values, the camera line at x = 5.
struct Corridor {
    std::vector<float> zs;
    std::vector<std::array<float, 3>> a, b, line;
    explicit Corridor(std::vector<float> z, float x0 = 0.0f) : zs(std::move(z))
    {
        for (float v : zs) {
            a.push_back({x0, 0.0f, v});
            b.push_back({x0 + 10.0f, 0.0f, v});
            line.push_back({x0 + 5.0f, 1.0f, v});
        }
    }
    TrackCell Cell(bool closed = false) const
    {
        TrackCell c{};
        const int32_t n = static_cast<int32_t>(zs.size());
        c.edges[0] = {n, reinterpret_cast<const float(*)[3]>(a.data())};
        c.edges[1] = {n, reinterpret_cast<const float(*)[3]>(b.data())};
        c.cameraLine = {n, reinterpret_cast<const float(*)[3]>(line.data())};
        c.enabled = 1;
        c.mode = 1;
        c.closedLoop = closed ? 1 : 0;
        c.segmentCount = static_cast<uint16_t>(n - 1);
        c.boxMin[0] = -1000.0f, c.boxMin[1] = -1000.0f, c.boxMin[2] = -1000.0f;
        c.boxMax[0] = 1000.0f, c.boxMax[1] = 1000.0f, c.boxMax[2] = 1000.0f;
        return c;
    }
};

struct CameraTrackTest : ::testing::Test {
    TrackCell cells[kTrackCells] = {};
    TrackLocateResult r{};
    void Locate(float x, float z, int32_t hintCell = -1, int32_t hintSegment = -1)
    {
        const float p[3] = {x, 0.0f, z};
        CameraTrack_Locate(cells, p, hintCell, hintSegment, &r);
    }
};

TEST_F(CameraTrackTest, OutsideEveryCellOrWithoutCells)
{
    Corridor corridor({0, 10, 20});
    cells[3] = corridor.Cell();
    cells[3].boxMin[0] = 0.0f, cells[3].boxMax[0] = 10.0f;
    Locate(50.0f, 5.0f);
    EXPECT_EQ(r.cell, kTrackNoCell);
    EXPECT_EQ(r.segment, -1);
    EXPECT_EQ(r.candidates, 0);

    const float p[3] = {5.0f, 0.0f, 5.0f};
    CameraTrack_Locate(nullptr, p, -1, -1, &r);
    EXPECT_EQ(r.cell, kTrackNoCell);
    EXPECT_EQ(r.segment, -1);
    EXPECT_EQ(r.secondPass, 0);

    cells[3].flags2 = 1; // disabled
    Locate(5.0f, 5.0f);
    EXPECT_EQ(r.cell, kTrackNoCell);
    cells[3].flags2 = 0;
    cells[3].enabled = 0;
    Locate(5.0f, 5.0f);
    EXPECT_EQ(r.cell, kTrackNoCell);
}

TEST_F(CameraTrackTest, FractionAndCameraLinePoint)
{
    Corridor corridor({0, 10, 20, 30});
    cells[2] = corridor.Cell();
    Locate(3.0f, 22.5f);
    EXPECT_EQ(r.cell, 2);
    EXPECT_EQ(r.segment, 2);
    EXPECT_FLOAT_EQ(r.fraction, 0.25f);
    EXPECT_FLOAT_EQ(r.point[0], 5.0f);
    EXPECT_FLOAT_EQ(r.point[2], 22.5f);
    EXPECT_EQ(r.matchMask, 1u << 2);
    EXPECT_EQ(r.candidates, 1);
    EXPECT_EQ(r.nearest.nextSegment, -1); // the last segment of an open cell
}

TEST_F(CameraTrackTest, ClosedLoopOfEightPoints)
{
    // A ring: inner radius 5, outer 10, one point each eighth of a turn.
    std::vector<std::array<float, 3>> inner, outer;
    for (int k = 0; k < 8; ++k) {
        const float t = static_cast<float>(k) * 3.14159265f / 4.0f;
        inner.push_back({5.0f * std::cos(t), 0.0f, 5.0f * std::sin(t)});
        outer.push_back({10.0f * std::cos(t), 0.0f, 10.0f * std::sin(t)});
    }
    TrackCell& c = cells[0];
    c.edges[0] = {8, reinterpret_cast<const float(*)[3]>(inner.data())};
    c.edges[1] = {8, reinterpret_cast<const float(*)[3]>(outer.data())};
    c.cameraLine = {8, reinterpret_cast<const float(*)[3]>(inner.data())};
    c.enabled = 1;
    c.mode = 1;
    c.closedLoop = 1;
    c.segmentCount = 7;
    c.boxMin[0] = c.boxMin[1] = c.boxMin[2] = -20.0f;
    c.boxMax[0] = c.boxMax[1] = c.boxMax[2] = 20.0f;
    EXPECT_EQ(CameraTrack_SegmentCount(&c), 8);

    const float t = -3.14159265f / 8.0f; // between point 7 and point 0
    Locate(7.5f * std::cos(t), 7.5f * std::sin(t));
    EXPECT_EQ(r.segment, 7);
    EXPECT_EQ(r.nearest.nextSegment, 0);
    EXPECT_NEAR(r.fraction, 0.5f, 1e-4f);
}

TEST_F(CameraTrackTest, SegmentsAreTriedOutwardFromTheHintAboveFirst)
{
    // Segment 6 runs back from z = 60 to z = 40 and so covers segment 4.
    Corridor corridor({0, 10, 20, 30, 40, 50, 60, 40, 50});
    cells[0] = corridor.Cell();
    struct Case {
        float z;
        int32_t hint, expected;
    } cases[] = {
        {45.0f, 5, 6}, // 5, then 6 before 4
        {45.0f, 4, 4},
        {45.0f, 3, 4}, // 3, 4
        {45.0f, 7, 7}, // segment 7 (40 to 50) itself
        {5.0f, 5, 0},  // down to the start
        {50.0f, 5, 5}, // the edge shared by 4 and 5 (and 7): the first tried
        {50.0f, 4, 4},
        {30.0f, 2, 2}, // the edge shared by 2 and 3
        {30.0f, 3, 3},
        {45.0f, -1, 4}, // no hint: from half of 8
        {45.0f, 99, 4}, // a hint past the end counts as none
    };
    for (const Case& c : cases) {
        Locate(5.0f, c.z, 0, c.hint);
        EXPECT_EQ(r.segment, c.expected) << c.z << " hint " << c.hint;
    }
}

TEST_F(CameraTrackTest, CellsInTheHintsMaskWaitForTheSecondPass)
{
    Corridor near({0, 10, 20}), far({100, 110, 120});
    cells[0] = near.Cell();
    cells[1] = far.Cell();
    cells[0].deferMask = 1u << 1;
    Locate(5.0f, 105.0f, 0, 0);
    EXPECT_EQ(r.cell, 1);
    EXPECT_EQ(r.segment, 0);
    EXPECT_EQ(r.secondPass, 1);

    Locate(5.0f, 5.0f, 0, 0); // found in the hint cell itself
    EXPECT_EQ(r.cell, 0);
    EXPECT_EQ(r.secondPass, 0);

    Locate(5.0f, 105.0f, 1, 0); // another hint: nothing deferred
    EXPECT_EQ(r.cell, 1);
    EXPECT_EQ(r.secondPass, 0);

    Locate(5.0f, 500.0f, 0, 0); // nowhere, even in the second pass
    EXPECT_EQ(r.cell, kTrackNoCell);
    EXPECT_EQ(r.segment, -1);
}

TEST_F(CameraTrackTest, NearestOfSeveralCandidatesAndTheForcedCell)
{
    Corridor a({0, 10, 20}), b({0, 10, 20}, -3.0f);
    cells[4] = a.Cell();
    cells[9] = b.Cell();
    Locate(4.5f, 5.0f); // line x = 5 in cell 4, x = 2 in cell 9
    EXPECT_EQ(r.candidates, 2);
    EXPECT_EQ(r.matchMask, (1u << 4) | (1u << 9));
    EXPECT_EQ(r.cell, 4);
    EXPECT_EQ(gTrackCandidateCount, 2);

    gTrackForcedCell = 9;
    Locate(4.5f, 5.0f);
    EXPECT_EQ(r.cell, 9);
    EXPECT_EQ(r.candidates, 1);
    gTrackForcedCell = -1;
}

TEST_F(CameraTrackTest, SegmentCountsAreBoundedByTheLevelData)
{
    Corridor corridor({0, 10, 20});
    cells[0] = corridor.Cell();
    cells[0].segmentCount = 500;
    EXPECT_EQ(CameraTrack_SegmentCount(&cells[0]), 2);
    Locate(5.0f, 15.0f, 0, 400);
    EXPECT_EQ(r.segment, 1);

    // The three-dimensional test reads segment records only.
    cells[0].mode = 0;
    cells[0].segments = nullptr;
    cells[0].segmentRecords = 0;
    EXPECT_EQ(CameraTrack_SegmentCount(&cells[0]), 0);
    Locate(5.0f, 15.0f);
    EXPECT_EQ(r.cell, kTrackNoCell);
}

TEST_F(CameraTrackTest, ThreeDimensionalSegmentsUseTheirPlanes)
{
    TrackSegment seg{};
    for (int a = 0; a < 3; ++a) seg.boxMin[a] = 0.0f, seg.boxMax[a] = 10.0f;
    const float planes[6][4] = {{0, 0, 1, 0}, {0, 0, -1, 10}, {1, 0, 0, 0}, {-1, 0, 0, 10}, {0, 1, 0, 0}, {0, -1, 0, 8}};
    std::memcpy(seg.planes, planes, sizeof planes);
    seg.lineStart[2] = 0.0f;
    seg.lineEnd[2] = 10.0f;
    TrackCell& c = cells[0];
    c.enabled = 1;
    c.segments = &seg;
    c.segmentRecords = 1;
    c.segmentCount = 1;
    for (int a = 0; a < 3; ++a) c.boxMin[a] = 0.0f, c.boxMax[a] = 10.0f;
    const float inside[3] = {5.0f, 5.0f, 3.0f};
    CameraTrack_Locate(cells, inside, -1, -1, &r);
    EXPECT_EQ(r.segment, 0);
    EXPECT_FLOAT_EQ(r.fraction, 0.3f);
    EXPECT_FLOAT_EQ(r.point[2], 3.0f);
    const float above[3] = {5.0f, 9.0f, 3.0f}; // in the box, above the top plane
    CameraTrack_Locate(cells, above, -1, -1, &r);
    EXPECT_EQ(r.cell, kTrackNoCell);
}

TEST_F(CameraTrackTest, PlacementFromTheCandidates)
{
    const float target[3] = {5.0f, 0.0f, 5.0f};
    float camera[3] = {-1, -1, -1}, look[3] = {-1, -1, -1}, fov = 0.0f;
    EXPECT_EQ(CameraTrack_PlaceCamera(nullptr, target, nullptr, 1, &r, camera, look, &fov), 0);

    Corridor corridor({0, 10, 20});
    cells[0] = corridor.Cell();
    Locate(50.0f, 50.0f);
    EXPECT_EQ(CameraTrack_PlaceCamera(cells, target, nullptr, 1, &r, camera, look, &fov), 0);
    EXPECT_EQ(camera[0], 5.0f); // the target
    EXPECT_EQ(camera[2], 5.0f);

    cells[0].params.heightOffset = 2.0f;
    cells[0].params.fov = 60.0f;
    gTrackForcedCell = 0;
    Locate(5.0f, 5.0f);
    EXPECT_EQ(CameraTrack_PlaceCamera(cells, target, nullptr, 1, &r, camera, look, &fov), 1);
    EXPECT_EQ(gTrackForcedCell, -1);
    EXPECT_FLOAT_EQ(camera[0], 5.0f);
    EXPECT_FLOAT_EQ(camera[1], 2.0f); // no lag: the players' (here the target's) height plus the offset
    EXPECT_FLOAT_EQ(camera[2], 5.0f);
    EXPECT_FLOAT_EQ(look[1], 3.0f);
    EXPECT_FLOAT_EQ(fov, 60.0f);

    // Approach: towards the look-at point, stopping one unit short.
    cells[0].params.viewDistance = -10.0f; // behind the line point
    cells[0].params.approach = 100.0f;
    const float players[1][3] = {{5.0f, 0.0f, 5.0f}};
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_PlaceCamera(cells, target, players, 1, &r, camera, look, &fov), 1);
    const float d = std::sqrt((camera[0] - look[0]) * (camera[0] - look[0]) + (camera[1] - look[1]) * (camera[1] - look[1]) +
                              (camera[2] - look[2]) * (camera[2] - look[2]));
    EXPECT_NEAR(d, 1.0f, 1e-4f);
}

TEST_F(CameraTrackTest, PlacementLagsPullsAndKeepsNearItsPlayer)
{
    Corridor corridor({0, 10, 20});
    cells[0] = corridor.Cell();
    TrackCellParams& q = cells[0].params;
    q.lag[0] = 0.5f, q.lag[1] = 1.0f, q.lag[2] = 0.5f;
    q.heightOffset = 2.0f;
    const float target[3] = {5.0f, 0.0f, 5.0f};
    const float previous[3] = {1.0f, 0.0f, 1.0f};
    TrackPlaceRequest req{};
    req.target = target;
    req.result = &r;
    req.previousCamera = previous;
    float camera[3], look[3];
    TrackPlaceOutputs out{};
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 1);
    EXPECT_FLOAT_EQ(camera[0], 3.0f); // half way from last frame's camera
    EXPECT_FLOAT_EQ(camera[1], 3.0f); // a factor of 1 jumps
    EXPECT_FLOAT_EQ(camera[2], 3.0f);
    EXPECT_FLOAT_EQ(look[1], 3.0f);
    EXPECT_EQ(out.candidates, 1);

    // The first option byte takes the second set: no lag, the players' height.
    const float one[1][3] = {{5.0f, 2.0f, 5.0f}};
    q.heightOffset2 = 4.0f;
    req.options[0] = 1;
    req.playerPositions = one;
    req.playerCount = 1;
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 1);
    EXPECT_FLOAT_EQ(camera[0], 5.0f);
    EXPECT_FLOAT_EQ(camera[1], 6.0f);
    EXPECT_FLOAT_EQ(out.playersCentre[1], 2.0f);

    // A fixed distance from the look-at point, horizontally only.
    q.lookFactors[0] = 1.0f;
    q.lookDistance = 4.0f;
    q.flags = 0x2000;
    const float aside[3] = {9.0f, 0.0f, 5.0f};
    req.target = aside;
    req.previousCamera = nullptr;
    req.options[0] = 0;
    q.lag[0] = q.lag[1] = q.lag[2] = 1.0f;
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 1);
    EXPECT_NEAR(std::hypot(camera[0] - look[0], camera[2] - look[2]), 4.0f, 1e-4f);

    // Two players sharing a view look between them, nearer the one closer to the track.
    q.lookDistance = 0.0f;
    const float two[2][3] = {{0.0f, 0.0f, 5.0f}, {5.0f, 0.0f, 15.0f}};
    req.mode = 1;
    req.playerPositions = two;
    req.playerCount = 2;
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 1);
    EXPECT_NEAR(look[0], 5.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(look[2], 5.0f + 10.0f / 3.0f, 1e-4f);

    // With the second player's result the camera keeps within reach of the first.
    TrackLocateResult other{};
    other.cell = kTrackNoCell;
    req.other = &other;
    q.maxDistance = 1.0f;
    Locate(5.0f, 5.0f);
    ASSERT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 1);
    EXPECT_LE(std::hypot(camera[0] - two[0][0], camera[2] - two[0][2]), 1.0f + 1e-4f);

    // A second player's cell that defers this one leaves no candidate.
    other.cell = 1;
    cells[1].deferMask = 1u << 0;
    Locate(5.0f, 5.0f);
    EXPECT_EQ(CameraTrack_Place(cells, &req, camera, look, &out), 0);
    EXPECT_FLOAT_EQ(camera[0], aside[0]);
}

} // namespace
