/*
 * Checks the segment codes, the wall probe, one wander step and one retreat step on small square
 * cells built by hand. No manager or level stands behind them: each brain is made with a null
 * argument and gets its cell, position and target written straight into its fields. The cells
 * belong to the tests, which delete them at the end.
 */
#include "gameapi/ai/AITasks.h"

#include "gameapi/ai/AIBehaviour.h"
#include "gameapi/ai/AIData.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ai::test::SquareCell;

} // namespace

TEST(SegmentCodes, CrossingsEndsOverlapsAndParallels)
{
    struct Case {
        float a[3], b[3], c[3], d[3];
        char expected;
    } cases[] = {
        {{0, 0, 0}, {2, 0, 2}, {0, 0, 2}, {2, 0, 0}, '1'},
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 'e'}, // collinear, overlapping
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 0, 2}, 'v'}, // touching at an end
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, 0},   // parallel, apart
        {{0, 0, 0}, {1, 0, 0}, {3, 0, -1}, {3, 0, 1}, 0},  // the lines cross beyond the ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(Seg_IntersectCode(c.a, c.b, c.c, c.d, nullptr, nullptr), c.expected) << int(c.expected);
    float p[3];
    // The diagonals of a 2 by 2 square cross at (1, 0, 1). Either output point may be null: the
    // loop above passes none, this call only the one on the first segment.
    Seg_IntersectCode(cases[0].a, cases[0].b, cases[0].c, cases[0].d, p, nullptr);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f);
}

TEST(WallProbe, InsideTheNodeOrAgainstItsWall)
{
    ConvexNode* cell = SquareCell(0, 0, 4);
    // The fraction starts at -1, so the 0.5 expected below can only have been written by the
    // probe.
    float normal[4] = {}, t = -1.0f;
    const float p[3] = {2, 0, 2};
    const float inside[3] = {0, 0, 1};
    EXPECT_FALSE(Graph_ProbeWall(cell, p, inside, normal, &t, kZoneBase));
    const float through[3] = {0, 0, 4}; // the wall at z = 4 met halfway
    ASSERT_TRUE(Graph_ProbeWall(cell, p, through, normal, &t, kZoneBase));
    EXPECT_NEAR(t, 0.5f, 1e-5f);
    EXPECT_NEAR(normal[2], -1.0f, 1e-5f) << "back towards the start";
    EXPECT_NEAR(normal[0], 0.0f, 1e-5f);
    EXPECT_FALSE(Graph_ProbeWall(nullptr, p, through, normal, &t, kZoneBase));
    delete cell;
}

TEST(WanderTask, AWallTurnsTheWanderVector)
{
    ConvexNode* cell = SquareCell(0, 0, 4);
    Brain brain(nullptr);
    brain.currentNode = cell;
    brain.bodyRadius = 0.0f;
    // From z 3.6 the wall at z 4 is 0.4 away, half of the 0.8 look-ahead. The wall normal is -1
    // along z, hence a displacement of -0.5.
    const float at[3] = {2, 0, 3.6f};
    brain.SetPosition(at);
    brain.desired[0] = 0, brain.desired[2] = 1;
    Task_Wander wander;
    wander.lookAhead = 0.8f; // the wall at half the look-ahead
    const float dt = 0.1f;
    EXPECT_EQ(wander.Update(&brain, &dt), uint32_t(kTaskRunning));
    EXPECT_NEAR(wander.displacement[2], -0.5f, 1e-5f) << "half the wall normal";
    EXPECT_NEAR(wander.displacement[0], 0.0f, 1e-5f);
    EXPECT_EQ(brain.speedLevel, 4u);

    // Inside: only the jitter moves it, within its bounds.
    const float middle[3] = {2, 0, 1};
    brain.SetPosition(middle);
    // The default mode flags have the keep-away bit set, so the target must be far off for the
    // jitter to be seen alone.
    brain.moveTarget[0] = 100.0f; // far: no keep-away push
    wander.Update(&brain, &dt);
    EXPECT_LE(std::fabs(wander.displacement[0]), wander.jitter);
    EXPECT_LE(std::fabs(wander.displacement[2]), wander.jitter);
    EXPECT_EQ(wander.displacement[1], 0.0f);
    delete cell;
}

TEST(RetreatBehaviour, ASingleExitIsTakenEvenWhenComeThrough)
{
    ConvexNode* room = SquareCell(0, 0, 1);
    ConvexNode* hall = SquareCell(1, 0, 1);
    ConvexEdge* exit = new ConvexEdge;
    exit->min[0] = exit->max[0] = 1.0f;
    exit->min[2] = 0.0f, exit->max[2] = 1.0f;
    exit->destination = hall;
    room->AddEdge(exit);
    Retreat retreat;
    // The only way out leads to the cell marked as fled from. The retreat must still take it, and
    // then marks the room it is leaving instead.
    retreat.fledFrom = hall;
    Brain brain(nullptr);
    brain.currentNode = room;
    brain.bodyRadius = 0.3f;
    brain.arrivalRadius = 2.0f;
    const float at[3] = {0.9f, 0, 0.5f};
    brain.SetPosition(at);
    brain.moveTarget[0] = 0.0f, brain.moveTarget[2] = 0.5f; // the threat to the west
    EXPECT_EQ(retreat.Steer(&brain), 1);
    EXPECT_EQ(brain.speedLevel, 4u);
    EXPECT_GT(brain.desired[0], 0.0f) << "out through the one exit";
    EXPECT_EQ(retreat.fledFrom, room);
    EXPECT_EQ(brain.flags & kBrainObstacleSteering, 0u);
    delete room;
    delete hall;
}
