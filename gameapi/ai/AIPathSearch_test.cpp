/*
 * Runs path queries over small hand-built grids and checks the state, result and route each one
 * ends with. Grid makes the manager, one area and its graph, its Query makes a request,
 * AIManager_SubmitQuery lists the request and may answer it from the cache, and RunToEnd keeps
 * processing it while it is searching. The search context belongs to the area, so the queries of
 * one grid compete for it, and several tests check whether it is held after a step. The last two
 * tests work on bare records and run no search.
 */
#include "gameapi/ai/AIPathSearch.h"

#include "ry2api/rycore/rytimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A w x h grid of unit cells in one area, each cell joined to its four
// neighbours by an edge across their shared side; blocked cells have no edges.
class Grid {
public:
    Grid(int w, int h, std::vector<int> blocked = {}) : w_(w), h_(h)
    {
        manager_ = std::make_unique<AIManager>();
        area_ = new AIConvexArea;
        manager_->areas.Append(area_);
        graph_ = new ConvexGraph;
        manager_->graphs.Append(graph_);
        // All nodes are made before any edge, because an edge may lead to a cell of a later row. A
        // node's index is y * w + x, which is what Path returns.
        for (int i = 0; i < w * h; ++i) {
            ConvexNode* n = new ConvexNode;
            n->index = int16_t(i);
            graph_->AddNode(n);
            area_->AddNode(n);
            nodes_.push_back(n);
        }
        auto isBlocked = [&](int i) {
            for (int b : blocked)
                if (b == i)
                    return true;
            return false;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                // A blocked cell stays in the graph and area, so the numbering has no gaps. It
                // gets no edges out here, and the neighbour test below keeps other cells from
                // getting an edge in.
                if (isBlocked(i))
                    continue;
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || isBlocked(ny * w + nx))
                        continue;
                    // A joined pair gets two edges, one made from each cell, so a route can cross
                    // the side both ways.
                    ConvexEdge* e = new ConvexEdge;
                    // The shared side, one unit long.
                    const float cx = float(x) + 0.5f + 0.5f * float(dx[k]), cz = float(y) + 0.5f + 0.5f * float(dy[k]);
                    // The box is flat across the direction of travel and one unit long along the
                    // side. From cell (0, 0) to its right neighbour, cx is 1 and cz is 0.5, so x
                    // runs from 1 to 1 and z from 0 to 1.
                    e->min[0] = cx - 0.5f * float(dy[k] != 0);
                    e->max[0] = cx + 0.5f * float(dy[k] != 0);
                    e->min[2] = cz - 0.5f * float(dx[k] != 0);
                    e->max[2] = cz + 0.5f * float(dx[k] != 0);
                    e->destination = nodes_[size_t(ny * w + nx)];
                    nodes_[size_t(i)]->AddEdge(e);
                }
            }
        area_->NumberItems();
    }

    ConvexNode* Node(int x, int y) { return nodes_[size_t(y * w_ + x)]; }
    AIManager* Manager() { return manager_.get(); }
    AIConvexArea* Area() { return area_; }

    // Start and goal positions are the cell centres, with grid y stored as z. The default owner is
    // shared, so two queries count as the same requester unless a test passes another id.
    SearchQuery* Query(int sx, int sy, int gx, int gy, float radius = 0.1f, uint32_t owner = 7)
    {
        SearchQuery* q = new SearchQuery;
        q->startNode = Node(sx, sy);
        q->goalNode = Node(gx, gy);
        q->startPosition[0] = float(sx) + 0.5f;
        q->startPosition[2] = float(sy) + 0.5f;
        q->goalPosition[0] = float(gx) + 0.5f;
        q->goalPosition[2] = float(gy) + 0.5f;
        q->radius = radius;
        q->ownerId = owner;
        return q;
    }

    // The destination node indices of a route's points.
    static std::vector<int> Path(const RouteCacheEntry* route)
    {
        std::vector<int> out;
        // The points are edges, each read as the cell it leads into, so the start cell is not in
        // the list: a route 0, 1, 2 reads {1, 2}. A null route gives an empty list, and an item
        // without a destination gives -1.
        for (AIRoutePoint* p = route ? route->head : nullptr; p; p = p->next)
            out.push_back(p->item->destination ? p->item->destination->index : -1);
        return out;
    }

private:
    int w_, h_;
    std::unique_ptr<AIManager> manager_;
    AIConvexArea* area_ = nullptr;
    ConvexGraph* graph_ = nullptr;
    std::vector<ConvexNode*> nodes_;
};

class PathSearch : public ::testing::Test {
protected:
    // The search measures its budget in milliseconds, so the timer is set up before each test that
    // searches.
    void SetUp() override { RyTimerInit(); }
};

// Processes the query until it leaves the searching state. The limit of 10000 calls turns a search
// that never ends into a failed state check instead of a hang. A query answered at submission
// gives 0 calls.
float RunToEnd(SearchQuery* q, float budget, int* calls)
{
    float spent = 0.0f;
    *calls = 0;
    while (q->state == kQuerySearching && *calls < 10000) {
        spent += SearchQuery_Process(q, budget);
        ++*calls;
    }
    return spent;
}

TEST_F(PathSearch, FindsShortestRouteAroundAWallAndCachesIt)
{
    // 5 x 3 with the middle column blocked except its top cell.
    Grid grid(5, 3, {2, 7});
    SearchQuery* q = grid.Query(0, 0, 4, 0);
    AIManager_SubmitQuery(grid.Manager(), q, 0);
    EXPECT_EQ(q->state, kQuerySearching);
    int calls = 0;
    RunToEnd(q, 1000.0f, &calls);
    ASSERT_EQ(q->state, kQueryFinished);
    ASSERT_NE(q->result, nullptr);
    // A result found by searching has status 2 and a real cost. The one served from the cache
    // further down has 0 for both, so a cached result does not tell what the route costs.
    EXPECT_EQ(q->result->status, 2);
    EXPECT_GT(q->result->cost, 0.0f);
    ASSERT_NE(q->result->route, nullptr);
    const std::vector<int> path = Grid::Path(q->result->route);
    ASSERT_FALSE(path.empty());
    // The last point leads into the goal cell (4, 0), index 0 * 5 + 4 = 4.
    EXPECT_EQ(path.back(), 4);
    // Through the one open cell of the wall (index 12 = (2, 2)).
    EXPECT_NE(std::find(path.begin(), path.end(), 12), path.end());
    EXPECT_EQ(grid.Area()->search.inProgress, 0);
    EXPECT_EQ(grid.Manager()->routes.count, 1u);

    // Same key from another requester: served from the cache at submission.
    SearchQuery* again = grid.Query(0, 0, 4, 0, 0.1f, 9);
    AIManager_SubmitQuery(grid.Manager(), again, 1);
    EXPECT_EQ(again->state, kQueryFinished);
    ASSERT_NE(again->result, nullptr);
    // The route itself is shared, not copied, and its users list counts the results that refer to
    // it.
    EXPECT_EQ(again->result->route, q->result->route);
    EXPECT_EQ(again->result->status, 0);
    EXPECT_EQ(again->result->cost, 0.0f);
    EXPECT_EQ(q->result->route->users.count, 2u);

    // A radius 1e-6 away is another key.
    SearchQuery* wider = grid.Query(0, 0, 4, 0, 0.1f + 1e-6f, 9);
    AIManager_SubmitQuery(grid.Manager(), wider, 1);
    EXPECT_EQ(wider->state, kQuerySearching);
    EXPECT_EQ(wider->result, nullptr);

    // Deleting a query releases its result from the route's users.
    delete again;
    EXPECT_EQ(q->result->route->users.count, 1u);
    // List 1 took both later queries. Deleting one also unlinked it, which leaves the one with the
    // other radius.
    EXPECT_EQ(grid.Manager()->queries[1].count, 1u);
}

TEST_F(PathSearch, SlicedSearchContinuesAndMatchesUnslicedPath)
{
    // The walls are column 1 from row 1 to row 8 (13 to 97 in steps of 12) and row 4 from column 2
    // to column 5 (50 to 53).
    Grid whole(12, 12, {13, 25, 37, 49, 61, 73, 85, 97, 50, 51, 52, 53});
    SearchQuery* a = whole.Query(0, 0, 11, 11);
    AIManager_SubmitQuery(whole.Manager(), a, 0);
    int callsA = 0;
    RunToEnd(a, 1000.0f, &callsA);
    EXPECT_EQ(callsA, 1);

    // A second grid with the same walls, so that neither the cached route nor the context of the
    // first can help this query.
    Grid sliced(12, 12, {13, 25, 37, 49, 61, 73, 85, 97, 50, 51, 52, 53});
    SearchQuery* b = sliced.Query(0, 0, 11, 11);
    AIManager_SubmitQuery(sliced.Manager(), b, 0);
    // A budget already spent: the step returns after every 20 expansions.
    SearchQuery_Process(b, -1.0f);
    // The goal is 11 + 11 = 22 edges away at the least, so 20 expansions cannot reach it. The
    // query stays open and the context keeps its progress for the next call.
    EXPECT_EQ(b->state, kQuerySearching);
    EXPECT_EQ(sliced.Area()->search.inProgress, 1);
    int callsB = 0;
    RunToEnd(b, -1.0f, &callsB);
    EXPECT_GT(callsB, 1);
    ASSERT_EQ(a->state, kQueryFinished);
    ASSERT_EQ(b->state, kQueryFinished);
    ASSERT_TRUE(a->result && b->result);
    // How the work is sliced must not change the outcome: both the cells and the cost have to
    // agree.
    EXPECT_EQ(Grid::Path(a->result->route), Grid::Path(b->result->route));
    EXPECT_FLOAT_EQ(a->result->cost, b->result->cost);
}

TEST_F(PathSearch, FailuresAndUnreachableGoals)
{
    Grid grid(3, 3, {1, 4, 7}); // the middle column walls the right side off
    AIConvexArea other;
    ConvexNode loose;    // no area
    ConvexNode elsewhere; // another area
    other.AddNode(&elsewhere);

    // A query that cannot be searched at all ends as failed, while a search that runs out of cells
    // ends as finished with a null result. Callers therefore have to look at the result as well as
    // the state.
    struct Case {
        const char* what;
        ConvexNode* start;
        ConvexNode* goal;
        int32_t state;
    } cases[] = {
        {"no start", nullptr, grid.Node(2, 0), kQueryFailed},
        {"no goal", grid.Node(0, 0), nullptr, kQueryFailed},
        {"goal is start", grid.Node(0, 0), grid.Node(0, 0), kQueryFailed},
        {"start without area", &loose, grid.Node(2, 0), kQueryFailed},
        {"different areas", grid.Node(0, 0), &elsewhere, kQueryFailed},
        {"no route", grid.Node(0, 0), grid.Node(2, 2), kQueryFinished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchQuery* q = grid.Query(0, 0, 2, 2);
        // Only the nodes are replaced. The positions stay those of cells (0, 0) and (2, 2) in
        // every case.
        q->startNode = c.start;
        q->goalNode = c.goal;
        AIManager_SubmitQuery(grid.Manager(), q, 0);
        int calls = 0;
        RunToEnd(q, 1000.0f, &calls);
        EXPECT_EQ(q->state, c.state);
        EXPECT_EQ(q->result, nullptr);
        EXPECT_EQ(grid.Area()->search.inProgress, 0);
        // A failed query is left alone by later calls.
        SearchQuery_Process(q, 1000.0f);
        EXPECT_EQ(q->state, c.state);
        delete q;
    }
    // None of the cases leaves a route behind, and deleting the queries has emptied list 0 again.
    EXPECT_EQ(grid.Manager()->routes.count, 0u);
    EXPECT_EQ(grid.Manager()->queries[0].count, 0u);
}

TEST_F(PathSearch, QueryWithAnotherGoalEndsTheSearchInProgress)
{
    Grid grid(12, 12);
    SearchQuery* first = grid.Query(0, 0, 11, 11);
    AIManager_SubmitQuery(grid.Manager(), first, 0);
    SearchQuery_Process(first, -1.0f);
    ASSERT_EQ(first->state, kQuerySearching);
    ASSERT_EQ(grid.Area()->search.inProgress, 1);

    // The same owner asking for another goal: finished without a result and
    // the context given up, so it must be asked again.
    SearchQuery* second = grid.Query(0, 0, 5, 11);
    AIManager_SubmitQuery(grid.Manager(), second, 0);
    SearchQuery_Process(second, 1000.0f);
    // Finished with a null result does not mean here that there is no route, since this grid is
    // open. It means the query found the context busy with another goal.
    EXPECT_EQ(second->state, kQueryFinished);
    EXPECT_EQ(second->result, nullptr);
    EXPECT_EQ(grid.Area()->search.inProgress, 0);

    // Another owner while a search is held: finished at once, context kept.
    SearchQuery_Process(first, -1.0f);
    ASSERT_EQ(grid.Area()->search.inProgress, 1);
    SearchQuery* stranger = grid.Query(0, 0, 11, 11, 0.1f, 99);
    // Start and goal equal those of the search being held, so the owner id, 99 against 7, is what
    // turns this query away.
    SearchQuery_Process(stranger, 1000.0f);
    EXPECT_EQ(stranger->state, kQueryFinished);
    EXPECT_EQ(grid.Area()->search.inProgress, 1);
    delete stranger;

    // The current query going away releases the context it holds.
    grid.Manager()->current = first;
    delete first;
    // Deleting the query also clears the manager's pointer to it, so nothing goes on working with
    // a deleted query.
    EXPECT_EQ(grid.Manager()->current, nullptr);
    EXPECT_EQ(grid.Area()->search.inProgress, 0);
}

TEST_F(PathSearch, CapabilityAndWidthLimitTheItemsAdmitted)
{
    Grid grid(3, 1);
    // The edge from cell 1 into cell 2 needs a capability bit.
    for (ConvexEdge* e = grid.Node(1, 0)->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        if (e->destination == grid.Node(2, 0))
            e->required = 4;
    SearchQuery* q = grid.Query(0, 0, 2, 0);
    AIManager_SubmitQuery(grid.Manager(), q, 0);
    int calls = 0;
    RunToEnd(q, 1000.0f, &calls);
    EXPECT_EQ(q->result, nullptr);

    SearchQuery* able = grid.Query(0, 0, 2, 0);
    // Set before submission, because the cache is looked up there and the capabilities are part of
    // the key.
    able->capabilities = 4;
    AIManager_SubmitQuery(grid.Manager(), able, 0);
    RunToEnd(able, 1000.0f, &calls);
    ASSERT_NE(able->result, nullptr);
    EXPECT_EQ(Grid::Path(able->result->route), (std::vector<int>{1, 2}));

    // Walled sides one unit long do not let a walker two units wide through.
    for (ConvexEdge* e = grid.Node(0, 0)->edges.First(); e; e = CSListHeader<ConvexEdge>::Next(e))
        e->flags |= kEdgeMinWall | kEdgeMaxWall;
    // The goal is the next cell and cell 0 has a single edge, so the walled side alone decides.
    SearchQuery* wide = grid.Query(0, 0, 1, 0, 1.0f);
    AIManager_SubmitQuery(grid.Manager(), wide, 0);
    RunToEnd(wide, 1000.0f, &calls);
    EXPECT_EQ(wide->result, nullptr);
}

TEST_F(PathSearch, AKnownFailedKeyFinishesTheQueryWithoutResult)
{
    Grid grid(3, 1);
    // Used only to build the key and never submitted. Its nodes, radius and capabilities have to
    // equal those of the query below. Its positions are left as constructed, and the keys match
    // all the same.
    SearchQuery probe;
    probe.startNode = grid.Node(0, 0);
    probe.goalNode = grid.Node(2, 0);
    probe.radius = 0.25f;
    RouteCacheEntry* failed = new RouteCacheEntry;
    failed->key = probe.Key();
    failed->remainingTime = 0.5f;
    grid.Manager()->failedKeys.Append(failed);
    SearchQuery* q = grid.Query(0, 0, 2, 0, 0.25f);
    AIManager_SubmitQuery(grid.Manager(), q, 0);
    EXPECT_EQ(q->state, kQueryFinished);
    EXPECT_EQ(q->result, nullptr);
    // A hit raises the entry's remaining time from 0.5 to 10, so a failed key that is still being
    // asked for is kept longer.
    EXPECT_FLOAT_EQ(failed->remainingTime, 10.0f);
    // Another capability set is another key.
    SearchQuery* other = grid.Query(0, 0, 2, 0, 0.25f);
    other->capabilities = 1;
    AIManager_SubmitQuery(grid.Manager(), other, 0);
    EXPECT_EQ(other->state, kQuerySearching);
}

TEST(PathSearchRecords, RouteGoingAwayLeavesItsResultsWithoutRoute)
{
    RouteCacheEntry* route = new RouteCacheEntry;
    SearchQuery q;
    q.result = new SearchResult;
    q.result->query = &q;
    // The link is made by hand in both directions: the result points to the route, and the route
    // lists the result among its users. Deleting the route has to clear the pointer but leave the
    // result with its query.
    q.result->route = route;
    route->users.Append(q.result);
    delete route;
    ASSERT_NE(q.result, nullptr);
    EXPECT_EQ(q.result->route, nullptr);
}

TEST(PathSearchRecords, AreaLookupFromEitherEnd)
{
    AIManager data;
    AIConvexArea* areas[5];
    for (auto& a : areas) {
        a = new AIConvexArea;
        data.areas.Append(a);
    }
    // Every index is asked for, so both halves of the list are covered. The first index outside
    // each end, -1 and 5, and null data give null.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(AILevelData_GetArea(&data, i), areas[i]) << i;
    EXPECT_EQ(AILevelData_GetArea(&data, -1), nullptr);
    EXPECT_EQ(AILevelData_GetArea(&data, 5), nullptr);
    EXPECT_EQ(AILevelData_GetArea(nullptr, 0), nullptr);
}

} // namespace
