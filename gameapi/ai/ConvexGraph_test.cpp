#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/ShortString.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using ai::test::SquareCell;

ConvexEdge* Join(ConvexNode* from, ConvexNode* to, const float* a, const float* b)
{
    ConvexEdge* e = new ConvexEdge;
    for (int k = 0; k < 3; ++k) {
        e->min[k] = a[k];
        e->max[k] = b[k];
    }
    e->destination = to;
    from->AddEdge(e);
    return e;
}

// Two unit cells side by side along x, joined both ways across x = 1.
struct TwoCells {
    TwoCells()
    {
        a = SquareCell(0, 0, 1);
        b = SquareCell(1, 0, 1);
        graph.AddNode(a);
        graph.AddNode(b);
        const float p[3] = {1, 0, 0}, q[3] = {1, 0, 1};
        ab = Join(a, b, p, q);
        ba = Join(b, a, q, p);
    }
    ConvexGraph graph;
    ConvexNode* a;
    ConvexNode* b;
    ConvexEdge* ab;
    ConvexEdge* ba;
};

} // namespace

TEST(ConvexGraphEdges, WallsAndWidthDecideWhoFitsThroughAPlainEdge)
{
    TwoCells cells;
    ConvexEdge* e = cells.ab;
    e->max[2] = 0.5f; // a portal 0.5 long
    struct Case {
        uint32_t walls;
        float width;
        int admitted;
    } cases[] = {
        {kEdgeMinWall | kEdgeMaxWall, 0.6f, 0}, {kEdgeMinWall | kEdgeMaxWall, 0.4f, 1},
        {0, 200.4f, 1},                         {0, 200.6f, 0},
        {kEdgeMinWall, 100.4f, 1},              {kEdgeMinWall, 100.6f, 0},
    };
    for (const Case& c : cases) {
        e->flags = (e->flags & ~(kEdgeMinWall | kEdgeMaxWall)) | c.walls;
        EXPECT_EQ(e->Admits(0, c.width, 0), c.admitted) << c.walls << " " << c.width;
    }
    // A link has no width test.
    ConvexLink link;
    link.source = cells.a;
    link.destination = cells.b;
    EXPECT_EQ(link.Admits(0, 1000.0f, 0), 1);
}

TEST(ConvexGraphEdges, EdgeFlagsAgainstTheCallersCapabilities)
{
    TwoCells cells;
    ConvexEdge* e = cells.ab;
    struct Case {
        uint32_t edgeFlags;
        uint32_t allowed;
        int admitted;
    } cases[] = {
        {0, 0, 1},
        {0, 0xFFFFFFFF, 1},
        {kEdgeFlagBlock, 0, 1}, // the temporary block is not the search's to test
        {kEdgeFlagPermBlock, 0xFFFFFFFF, 0},
        {kEdgeFlagPermBlock | 0x1, 0x1, 0},
        {0x1 | 0x4, 0x4, 1},
        {0x1, 0x2, 0},
    };
    for (const Case& c : cases) {
        e->required = c.edgeFlags;
        EXPECT_EQ(e->Admits(c.allowed, 0.1f, 0), c.admitted) << std::hex << c.edgeFlags << " " << c.allowed;
    }

    // A restricted class refuses callers that lack it even when they have
    // another of the edge's capabilities.
    const uint32_t saved = gRestrictedEdgeClasses[0];
    gRestrictedEdgeClasses[0] = 0x40;
    e->required = 0x40 | 0x1;
    EXPECT_EQ(e->Admits(0x1, 0.1f, 0), 0);
    EXPECT_EQ(e->Admits(0x41, 0.1f, 0), 1);
    gRestrictedEdgeClasses[0] = saved;
}

TEST(ConvexGraphEdges, ZonesAndTheRecoveryZone)
{
    TwoCells cells;
    ConvexEdge* e = cells.ab;
    const uint32_t zoneA = 0x2, zoneB = 0x4;
    struct Case {
        uint32_t from, to, mask;
        int admitted;
    } cases[] = {
        {zoneA, kZoneBase, zoneA, 0},                // may not leave its zones
        {zoneA, zoneA | zoneB, zoneA, 1},            // into its zone
        {kZoneBase, zoneB, zoneA, 1},                // a cell outside the mask may be left anywhere
        {zoneA, kZoneBase, 0, 1},                    // no mask, no confinement
        {kZoneRecovery, kZoneBase, 0, 1},            // a recovery cell can be left
        {kZoneBase, kZoneRecovery, 0, 0},            // but not entered from an ordinary one
        {kZoneRecovery, kZoneRecovery, 0, 1},
    };
    for (const Case& c : cases) {
        cells.a->zones = c.from;
        cells.b->zones = c.to;
        EXPECT_EQ(e->Admits(0, 0.1f, c.mask), c.admitted) << std::hex << c.from << " " << c.to << " " << c.mask;
    }
    cells.a->zones = cells.b->zones = kZoneBase;
    cells.b->flags &= ~kNodeEnabled;
    EXPECT_EQ(e->Admits(0, 0.1f, 0), 0);
    cells.b->flags |= kNodeEnabled;
    cells.a->flags &= ~kNodeEnabled;
    EXPECT_EQ(e->Admits(0, 0.1f, 0), 0);
}

TEST(ConvexGraphEdges, TheWayStraightBackIsSkippedOnlyIntoADisabledNode)
{
    TwoCells cells;
    ConvexNode* c = SquareCell(2, 0, 1);
    cells.graph.AddNode(c);
    const float p[3] = {2, 0, 0}, q[3] = {2, 0, 1};
    ConvexEdge* bc = Join(cells.b, c, p, q);
    EXPECT_EQ(cells.ab->FirstLink(), cells.ba);
    EXPECT_EQ(cells.ab->NextLink(cells.ba), bc);
    cells.a->flags &= ~kNodeEnabled;
    EXPECT_EQ(cells.ab->FirstLink(), bc);
    EXPECT_EQ(cells.ab->NextLink(bc), nullptr);
    // The cost of entering a node scales the distance beyond the edge.
    cells.b->costScale = 12;
    EXPECT_FLOAT_EQ(cells.ab->CostFactor(), 1.5f);
}

TEST(ConvexGraphEdges, PortalClippingInsetsOnlyWalledEnds)
{
    TwoCells cells;
    ConvexEdge* e = cells.ab;
    const float lo[3] = {0, 0, 0}, hi[3] = {10, 0, 0};
    std::copy(lo, lo + 3, e->min);
    std::copy(hi, hi + 3, e->max);
    e->flags |= kEdgeMinWall;
    float out[3];
    // Crossing beside the min end: pushed 2 (half of width 4) inside.
    const float a0[3] = {-5, 0, -1}, a1[3] = {-5, 0, 1};
    e->ClipToPortal(a0, a1, 4.0f, out);
    EXPECT_NEAR(out[0], 2.0f, 1e-5f);
    // Beside the open max end: no inset.
    const float b0[3] = {15, 0, -1}, b1[3] = {15, 0, 1};
    e->ClipToPortal(b0, b1, 4.0f, out);
    EXPECT_NEAR(out[0], 10.0f, 1e-5f);
    // A crossing inside the portal is the crossing itself.
    const float c0[3] = {6, 3, -1}, c1[3] = {6, 3, 1};
    EXPECT_TRUE(e->ClipToPortal(c0, c1, 4.0f, out));
    EXPECT_NEAR(out[0], 6.0f, 1e-5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-5f);
    e->UpdatePosition(c0, c1, 4.0f);
    EXPECT_NEAR(e->position[0], 6.0f, 1e-5f);
}

TEST(ConvexGraphEdges, CostBytesSaturateAndRestoreFromTheirBase)
{
    ConvexEdge e;
    e.SetCost(300);
    EXPECT_EQ(e.GetCost(), 255.0f);
    e.SetCost(200);
    e.RaiseCost(100);
    EXPECT_EQ(e.GetCost(), 255.0f);
    e.RestoreCost();
    EXPECT_EQ(e.GetCost(), 200.0f);
    EXPECT_EQ(e.Kind(), uint32_t(kConvexEdge)); // the raise never spills into the kind

    AIManager manager;
    AIManager_AddEdgeCostPenalty(&manager, &e, 30, 1.0f);
    AIManager_AddEdgeCostPenalty(&manager, &e, 50, 3.0f);
    EXPECT_EQ(e.GetCost(), 255.0f);
    ThingProcessData frame;
    frame.frameTime = 2.0f;
    manager.Update(&frame, nullptr, 0);
    // The first raise ended; the second still holds.
    EXPECT_EQ(e.GetCost(), 250.0f);
    AIManager_RestoreEdgeCosts(&manager, &e);
    EXPECT_EQ(e.GetCost(), 200.0f);
    EXPECT_EQ(manager.costPenalties.count, 0u);
}

TEST(ConvexGraphLookup, ProbesFindTheCellUnderAPoint)
{
    AIManager manager;
    ConvexGraph* graph = new ConvexGraph; // the manager owns the graphs it lists
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(1, 0, 1);
    graph->AddNode(a);
    graph->AddNode(b);
    manager.graphs.Append(graph);

    const float down[3] = {0, -1.1f, 0};
    for (int gridded = 0; gridded < 2; ++gridded) {
        if (gridded)
            ConvexGraph_RebuildGrid(graph);
        const float inA[3] = {0.5f, 0.1f, 0.5f}, inB[3] = {1.5f, 0.1f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, inA, down, -1, 1), a);
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, inB, down, -1, 1), b);
        // On the shared border both hit at the same fraction: the first wins.
        const float border[3] = {1.0f, 0.1f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, border, down, -1, 1), a);
        // Starting below the plane finds nothing.
        const float below[3] = {0.5f, -0.1f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, below, down, -1, 1), nullptr);
        // Beyond the probe's reach.
        const float high[3] = {0.5f, 2.0f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, high, down, -1, 1), nullptr);
        const float outside[3] = {3.0f, 0.1f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, outside, down, -1, 1), nullptr);
        const float nan[3] = {NAN, 0.1f, 0.5f};
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, nan, down, -1, 1), nullptr);
        // Only graphs of the wanted id are probed.
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, inA, down, 5, 1), nullptr);
        a->flags &= ~kNodeEnabled;
        EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, border, down, -1, 1), b);
        a->flags |= kNodeEnabled;
    }
    // Of two stacked cells the nearer one below the start wins.
    ConvexNode* upper = SquareCell(0, 0, 1, 0.5f);
    graph->AddNode(upper);
    const float over[3] = {0.5f, 0.6f, 0.5f};
    const float longRay[3] = {0, -10.0f, 0};
    EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, over, longRay, -1, 1), upper);
}

TEST(ConvexGraphLookup, ANodeWithoutAPolygonIsNeverFound)
{
    AIManager manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.graphs.Append(graph);
    ConvexNode* n = SquareCell(0, 0, 1);
    graph->AddNode(n);
    ASSERT_TRUE(n->SetVertices(nullptr, 0));
    float centre[3] = {9, 9, 9};
    n->GetPosition(centre);
    EXPECT_EQ(centre[0], 0.0f);
    EXPECT_EQ(centre[2], 0.0f);
    const float p[3] = {0.5f, 0.1f, 0.5f}, down[3] = {0, -1.1f, 0};
    EXPECT_EQ(ConvexGraph_FindNodeAt(&manager, p, down, -1, 1), nullptr);
    // More than 255 corners are refused and leave the node as it was.
    std::vector<float> many(256 * 4, 0.0f);
    EXPECT_FALSE(n->SetVertices(many.data(), 256));
    EXPECT_EQ(n->vertexCount, 0);
}

TEST(ConvexGraphLookup, ProjectionAndCachedCentres)
{
    // A ramp rising 1 in x over 2 units.
    const float v[16] = {0, 0, 0, 1, 0, 0, 1, 1, 2, 1, 1, 1, 2, 1, 0, 1};
    ConvexNode n;
    n.SetVertices(v, 4);
    float p[3] = {1.0f, 5.0f, 0.5f};
    ASSERT_TRUE(n.ProjectPoint(p));
    EXPECT_NEAR(p[1], 0.5f, 1e-5f);
    float c[3];
    n.GetPosition(c);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    n.flags &= ~kNodeEnabled;
    EXPECT_FALSE(n.ProjectPoint(p));
}

TEST(ConvexGraphGrid, BoundsAndCellSizes)
{
    ConvexGraph empty;
    ConvexGraph_RebuildGrid(&empty);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(empty.boundsMin[k], -0.4f);
        EXPECT_FLOAT_EQ(empty.boundsMax[k], 0.4f);
    }
    struct Case {
        float x, z;
        uint32_t columns, rows;
        float cellWidth, cellDepth;
    } cases[] = {
        {100, 10, 25, 3, 4.032f, 3.6f},
        {10, 100, 3, 25, 3.6f, 4.032f},
        {1, 1, 26, 25, 1.8f / 26.0f, 1.8f / 25.0f}, // a square comes out one column wider
    };
    for (const Case& c : cases) {
        ConvexGraph g;
        const float v[16] = {0, 0, 0, 1, 0, 0, c.z, 1, c.x, 0, c.z, 1, c.x, 0, 0, 1};
        ConvexNode* n = new ConvexNode;
        n->SetVertices(v, 4);
        g.AddNode(n);
        ConvexGraph_RebuildGrid(&g);
        EXPECT_EQ(g.gridWidth, c.columns) << c.x << "x" << c.z;
        EXPECT_EQ(g.gridHeight, c.rows) << c.x << "x" << c.z;
        EXPECT_NEAR(g.cellWidth, c.cellWidth, 1e-4f);
        EXPECT_NEAR(g.cellDepth, c.cellDepth, 1e-4f);
        EXPECT_EQ(g.cells.size(), size_t(c.columns) * c.rows);
        // The node is listed under its middle.
        const float middle[3] = {0.5f * c.x, 0.0f, 0.5f * c.z};
        EXPECT_EQ(g.cells[g.CellIndex(middle)].size(), 1u);
    }
}

TEST(ConvexGraphGrid, NodesAreListedInTheCellsTheyCover)
{
    ConvexGraph g;
    std::vector<ConvexNode*> cells;
    for (int z = 0; z < 10; ++z)
        for (int x = 0; x < 10; ++x) {
            cells.push_back(SquareCell(float(x), float(z), 1));
            g.AddNode(cells.back());
        }
    ConvexGraph_RebuildGrid(&g);
    const float p[3] = {7.5f, 0.0f, 2.5f};
    const auto& cell = g.cells[g.CellIndex(p)];
    EXPECT_NE(std::find(cell.begin(), cell.end(), cells[2 * 10 + 7]), cell.end());
    EXPECT_LT(cell.size(), 10u);
    // A node added after the build joins the grid at once.
    ConvexNode* late = SquareCell(20, 20, 1);
    g.AddNode(late);
    const float far[3] = {20.5f, 0.0f, 20.5f};
    const auto& edgeCell = g.cells[g.CellIndex(far)];
    EXPECT_NE(std::find(edgeCell.begin(), edgeCell.end(), late), edgeCell.end());
}

TEST(ConvexGraphSearchItems, NumberingGivesTheTemporaryItemsTheLastTwoSlots)
{
    for (int edges : {1, 5}) {
        ConvexGraph g;
        ConvexNode* a = SquareCell(0, 0, 1);
        ConvexNode* b = SquareCell(1, 0, 1);
        g.AddNode(a);
        g.AddNode(b);
        const float p[3] = {1, 0, 0}, q[3] = {1, 0, 1};
        std::vector<ConvexEdge*> made;
        for (int i = 0; i < edges; ++i)
            made.push_back(Join(i % 2 ? b : a, i % 2 ? a : b, p, q));
        g.searchArea.NumberItems();
        const int n = edges + 2;
        EXPECT_EQ(g.searchArea.search.startItem.id, n - 2);
        EXPECT_EQ(g.searchArea.search.goalItem.id, n - 1);
        EXPECT_EQ(g.searchArea.search.records.size(), size_t(n));
        // Node-list order, then edge-list order.
        EXPECT_EQ(made[0]->id, 0);
    }
}

TEST(ConvexGraphSearchItems, ZoneFloodsStopAtTheZonesBoundary)
{
    // A row a - b - c - d, joined both ways; c is in zone A.
    ConvexGraph g;
    std::vector<ConvexNode*> n;
    for (int i = 0; i < 4; ++i) {
        n.push_back(SquareCell(float(i), 0, 1));
        g.AddNode(n.back());
    }
    std::vector<ConvexEdge*> forward;
    for (int i = 0; i + 1 < 4; ++i) {
        const float p[3] = {float(i + 1), 0, 0}, q[3] = {float(i + 1), 0, 1};
        forward.push_back(Join(n[i], n[i + 1], p, q));
        Join(n[i + 1], n[i], q, p);
    }
    const uint32_t zoneA = 0x2;
    n[2]->zones = zoneA;

    std::vector<ConvexNode*> visited;
    std::vector<ConvexEdge*> boundary;
    const uint32_t none = 0;
    ConvexGraph_FloodZoneRegion(&visited, &boundary, n[0], &none);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{n[0], n[1], n[2], n[3]}));
    EXPECT_TRUE(boundary.empty());

    visited.clear();
    ConvexGraph_FloodZoneRegion(&visited, &boundary, n[0], &zoneA);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{n[0], n[1]}));
    EXPECT_EQ(boundary, (std::vector<ConvexEdge*>{forward[1]}));

    // A disabled cell of the zone is no boundary: the flood goes through it.
    n[2]->flags &= ~kNodeEnabled;
    visited.clear();
    boundary.clear();
    ConvexGraph_FloodZoneRegion(&visited, &boundary, n[0], &zoneA);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{n[0], n[1], n[2], n[3]}));
    EXPECT_TRUE(boundary.empty());

    // From inside the zone with every neighbour in it: only the start, all
    // its edges boundaries.
    n[2]->flags |= kNodeEnabled;
    n[1]->zones = n[3]->zones = zoneA;
    visited.clear();
    ConvexGraph_FloodZoneRegion(&visited, &boundary, n[2], &zoneA);
    EXPECT_EQ(visited, (std::vector<ConvexNode*>{n[2]}));
    EXPECT_EQ(boundary.size(), 2u);
}

namespace {

// A search item at a fixed point with its own successors, cost factor and
// way into the goal.
class FixedItem : public ConvexEdge {
public:
    FixedItem(float x, float z, float factor, bool toGoal) : factor_(factor), toGoal_(toGoal)
    {
        min[0] = max[0] = x;
        min[2] = max[2] = z;
    }
    void UpdatePosition(const float*, const float*, float) override { AStarItem::UpdatePosition(nullptr, nullptr, 0); }
    AStarItem* FirstLink() override { return next.empty() ? nullptr : next.front(); }
    AStarItem* NextLink(AStarItem* after) override
    {
        for (size_t i = 0; i + 1 < next.size(); ++i)
            if (next[i] == after)
                return next[i + 1];
        return nullptr;
    }
    int ReachesGoal(const AStarItem*) const override { return toGoal_ ? 1 : 0; }
    int Admits(uint32_t, float, uint32_t) const override { return 1; }
    int AdmitsFrom(uint32_t, float, const AStarItem*) const override { return 1; }
    float ExtraCost() const override { return 0.0f; }
    float CostFactor() const override { return factor_; }
    std::vector<AStarItem*> next;

private:
    float factor_;
    bool toGoal_;
};

} // namespace

TEST(ConvexGraphSearchItems, AnOpenRecordWhoseCostDropsIsTakenAtItsNewPlace)
{
    // From the start at the origin to the goal at (20, 0): the item e is first
    // reached dearly through a1 (cost factor 4), then cheaply through a2; a3
    // leads to the goal directly at a cost between the two; m is a dead end
    // between e's first and its later, lower f.
    FixedItem a1(10, 0, 4.0f, false), a2(10, 1, 1.0f, false), a3(10, -3, 1.0f, true), e(15, 0, 1.0f, true),
        m(10, 7.5f, 1.0f, false);
    a1.next = {&e};
    a2.next = {&e};
    FixedItem* items[] = {&a1, &a2, &a3, &e, &m};
    SearchContext c;
    c.startItem.context = &c;
    c.startItem.isStart = true;
    c.goalItem.context = &c;
    const int n = 5;
    for (int i = 0; i < n; ++i)
        items[i]->id = i;
    c.records.assign(n + 2, SearchRecord{});
    c.startItem.id = n;
    c.goalItem.id = n + 1;
    c.startRecord = &c.records[n];
    c.goalRecord = &c.records[n + 1];
    SearchContext_Reset(&c);
    c.entries = {&a1, &a2, &a3, &m};
    c.goalItem.position[0] = 20.0f;
    ASSERT_EQ(AStar_Step(&c, 0, 0.0f, 0, 1000.0f, nullptr), kAStarFound);
    ASSERT_NE(c.goalRecord->parent, nullptr);
    EXPECT_EQ(c.goalRecord->parent->item, &e);
    const float viaE = std::sqrt(101.0f) + std::sqrt(26.0f) + 5.0f;
    EXPECT_NEAR(c.goalRecord->g, viaE, 1e-4f);
    EXPECT_EQ(c.goalRecord->parent->parent->item, &a2);
}

TEST(ConvexGraphEdges, CornerClearanceBetweenWalledPortals)
{
    // A walker comes through portal p (along x, walled at both ends) and
    // turns the corner at (1, 0, 0) into portal q (along z, walled too).
    TwoCells cells;
    ConvexEdge* p = cells.ab;
    ConvexEdge* q = cells.ba;
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, q0[3] = {1, 0, 0.1f}, q1[3] = {1, 0, 1.1f};
    std::copy(p0, p0 + 3, p->min);
    std::copy(p1, p1 + 3, p->max);
    std::copy(q0, q0 + 3, q->min);
    std::copy(q1, q1 + 3, q->max);
    struct Case {
        uint32_t walls;
        float width;
        int passes;
    } cases[] = {
        {kEdgeMinWall | kEdgeMaxWall, 0.9f, 0}, // the corner is too tight
        {kEdgeMinWall | kEdgeMaxWall, 0.4f, 1},
        {0, 0.9f, 1}, // open ends leave room
    };
    for (const Case& c : cases) {
        for (ConvexEdge* e : {p, q})
            e->flags = (e->flags & ~(kEdgeMinWall | kEdgeMaxWall)) | c.walls;
        EXPECT_EQ(q->AdmitsFrom(0, c.width, p), c.passes) << c.walls << " " << c.width;
    }
    // Only a plain previous edge is looked at.
    ConvexLink link;
    EXPECT_EQ(q->AdmitsFrom(0, 0.9f, &link), 1);
    EXPECT_EQ(q->AdmitsFrom(0, 0.9f, nullptr), 1);
}

TEST(ConvexGraphEdges, EndPointsOfBordersAndLinks)
{
    ConvexEdge e;
    const float lo[3] = {0, 0, 0}, hi[3] = {4, 0, 0};
    std::copy(lo, lo + 3, e.min);
    std::copy(hi, hi + 3, e.max);
    const float near_max[3] = {3.9f, 0, 1};
    float out[3];
    e.GetEndPoint(out, near_max, 1);
    EXPECT_EQ(out[0], 0.0f);
    e.GetEndPoint(out, near_max, 2);
    EXPECT_EQ(out[0], 4.0f);
    e.GetEndPoint(out, near_max, 0);
    EXPECT_EQ(out[0], 2.0f);
    e.GetEndPoint(out, near_max, 3);
    EXPECT_GE(out[0], 0.0f);
    EXPECT_LE(out[0], 4.0f);
    // The nearest portal point keeps a margin from the ends.
    const float from[3] = {-5, 0, 1}, along[3] = {0, 0, -2};
    e.NearestPortalPoint(out, from, along, 0.0f);
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    e.NearestPortalPoint(out, from, along, 1.0f);
    EXPECT_NEAR(out[0], 1.0f, 1e-5f);

    ConvexLink link;
    std::copy(lo, lo + 3, link.min);
    std::copy(hi, hi + 3, link.max);
    link.rootRadius = 0.5f;
    const float inside[3] = {0.2f, 0, 0.1f}, away[3] = {0, 0, 3};
    link.GetEndPoint(out, inside, 3);
    EXPECT_FLOAT_EQ(out[0], 0.2f);
    link.GetEndPoint(out, away, 3);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    link.GetEndPoint(out, away, 2);
    EXPECT_FLOAT_EQ(out[0], 4.0f);
    link.GetEndPoint(out, away, 1);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
}

TEST(ConvexGraphEdges, DeletingANodesEdgesSavesThemWhileTheManagerKeepsAList)
{
    AIManager manager;
    ConvexGraph* graph = new ConvexGraph;
    graph->manager = &manager;
    manager.graphs.Append(graph);
    ConvexNode* a = SquareCell(0, 0, 1);
    ConvexNode* b = SquareCell(1, 0, 1);
    graph->AddNode(a);
    graph->AddNode(b);
    const float p[3] = {1, 0, 0}, q[3] = {1, 0, 1};
    ConvexEdge* e = Join(a, b, p, q);
    e->SetCost(12);
    e->required = 0x4;
    e->data = 99;
    e->name = ShortString_Create("Gate");
    Join(a, b, q, p);
    // Without a list nothing is kept.
    ConvexNode_DeleteEdges(b);
    manager.savedEdges = new std::vector<SavedEdgeRecord>;
    ConvexNode_DeleteEdges(a);
    EXPECT_EQ(a->edges.count, 0u);
    ASSERT_EQ(manager.savedEdges->size(), 2u);
    const SavedEdgeRecord& r = manager.savedEdges->front();
    EXPECT_EQ(r.cost, 12u);
    EXPECT_EQ(r.flags, 0x4u);
    EXPECT_EQ(r.data, 99u);
    EXPECT_EQ(r.max[2], 1.0f);
    EXPECT_EQ(r.min[3], 1.0f);
    EXPECT_EQ(std::string(r.name.begin(), r.name.end()), "Gate");
    EXPECT_TRUE(manager.savedEdges->back().name.empty());
}
