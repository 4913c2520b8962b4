/*
 * Checks the spawner group layout, the bits of positions on the graph, locator set moves and
 * edits, and the spawner distance, all on small data built in each test. Only the snapping test
 * needs a graph: a single square cell, set up through AIWorld_SetUpGraph before the first probe.
 * Locators in a set and the set refer to each other, so the tests take them out again before they
 * end.
 */
#include "gameapi/ai/AIPlaceablesOnGraph.h"

#include "gameapi/ai/AIWorld.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using ai::test::SquareCell;

TEST(AISpawnerGroups, RowsAlternateSidesByPositionNumber)
{
    AIConvexCreature s;
    s.position[0] = 10.0f;
    s.creaturesPerRow = 3;
    s.rowSpacing = 2.0f;
    s.columnSpacing = 3.0f;
    float p0[3], p1[3], p2[3], p3[3], p4[3], p5[3];
    ASSERT_TRUE(AIConvexCreature_GroupPosition(&s, 0, p0));
    AIConvexCreature_GroupPosition(&s, 1, p1);
    AIConvexCreature_GroupPosition(&s, 2, p2);
    AIConvexCreature_GroupPosition(&s, 3, p3);
    AIConvexCreature_GroupPosition(&s, 4, p4);
    AIConvexCreature_GroupPosition(&s, 5, p5);
    EXPECT_FLOAT_EQ(p0[0], 10.0f);
    // Number 1 is column 1 of row 0: one step of 2 to the negative side, 10 - 2 = 8.
    EXPECT_FLOAT_EQ(p1[0], 8.0f);  // odd: one side
    EXPECT_FLOAT_EQ(p2[0], 12.0f); // even: the other
    EXPECT_FLOAT_EQ(p1[2], 0.0f);
    EXPECT_FLOAT_EQ(p3[0], 10.0f); // second row, column 0
    // Number 3 starts row 1, so it stands one column spacing of 3 behind the spawner and not to
    // the side.
    EXPECT_FLOAT_EQ(p3[2], -3.0f);
    EXPECT_FLOAT_EQ(p4[0], 12.0f); // column 1, but even: mirrored against the first row
    EXPECT_FLOAT_EQ(p5[0], 8.0f);
    s.creaturesPerRow = 0;
    EXPECT_FALSE(AIConvexCreature_GroupPosition(&s, 1, p1));
}

TEST(AISpawnerGroups, SnappingSetsTheBitsOfPositionsOnTheGraph)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    graph->AddNode(SquareCell(0, 0, 4)); // x 0..4, z 0..4
    AIWorld_SetUpGraph(&m);
    AIConvexCreature s;
    s.position[0] = 1.5f;
    s.position[2] = 3.5f;
    s.rowSpacing = 1.0f;
    s.columnSpacing = 1.0f;
    // Some high bits are set beforehand, so the test can tell whether they are kept or cleared.
    s.groupValid = 0xF0000000u;
    AIConvexCreature_SnapGroup(&m, &s); // no creatures per row: bits 1 to 31 kept
    EXPECT_NE(s.node, nullptr);
    EXPECT_EQ(s.groupValid, 0xF0000001u);
    s.creaturesPerRow = 3;
    AIConvexCreature_SnapGroup(&m, &s);
    // Row 0: x 1.5, 0.5, 2.5; row 1 at z 2.5; ... row 3 at z 0.5; row 4 off the cell.
    EXPECT_EQ(s.groupValid, 0xFFFu);
}

TEST(AILocatorSetMoves, EmptyAndFilledSets)
{
    AIConvexLocatorSet empty;
    // The fourth value is not 1, which shows that an empty set takes it over as it is. The filled
    // set below ends with 1.
    const float to[4] = {1.0f, 2.0f, 3.0f, 0.5f};
    AIConvexLocatorSet_SetPosition(&empty, to);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(empty.centroid[k], to[k]);

    AIConvexLocatorSet set;
    AIConvexLocator a, b;
    const float pa[3] = {0, 0, 0}, pb[3] = {2, 0, 0};
    a.SetPosition(pa);
    b.SetPosition(pb);
    AIConvexLocatorSet_AddLocator(&set, &a);
    AIConvexLocatorSet_AddLocator(&set, &b);
    const float target[3] = {11, 1, 0};
    // The centre is (1, 0, 0), so both locators move by (10, 1, 0) and keep their distance of 2.
    AIConvexLocatorSet_SetPosition(&set, target);
    float p[3];
    a.GetPosition(p);
    EXPECT_FLOAT_EQ(p[0], 10.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    b.GetPosition(p);
    EXPECT_FLOAT_EQ(p[0], 12.0f);
    EXPECT_FLOAT_EQ(set.centroid[0], 11.0f);
    EXPECT_FLOAT_EQ(set.centroid[3], 1.0f);
    AIConvexLocatorSet_RemoveLocator(&set, &a, 1);
    AIConvexLocatorSet_RemoveLocator(&set, &b, 1);
}

TEST(AILocatorSetMoves, NumberedSetters)
{
    AIManager m;
    AIConvexLocator* l[5];
    for (int i = 0; i < 5; ++i) {
        l[i] = new AIConvexLocator;
        l[i]->saveId = int16_t(100 + i);
        m.locators.Append(l[i]);
    }
    AIConvexLocatorSet set;
    EXPECT_TRUE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000004, 102));
    EXPECT_FALSE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000004, 7));
    EXPECT_TRUE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000005, 4)); // from the back
    EXPECT_TRUE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000005, 1));
    // One below the first and one past the last index.
    for (int32_t bad : {-1, 5})
        EXPECT_FALSE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000005, bad));
    ASSERT_EQ(set.members.size(), 3u);
    // Members stay in the order they were added, and the calls that returned false added none.
    EXPECT_EQ(set.members[0].locator, l[2]);
    EXPECT_EQ(set.members[1].locator, l[4]);
    EXPECT_EQ(set.members[2].locator, l[1]);
    // The number counts in the manager's list, not in the set: 2 is l[2], the set's first member.
    EXPECT_TRUE(AIConvexLocatorSet_SetByNumber(&set, &m, 0x80000006, 2));
    EXPECT_EQ(set.members.size(), 2u);
    // Removal also clears the locator's own record of the set.
    EXPECT_TRUE(l[2]->sets.empty());
    AIConvexLocatorSet_RemoveLocator(&set, l[4], 1);
    AIConvexLocatorSet_RemoveLocator(&set, l[1], 1);
}

TEST(AISpawnerDistance, IndexAndMissingSpawners)
{
    AIManager m;
    const float player[3] = {0, 0, 0};
    EXPECT_EQ(AIManager_SpawnerDistance(&m, 255, player), FLT_MAX);
    EXPECT_EQ(AIManager_SpawnerDistance(&m, 0, player), FLT_MAX);
    auto* s0 = new AIConvexCreature;
    auto* s1 = new AIConvexCreature;
    s1->position[0] = 3.0f;
    s1->position[2] = 4.0f;
    m.spawners.Append(s0);
    m.spawners.Append(s1);
    // The square root of 3 * 3 + 4 * 4 is 5.
    EXPECT_FLOAT_EQ(AIManager_SpawnerDistance(&m, 1, player), 5.0f);
    // Index 2 equals the count of the list, so it is the first one without a spawner.
    EXPECT_EQ(AIManager_SpawnerDistance(&m, 2, player), FLT_MAX);
    EXPECT_EQ(AIManager_SpawnerDistance(&m, 255, player), FLT_MAX);
}

} // namespace
