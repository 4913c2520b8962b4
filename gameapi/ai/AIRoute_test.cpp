#include "gameapi/ai/AIRoute.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AINavGroups.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rytimer.h"

#include "gameapi/ai/ConvexCells_test.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using ai::test::SquareCell;

// A w x h grid of unit cells in one graph of a manager, neighbours joined
// both ways, set up (numbered, gridded) before use.
class CellGrid {
public:
    CellGrid(AIManager* manager, int w, int h) : w_(w)
    {
        graph = new ConvexGraph;
        manager->graphs.Append(graph);
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                cells.push_back(SquareCell(float(x), float(z), 1));
                graph->AddNode(cells.back());
            }
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x) {
                if (x + 1 < w) {
                    Join(x, z, x + 1, z);
                    Join(x + 1, z, x, z);
                }
                if (z + 1 < h) {
                    Join(x, z, x, z + 1);
                    Join(x, z + 1, x, z);
                }
            }
    }
    ConvexNode* At(int x, int z) { return cells[size_t(z * w_ + x)]; }
    ConvexGraph* graph;
    std::vector<ConvexNode*> cells;

private:
    void Join(int x0, int z0, int x1, int z1)
    {
        ConvexEdge* e = new ConvexEdge;
        const float sx = float(std::max(x0, x1)), sz = float(std::max(z0, z1));
        if (x0 != x1) {
            e->min[0] = e->max[0] = sx;
            e->min[2] = float(z0);
            e->max[2] = float(z0) + 1.0f;
        } else {
            e->min[2] = e->max[2] = sz;
            e->min[0] = float(x0);
            e->max[0] = float(x0) + 1.0f;
        }
        e->destination = At(x1, z1);
        At(x0, z0)->AddEdge(e);
    }
    int w_;
};

class RouteRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyTimerInit();
        manager = new AIManager;
        grid = new CellGrid(manager, 6, 4);
        AIWorld_SetUpGraph(manager);
        route.manager = manager;
    }
    void TearDown() override
    {
        // The route's pending query goes before the manager that queues it.
        delete route.pending;
        route.pending = nullptr;
        route.ClearPoints();
        delete manager;
        delete grid;
    }
    int32_t Request(float sx, float sz, float gx, float gz, float radius = 0.1f)
    {
        const float start[3] = {sx, 0.0f, sz}, goal[3] = {gx, 0.0f, gz};
        return route.RequestPath(nullptr, start, goal, radius, 0, nullptr, nullptr, &mask);
    }
    size_t Queued() const
    {
        size_t n = 0;
        for (const QueryList& list : manager->queries)
            n += list.count;
        return n;
    }
    // Frames of the manager until the request leaves the queue.
    int32_t RunUntilAnswered(float sx, float sz, float gx, float gz)
    {
        int32_t code = Request(sx, sz, gx, gz);
        for (int frame = 0; frame < 1000 && (code == kRouteQueued || code == kRouteSearching); ++frame) {
            QueryList_Run(manager, manager->searchBudget);
            code = Request(sx, sz, gx, gz);
        }
        return code;
    }

    AIManager* manager = nullptr;
    CellGrid* grid = nullptr;
    AIRoute route;
    uint32_t mask = kZoneBase;
};

} // namespace

TEST_F(RouteRequests, StartAndGoalInOneNodeEmptyTheRouteWithoutAQuery)
{
    route.AppendPoint(new AIRoutePoint);
    EXPECT_EQ(Request(0.2f, 0.2f, 0.8f, 0.7f), kRouteReady);
    EXPECT_EQ(route.head, nullptr);
    EXPECT_EQ(route.count, 0);
    EXPECT_EQ(route.pending, nullptr);
    EXPECT_EQ(Queued(), 0u);
}

TEST_F(RouteRequests, BadGoalsAreReportedBeforeAnythingIsQueued)
{
    // No node under the goal: 4, even without a start node.
    EXPECT_EQ(Request(50.0f, 50.0f, 20.0f, 20.0f), kRouteNoGoal);
    EXPECT_EQ(Request(0.5f, 0.5f, 20.0f, 20.0f), kRouteNoGoal);
    EXPECT_EQ(Request(0.5f, 0.5f, NAN, 0.5f), kRouteNoGoal);
    EXPECT_EQ(Request(NAN, 0.5f, 2.5f, 0.5f), kRouteNoGoal);
    EXPECT_EQ(Queued(), 0u);
    // A blocked goal node: 5.
    grid->At(5, 3)->zones |= kZoneRecovery;
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteUnusable);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(route.pending, nullptr);
    // ... even while a request for it is pending.
    grid->At(5, 3)->zones = kZoneBase;
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteQueued);
    grid->At(5, 3)->zones |= kZoneRecovery;
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteUnusable);
    // A goal the mask does not share a zone with.
    grid->At(5, 3)->zones = 0x4;
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteUnusable);
}

TEST_F(RouteRequests, ASecondRequestWhileQueuedMakesNoSecondQuery)
{
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteQueued);
    SearchQuery* first = route.pending;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->listIndex, 1);
    EXPECT_EQ(first->state, kQueryQueued);
    // Whatever the second call asks for, the pending query stays.
    EXPECT_EQ(Request(1.5f, 0.5f, 4.5f, 2.5f), kRouteQueued);
    EXPECT_EQ(route.pending, first);
    EXPECT_EQ(manager->queries[1].count, 1u);
    EXPECT_FLOAT_EQ(first->goalPosition[0], 5.5f);
}

TEST_F(RouteRequests, AFinishedSearchBecomesPointsOnThePortalsCrossed)
{
    ASSERT_EQ(RunUntilAnswered(0.5f, 0.5f, 5.5f, 0.5f), kRouteReady);
    EXPECT_EQ(route.pending, nullptr);
    EXPECT_EQ(Queued(), 0u);
    ASSERT_EQ(route.count, 5);
    EXPECT_EQ(route.current, route.head);
    float x = 1.0f;
    for (AIRoutePoint* p = route.head; p; p = p->next, x += 1.0f) {
        ASSERT_NE(p->item, nullptr);
        ConvexEdge* e = static_cast<ConvexEdge*>(p->item);
        // Each point lies on its portal, the portals in order along the way.
        EXPECT_NEAR(p->position[0], x, 1e-5f);
        EXPECT_GE(p->position[2], std::min(e->min[2], e->max[2]) - 1e-5f);
        EXPECT_LE(p->position[2], std::max(e->min[2], e->max[2]) + 1e-5f);
        EXPECT_FLOAT_EQ(p->radius, 0.1f);
    }

    // Queries answered from the cache leave the queue without a search,
    // whichever list holds them.
    SearchQuery* cached = new SearchQuery;
    cached->startNode = route.head->item->source;
    cached->goalNode = static_cast<ConvexEdge*>(route.tail->item)->destination;
    cached->zoneMask = kZoneBase;
    cached->radius = 0.1f;
    AIManager_SubmitQuery(manager, cached, 2);
    EXPECT_EQ(cached->state, kQueryFinished);
    const uint64_t expanded = grid->graph->searchArea.search.expanded;
    QueryList_Run(manager, manager->searchBudget);
    EXPECT_EQ(Queued(), 0u);
    EXPECT_EQ(grid->graph->searchArea.search.expanded, expanded);
    delete cached;

    // The same request again comes from the cache at once.
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 0.5f), kRouteReady);
    EXPECT_EQ(route.count, 5);
    EXPECT_EQ(Queued(), 0u);
    // A fresh search while the old points stand still answers 1.
    route.forceSearch = 1;
    EXPECT_EQ(Request(0.5f, 0.5f, 5.5f, 3.5f), kRouteReady);
    EXPECT_EQ(route.forceSearch, 0);
    EXPECT_NE(route.pending, nullptr);
    EXPECT_EQ(route.count, 5);
}

TEST_F(RouteRequests, AnEdgeGroupSwitchedClosedIsWalkedRound)
{
    // A gate across x = 3 in rows 0 to 2, driven by its evaluator: on from
    // the second second of every 4-second cycle.
    EdgeGroup* gate = ConvexGraph_NewEdgeGroup(manager, 0, 0);
    gate->SetName("Gate");
    for (int z = 0; z < 3; ++z)
        for (ConvexNode* side : {grid->At(2, z), grid->At(3, z)})
            for (ConvexEdge* e = side->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
                if (e->min[0] == 3.0f && e->max[0] == 3.0f)
                    gate->edges.push_back(e);
    ASSERT_EQ(gate->edges.size(), 6u);
    AINavLinkFlags_Reset();
    AINavLinkFlags_RegisterBuiltIn();
    char* words[] = {const_cast<char*>("edgegroup=gate"), const_cast<char*>("type=TIME"),
                     const_cast<char*>("total_time=4"), const_cast<char*>("on_time=1"),
                     const_cast<char*>("on_flag=PermBlock")};
    AIScript_AddEvaluator(manager, nullptr, words, 5);
    AINavLinkFlags_Reset();
    AIManager_EvaluateGroups(manager, 2.0f); // closed
    ASSERT_EQ(RunUntilAnswered(0.5f, 0.5f, 5.5f, 0.5f), kRouteReady);
    bool crossed = false;
    for (AIRoutePoint* p = route.head; p; p = p->next)
        if (std::fabs(p->position[0] - 3.0f) < 1e-5f) {
            crossed = true;
            EXPECT_GE(p->position[2], 3.0f - 1e-5f); // through the open row only
        }
    EXPECT_TRUE(crossed);
    EXPECT_GT(route.count, 5);

    AIManager_EvaluateGroups(manager, 2.5f); // the cycle restarts open
    for (ConvexEdge* e : gate->edges)
        EXPECT_EQ(e->required & kEdgeFlagPermBlock, 0u);
}

TEST_F(RouteRequests, PointsFromEdgesUseLinkRootsAndRadii)
{
    ConvexEdge* border = grid->At(0, 0)->edges.First();
    ConvexLink* link = new ConvexLink;
    link->min[0] = 0.5f;
    link->min[2] = 0.25f;
    link->max[0] = 3.5f;
    link->rootRadius = 0.75f;
    link->destination = grid->At(3, 0);
    grid->At(0, 0)->AddEdge(link);
    route.SetPointsFromEdges({border, link});
    ASSERT_EQ(route.count, 2);
    EXPECT_FLOAT_EQ(route.head->radius, 0.2f);
    float mid[3];
    border->GetMidpoint(mid);
    EXPECT_FLOAT_EQ(route.head->position[2], mid[2]);
    EXPECT_FLOAT_EQ(route.tail->position[0], 0.5f);
    EXPECT_FLOAT_EQ(route.tail->position[2], 0.25f);
    EXPECT_FLOAT_EQ(route.tail->radius, 0.75f);
}

namespace {

// Small cells placed at the lookup-grid cells around one cell of a graph
// whose grid is fixed by two disabled corner cells.
class NearestNode : public ::testing::Test {
protected:
    void SetUp() override
    {
        graph = new ConvexGraph;
        manager.graphs.Append(graph);
        for (float c : {0.0f, 40.0f}) {
            ConvexNode* corner = SquareCell(c, c * 0.5f, 0.2f);
            corner->flags &= ~kNodeEnabled;
            graph->AddNode(corner);
        }
        ConvexGraph_RebuildGrid(graph);
    }
    // The centre of grid cell (cx, cz), displaced by (dx, dz) cells.
    void CellPoint(int cx, int cz, float dx, float dz, float* out) const
    {
        out[0] = graph->origin[0] + (float(cx) + 0.5f + dx) * graph->cellWidth;
        out[1] = 0.0f;
        out[2] = graph->origin[2] + (float(cz) + 0.5f + dz) * graph->cellDepth;
    }
    ConvexNode* Place(int cx, int cz, float dx, float dz)
    {
        float p[3];
        CellPoint(cx, cz, dx, dz, p);
        ConvexNode* n = SquareCell(p[0] - 0.05f, p[2] - 0.05f, 0.1f);
        graph->AddNode(n);
        return n;
    }
    AIManager manager;
    ConvexGraph* graph = nullptr;
    uint32_t mask = kZoneBase;
};

} // namespace

TEST_F(NearestNode, TheOwnCellFirstThenTheNeighboursInTheirOrder)
{
    const int cx = 10, cz = 10;
    float p[3];
    CellPoint(cx, cz, 0, 0, p);
    // Neighbours in the order they are tried, each nearer to P than the one before.
    const int order[8][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    std::vector<ConvexNode*> ring;
    for (int i = 0; i < 8; ++i) {
        const float pull = 0.2f + 0.03f * float(i); // later ones lie closer to P
        ring.push_back(Place(cx + order[i][0], cz + order[i][1], -order[i][0] * pull, -order[i][1] * pull));
    }
    // A node of P's own cell wins over every nearer neighbour.
    ConvexNode* own = Place(cx, cz, 0.4f, 0.4f);
    float closest[4] = {};
    EXPECT_EQ(ConvexGraph_FindNearestNode(&manager, p, &mask, closest, nullptr), own);
    EXPECT_FLOAT_EQ(closest[3], 1.0f);
    own->flags &= ~kNodeEnabled;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(ConvexGraph_FindNearestNode(&manager, p, &mask, nullptr, nullptr), ring[size_t(i)]) << i;
        ring[size_t(i)]->zones = 0x4; // not the mask's any more
    }
    // With no neighbour left, every node of the graph is scanned.
    ConvexNode* far = Place(20, 15, 0, 0);
    EXPECT_EQ(ConvexGraph_FindNearestNode(&manager, p, &mask, nullptr, nullptr), far);
    const uint32_t noZones = 0;
    EXPECT_EQ(ConvexGraph_FindNearestNode(&manager, p, &noZones, nullptr, nullptr), nullptr);
}

TEST_F(NearestNode, AHintLeadsOutOfAnUnusableRegion)
{
    // a (blocked) -> b (blocked) -> c (usable), and a -> d (usable) whose
    // portal is nearer the position.
    ConvexNode* a = Place(5, 5, 0, 0);
    ConvexNode* b = Place(6, 5, 0, 0);
    ConvexNode* c = Place(7, 5, 0, 0);
    ConvexNode* d = Place(4, 5, 0, 0);
    a->zones = b->zones = kZoneBase | kZoneRecovery;
    auto join = [](ConvexNode* from, ConvexNode* to) {
        ConvexEdge* e = new ConvexEdge;
        to->GetPosition(e->min);
        to->GetPosition(e->max);
        e->max[2] += 0.05f;
        e->destination = to;
        from->AddEdge(e);
    };
    join(a, b);
    join(b, c);
    join(a, d);
    float p[3];
    a->GetPosition(p);
    p[0] -= 0.2f;
    const uint32_t extra = 0;
    const float clearance = 0.05f;
    EXPECT_EQ(ConvexGraph_FindUsableNodeFrom(p, c, &mask, &extra, &clearance), c);
    EXPECT_EQ(ConvexGraph_FindUsableNodeFrom(p, a, &mask, &extra, &clearance), d);
    EXPECT_EQ(ConvexGraph_FindNearestNode(&manager, p, &mask, nullptr, a), d);
    d->flags &= ~kNodeEnabled;
    EXPECT_EQ(ConvexGraph_FindUsableNodeFrom(p, a, &mask, &extra, &clearance), c);
}

TEST(RouteEndToEnd, ALocatorToLocatorRouteThroughEditorObjects)
{
    RyTimerInit();
    const int32_t slot = 23;
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    gLevelEditor.slots[slot].container = container;
    AIManager* manager = AIManager_Attach(container);
    const EdCreationContext context{1, slot, 0};
    const int32_t parameters[3] = {1, slot, 0};
    auto* graph = static_cast<ConvexGraph*>(EdClass_CreateObject(&gEdClassRegistry, ConvexGraphHelper_Get(), parameters,
                                                                 sizeof parameters, 0, 2, 0, &context));
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->manager, manager);
    // Six by six cells, the middle column closed except its top cell.
    std::vector<ConvexNode*> nodes;
    const int w = 6, h = 6;
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x) {
            nodes.push_back(SquareCell(float(x), float(z), 1));
            graph->AddNode(nodes.back());
        }
    auto open = [&](int x, int z) { return x != 3 || z == h - 1; };
    for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k) {
                const int dx = k == 0 ? 1 : k == 1 ? -1 : 0, dz = k == 2 ? 1 : k == 3 ? -1 : 0;
                const int nx = x + dx, nz = z + dz;
                if (nx < 0 || nz < 0 || nx >= w || nz >= h || !open(x, z) || !open(nx, nz))
                    continue;
                ConvexEdge* e = new ConvexEdge;
                const float px = float(std::max(x, nx)), pz = float(std::max(z, nz));
                if (dx) {
                    e->min[0] = e->max[0] = px;
                    e->min[2] = float(z);
                    e->max[2] = float(z) + 1;
                } else {
                    e->min[2] = e->max[2] = pz;
                    e->min[0] = float(x);
                    e->max[0] = float(x) + 1;
                }
                e->destination = nodes[size_t(nz * w + nx)];
                nodes[size_t(z * w + x)]->AddEdge(e);
            }
    auto* from = static_cast<AIConvexLocator*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(EdClass_CreateObject(
        &gEdClassRegistry, AIConvexLocatorHelper_Get(), parameters, sizeof parameters, 0, 2, 0, &context))));
    auto* to = static_cast<AIConvexLocator*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(EdClass_CreateObject(
        &gEdClassRegistry, AIConvexLocatorHelper_Get(), parameters, sizeof parameters, 0, 2, 0, &context))));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const float a[3] = {0.5f, 0.0f, 0.5f}, b[3] = {5.5f, 0.0f, 0.5f};
    from->SetPosition(a);
    to->SetPosition(b);
    ASSERT_EQ(manager->locators.count, 2u);

    // A jump over the wall from a ledge locator to a landing locator.
    auto* ledge = static_cast<AIConvexLocator*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(EdClass_CreateObject(
        &gEdClassRegistry, AIConvexLocatorHelper_Get(), parameters, sizeof parameters, 0, 2, 0, &context))));
    auto* landing = static_cast<AIConvexLocator*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(
        EdClass_CreateObject(&gEdClassRegistry, AIConvexLocatorHelper_Get(), parameters, sizeof parameters, 0, 2, 0,
                             &context))));
    const float ledgeAt[3] = {2.5f, 0.0f, 2.5f}, landingAt[3] = {4.5f, 0.0f, 2.5f};
    ledge->SetPosition(ledgeAt);
    ledge->radius = 0.4f;
    landing->SetPosition(landingAt);
    auto* jump = static_cast<AIConvexLocatorLink*>(EdClass_CreateObject(
        &gEdClassRegistry, AIConvexLocatorLinkHelper_Get(), parameters, sizeof parameters, 0, 2, 0, &context));
    ASSERT_NE(jump, nullptr);
    jump->root = ledge;
    jump->destination = landing;
    jump->cost = 20.0f;

    manager->HandleEvent(kEventLevelStarted, nullptr);
    ASSERT_EQ(from->node, nodes[0]);
    ASSERT_EQ(to->node, nodes[5]);
    ASSERT_NE(jump->madeEdge, nullptr);

    AIRoute route;
    route.manager = manager;
    const uint32_t mask = kZoneBase;
    auto walk = [&](const float* start, const float* goal, ConvexNode* startNode, ConvexNode* goalNode) {
        route.ClearPoints();
        int32_t code = route.RequestPath(nullptr, start, goal, 0.1f, 0, startNode, goalNode, &mask);
        EXPECT_EQ(code, kRouteQueued);
        // Small slices: the search runs over several frames.
        manager->searchBudget = 0.0001f;
        int frames = 0;
        while ((code == kRouteQueued || code == kRouteSearching) && frames < 100000) {
            QueryList_Run(manager, manager->searchBudget);
            code = route.RequestPath(nullptr, start, goal, 0.1f, 0, startNode, goalNode, &mask);
            ++frames;
        }
        return code;
    };
    // Along the bottom row the wall is in the way: up the left side, across
    // the top and down, 15 crossings; the jump costs more than the walk.
    ASSERT_EQ(walk(a, b, from->node, to->node), kRouteReady);
    EXPECT_EQ(route.count, 15);
    ConvexNode* at = nodes[0];
    for (AIRoutePoint* p = route.head; p; p = p->next) {
        ConvexEdge* e = static_cast<ConvexEdge*>(p->item);
        ASSERT_EQ(e->source, at) << "the points follow one another";
        for (int k : {0, 2}) {
            EXPECT_GE(p->position[k], std::min(e->min[k], e->max[k]) - 1e-4f);
            EXPECT_LE(p->position[k], std::max(e->min[k], e->max[k]) + 1e-4f);
        }
        at = e->destination;
    }
    EXPECT_EQ(at, nodes[5]);

    // Made cheap, the jump is the way from the ledge's row: a border into
    // the ledge's cell, the link, a border out of the landing's cell.
    jump->madeEdge->SetCost(0);
    const float left[3] = {1.5f, 0.0f, 2.5f}, right[3] = {5.5f, 0.0f, 2.5f};
    ASSERT_EQ(walk(left, right, nullptr, nullptr), kRouteReady);
    ASSERT_EQ(route.count, 3);
    AIRoutePoint* linkPoint = route.head->next;
    EXPECT_EQ(linkPoint->item, jump->madeEdge);
    EXPECT_FLOAT_EQ(linkPoint->position[0], 2.5f);
    EXPECT_FLOAT_EQ(linkPoint->radius, 0.4f);
    EXPECT_FLOAT_EQ(route.head->position[0], 2.0f);
    EXPECT_FLOAT_EQ(route.tail->position[0], 5.0f);

    AIManager_Detach(container);
    gLevelEditor.slots[slot].container = nullptr;
    delete container;
}
