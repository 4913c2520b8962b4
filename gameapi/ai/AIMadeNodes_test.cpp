/*
 * Tests the making, thinning and joining of code-made cells on small hand-laid polygons. The first
 * two cases check what a new cell or spline carries and when creation is refused, the third feeds
 * polygons to the vertex removal directly and then through a whole graph, and the last joins one
 * cell to two neighbours several times over to see that saved edge records are applied without
 * doubling edges or group entries.
 */
#include "gameapi/ai/AIMadeNodes.h"

#include "gameapi/ai/AINavGroups.h"
#include "gameapi/framework/ShortString.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace {

using ai::test::SquareCell;

// The result points into v and copies nothing. A braced list passed straight in a call still
// works, because the temporary lives until the end of that full expression.
PolygonPoints Points(const std::vector<std::array<float, 4>>& v)
{
    PolygonPoints out;
    for (const auto& p : v)
        out.push_back(p.data());
    return out;
}

TEST(AIMadeNodes, NodesFromPointLists)
{
    AIManager m;
    const std::vector<std::array<float, 4>> tri = {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    EXPECT_EQ(ConvexGraph_CreateNode(&m, Points(tri), "Ledge", 0), nullptr); // no graph
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    // Ten cells already in the graph make the expected index of the next one 11.
    for (int i = 0; i < 10; ++i)
        graph->AddNode(SquareCell(float(i), 5, 1));
    EXPECT_EQ(ConvexGraph_CreateNode(&m, Points({tri[0], tri[1]}), "Ledge", 0), nullptr);
    ConvexNode* n = ConvexGraph_CreateNode(&m, Points(tri), "LedgeyLedgington", 9);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->index, 11);
    EXPECT_EQ(n->vertexCount, 3);
    EXPECT_STREQ(ShortString_Text(n->name), "LedgeyLedgington");
    EXPECT_EQ(n->data, 9u);
    EXPECT_NE(n->attributes & 0x10000000u, 0u);
    EXPECT_EQ(m.codeMadeNodes, std::vector<ConvexNode*>{n});
    // Made in the first graph at once, as its eleventh cell.
    EXPECT_EQ(n->graph, graph);
    EXPECT_EQ(graph->NodeCount(), 11);
    // The corners have x values 0, 0 and 1, so the centre lies at a third.
    EXPECT_NEAR(n->position[0], 1.0f / 3.0f, 1e-6f);

    auto* locator = new AIConvexLocator;
    // Longer than the 52 characters that are kept, so the cut is exercised while the suffix has to
    // survive whole.
    locator->SetName(std::string(80, 'q').c_str());
    locator->flags = 0x10;
    locator->radius = 0.5f;
    m.locators.Append(locator);
    // Without the flag this locator must be passed over and keep a null cell.
    auto* plain = new AIConvexLocator;
    m.locators.Append(plain);
    ConvexGraph_CreateLocatorNodes(&m);
    ASSERT_NE(locator->node, nullptr);
    EXPECT_EQ(plain->node, nullptr);
    EXPECT_EQ(locator->node->vertexCount, 4);
    EXPECT_EQ(locator->dataCell, locator->node);
    EXPECT_EQ(std::string(ShortString_Text(locator->node->name)), std::string(52, 'q') + "_loc_node");
    // The first corner is (x - radius, y - 0.01, z - radius), with the locator at its default
    // position of zero.
    EXPECT_FLOAT_EQ(locator->node->vertices[1], -0.01f);
    EXPECT_FLOAT_EQ(locator->node->vertices[0], -0.5f);
}

// A spline is a code-made cell marked as one, owned by the word it was given.
TEST(AIMadeNodes, SplinesAreMarkedCodeMadeCells)
{
    AIManager m;
    const std::vector<std::array<float, 4>> quad = {{0, 1, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 1}};
    EXPECT_EQ(AISpline_Create(&m, Points(quad), "LedgeyLedgington", 3), nullptr); // no graph
    m.graphs.Append(new ConvexGraph);
    // Two points are refused even though a graph now exists.
    EXPECT_EQ(AISpline_Create(&m, Points({quad[0], quad[1]}), "LedgeyLedgington", 3), nullptr);
    ConvexNode* s = AISpline_Create(&m, Points(quad), "LedgeyLedgington", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->attributes & kAISplineNode, 0u);
    EXPECT_EQ(ConvexNode_GetOwner(s), 3u);
    // The two refused attempts must have left nothing in the list.
    ASSERT_EQ(m.codeMadeNodes.size(), 1u);
    EXPECT_EQ(m.codeMadeNodes[0], s);
    float at[3];
    s->GetPosition(at);
    // The centre of the unit square at height 1 is (0.5, 1, 0.5).
    EXPECT_FLOAT_EQ(at[0], 0.5f);
    EXPECT_FLOAT_EQ(at[1], 1.0f);
    // A plain code-made cell is no spline.
    ConvexNode* n = ConvexGraph_CreateNode(&m, Points(quad), "Cell", 4);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->attributes & kAISplineNode, 0u);
    EXPECT_EQ(ConvexNode_GetOwner(nullptr), 0u);
}

TEST(AIMadeNodes, RedundantVertices)
{
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> points;
        int32_t removed;
        size_t left;
    };
    // The later checks pick entries 1 and 3 by index, so the order of this table matters. In the
    // mid-side case the centre is (0.8, 1) in x and z, from where the three vertices at x = 0 are
    // seen in different directions, so none is redundant.
    const Case cases[] = {
        {"triangle", {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}}, 0, 3},
        {"square", {{0, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}}, 0, 4},
        // A vertex between its neighbours on a straight side stays.
        {"mid-side", {{0, 0, 0, 1}, {0, 0, 1, 1}, {0, 0, 2, 1}, {2, 0, 2, 1}, {2, 0, 0, 1}}, 0, 5},
        // Two corners on one ray from the centre: the nearer goes.
        {"one ray", {{0, 0, 0, 1}, {0.5f, 0, 0.5f, 1}, {0, 0, 2, 1}, {2, 0, 2, 1}, {2, 0, 0, 1}}, 1, 4},
        // Turning backward.
        {"reversed", {{1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}, 1, 3},
    };
    for (const Case& k : cases) {
        // The pointers lead into the table, and the removal takes out a pointer only, so the
        // points stay whole for the checks below.
        PolygonPoints p = Points(k.points);
        EXPECT_EQ(Polygon_RemoveRedundantVertex(p), k.removed) << k.what;
        EXPECT_EQ(p.size(), k.left) << k.what;
    }
    float normal[4];
    Polygon_Normal(normal, Points(cases[1].points));
    // Only the size is checked, since the sign depends on which way round the corners are listed.
    EXPECT_NEAR(std::fabs(normal[1]), 1.0f, 1e-6f);

    AIManager m;
    auto* graph = new ConvexGraph;
    m.graphs.Append(graph);
    // This is a four-cornered square in spite of its name; nothing in it is redundant, so the pass
    // must leave it alone.
    ConvexNode* tri = SquareCell(0, 0, 1);
    graph->AddNode(tri);
    ConvexNode* ray = new ConvexNode;
    std::vector<float> flat;
    for (const auto& p : cases[3].points)
        flat.insert(flat.end(), p.begin(), p.end());
    ray->SetVertices(flat.data(), 5);
    graph->AddNode(ray);
    ConvexGraph_SimplifyPolygons(&m);
    EXPECT_EQ(tri->vertexCount, 4);
    EXPECT_EQ(ray->vertexCount, 4); // one vertex a pass
    // Floats 4 and 6 are x and z of the second vertex. It is now (0, 2), which was the third
    // before one of the two on the shared ray went.
    EXPECT_FLOAT_EQ(ray->vertices[4], 0.0f);
    EXPECT_FLOAT_EQ(ray->vertices[6], 2.0f);
}

TEST(AIMadeNodes, JoiningReappliesSavedEdges)
{
    AIManager m;
    auto* graph = new ConvexGraph;
    graph->manager = &m;
    m.graphs.Append(graph);
    // In x and z, left covers 0..1 by 0..1 and right continues it from x = 1. The cell below
    // starts at z = 1 and is twice as wide, so the border it shares with left is just left's own
    // side, x 0..1.
    ConvexNode* left = SquareCell(0, 0, 1);
    ConvexNode* right = SquareCell(1, 0, 1);
    ConvexNode* below = SquareCell(0, 1, 2);
    graph->AddNode(left);
    graph->AddNode(right);
    graph->AddNode(below);
    EdgeGroup* bridge = ConvexGraph_NewEdgeGroup(&m, 0, 0);
    bridge->SetName("Bridge");
    m.savedEdges = new std::vector<SavedEdgeRecord>;
    SavedEdgeRecord whole; // the border x = 1, z 0..1
    whole.min[0] = whole.max[0] = 1.0f;
    whole.max[2] = 1.0f;
    whole.flags = 0x4;
    // Above the largest cost an edge can hold, to be capped at 255.
    whole.cost = 300;
    // Plain characters with no terminator, the form in which a record keeps a name.
    whole.name = {'G', 'a', 't', 'e'};
    whole.groups = {bridge};
    SavedEdgeRecord half; // shares only one end with the border z = 1
    half.min[2] = half.max[2] = 1.0f;
    half.max[0] = 0.5f;
    half.flags = 0x8;
    // The record that does not fit comes first, so the search has to go on past it to reach the
    // right one.
    m.savedEdges->push_back(half);
    m.savedEdges->push_back(whole);

    ConvexNode_ConnectToArea(left, &m);
    ConvexEdge* toRight = nullptr;
    ConvexEdge* toBelow = nullptr;
    // Whatever does not lead to right lands in toBelow, so the count of two is checked as well.
    for (ConvexEdge* e = left->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        (e->destination == right ? toRight : toBelow) = e;
    ASSERT_NE(toRight, nullptr);
    ASSERT_NE(toBelow, nullptr);
    EXPECT_EQ(left->edges.count, 2u);
    EXPECT_EQ(toRight->required, 0x4u);
    EXPECT_EQ(toRight->GetCost(), 255.0f);
    EXPECT_STREQ(ShortString_Text(toRight->name), "Gate");
    EXPECT_EQ(bridge->edges, std::vector<ConvexEdge*>{toRight});
    // The half record ends at x = 0.5 while the border runs on to x = 1, so one end falls outside
    // and its flag 0x8 must not appear.
    EXPECT_EQ(toBelow->required, 0u); // only one end on the half record
    // right and below also touch each other, but only the borders of the cell being joined get
    // edges, so each has just the one leading back.
    EXPECT_EQ(right->edges.count, 1u);
    EXPECT_EQ(below->edges.count, 1u);
    EXPECT_EQ(right->edges.First()->destination, left);

    // Joining again saves the old edges and drops them from their groups.
    ConvexNode_ConnectToArea(left, &m);
    // Still two, so the earlier edges were replaced and not added to.
    EXPECT_EQ(left->edges.count, 2u);
    // The group has to lose the deleted edge and gain the new one; a count of two would mean a
    // pointer to a deleted edge had stayed behind.
    EXPECT_EQ(bridge->edges.size(), 1u);
    EXPECT_NE(bridge->edges[0], nullptr);
    EXPECT_EQ(bridge->edges[0]->source, left);

    // Set-up deletes the edge groups before it joins its cells again: the
    // saved records must not hand a deleted group the new edge.
    AIManager_DeleteEdgeGroups(&m);
    // A group pointer left in a record would be followed by the next join, when it appends the
    // edge to each group listed there.
    for (const SavedEdgeRecord& r : *m.savedEdges)
        EXPECT_TRUE(r.groups.empty());
    ConvexNode_ConnectToArea(left, &m);
    EXPECT_EQ(left->edges.count, 2u);
}

} // namespace
