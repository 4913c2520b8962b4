// Path queries over a 5,000-cell convex grid: the time-sliced A* search
// (expansions per millisecond), queries served from the route cache, and
// Boost Graph's astar_search over the same cells and crossings.
#include "gameapi/ai/AIPathSearch.h"

#include "ry2api/rycore/rytimer.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "gameapi_ai_astar_goal.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The grid has 100 * 50 = 5000 cells, numbered y * kWidth + x. The highest number, 4999, fits the
// int16_t node index.
constexpr int kWidth = 100;
constexpr int kHeight = 50;

// Every ninth column is a wall with one gap, alternating top and bottom, so
// the path winds through the grid.
bool Blocked(int x, int y)
{
    // Walls stand at x = 4, 13, 22 and so on up to 94. For x = 4, x / 9 is 0, which is even, so
    // only y = 0 is open. For x = 13 it is 1, so only y = 49 is open.
    if (x % 9 != 4)
        return false;
    const bool gapAtTop = (x / 9) % 2 == 0;
    return gapAtTop ? y != 0 : y != kHeight - 1;
}

// Owns the manager with one area and one graph, and keeps the nodes in cell order so that a cell
// number indexes them directly. Query then makes searches between the two opposite corners.
struct GridGraph {
    GridGraph()
    {
        area = new AIConvexArea;
        manager.areas.Append(area);
        ConvexGraph* graph = new ConvexGraph;
        manager.graphs.Append(graph);
        // Blocked cells get a node too, which keeps index and cell number equal. They are closed
        // off only by having no edges in or out.
        for (int i = 0; i < kWidth * kHeight; ++i) {
            ConvexNode* n = new ConvexNode;
            n->index = int16_t(i);
            graph->AddNode(n);
            area->AddNode(n);
            nodes.push_back(n);
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (Blocked(x, y))
                    continue;
                const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    const int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || Blocked(nx, ny))
                        continue;
                    // An edge is the side shared by two cells, stored as a segment one unit long.
                    // From cell (2, 3) towards +x, cx is 3.0 and cz is 3.5, so x is fixed at 3.0
                    // and z runs from 3.0 to 4.0. Edges are one-way; the neighbour's own turn adds
                    // the opposite one.
                    ConvexEdge* e = new ConvexEdge;
                    const float cx = float(x) + 0.5f + 0.5f * float(dx[k]);
                    const float cz = float(y) + 0.5f + 0.5f * float(dy[k]);
                    e->min[0] = cx - 0.5f * float(dy[k] != 0);
                    e->max[0] = cx + 0.5f * float(dy[k] != 0);
                    e->min[2] = cz - 0.5f * float(dx[k] != 0);
                    e->max[2] = cz + 0.5f * float(dx[k] != 0);
                    e->destination = nodes[size_t(ny * kWidth + nx)];
                    nodes[size_t(y * kWidth + x)]->AddEdge(e);
                }
            }
        // Numbering waits until every node and edge is in place.
        area->NumberItems();
    }

    // Returns a new query that the caller must delete. The positions are the centres of the first
    // and last cells, (0.5, 0.5) and (99.5, 49.5), and must agree with the start and goal nodes.
    // Neither cell lies in a wall column.
    SearchQuery* Query(uint32_t owner) const
    {
        SearchQuery* q = new SearchQuery;
        q->startNode = nodes.front();
        q->goalNode = nodes.back();
        q->startPosition[0] = 0.5f;
        q->startPosition[2] = 0.5f;
        q->goalPosition[0] = float(kWidth) - 0.5f;
        q->goalPosition[2] = float(kHeight) - 0.5f;
        q->radius = 0.1f;
        q->ownerId = owner;
        return q;
    }

    AIManager manager;
    AIConvexArea* area = nullptr;
    std::vector<ConvexNode*> nodes;
};

void BM_AStarTimeSliced(benchmark::State& state)
{
    RyTimerInit();
    GridGraph grid;
    const float budget = float(state.range(0)) / 1000.0f; // microseconds to milliseconds
    // The area's expansion count runs on across searches, so the figure reported is the difference
    // from this snapshot.
    const uint64_t before = grid.area->search.expanded;
    int64_t slices = 0;
    for (auto _ : state) {
        std::unique_ptr<SearchQuery> q(grid.Query(1));
        // The query is worked on directly, without being submitted to the manager. Each call gets
        // one budget, and the loop ends when the state is no longer searching, whether or not a
        // path was found.
        while (q->state == kQuerySearching) {
            SearchQuery_Process(q.get(), budget);
            ++slices;
        }
        if (!q->result)
            state.SkipWithError("no path");
        benchmark::DoNotOptimize(q->result);
    }
    const double expanded = double(grid.area->search.expanded - before);
    // Dividing by 1000 before the per-second rate is taken gives expansions per millisecond.
    state.counters["expansions_per_ms"] = benchmark::Counter(expanded / 1000.0, benchmark::Counter::kIsRate);
    state.counters["slices_per_search"] =
        benchmark::Counter(double(slices) / double(std::max<int64_t>(1, state.iterations())));
}
BENCHMARK(BM_AStarTimeSliced)->Arg(100)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RouteCacheHits(benchmark::State& state)
{
    RyTimerInit();
    GridGraph grid;
    // This query is run to its end before timing starts, so that its route can answer the later
    // queries, which have the same ends and radius.
    SearchQuery* first = grid.Query(1);
    AIManager_SubmitQuery(&grid.manager, first, 0);
    while (first->state == kQuerySearching)
        SearchQuery_Process(first, 1000.0f);
    int64_t hits = 0;
    for (auto _ : state) {
        SearchQuery* again = grid.Query(2);
        AIManager_SubmitQuery(&grid.manager, again, 1);
        // A hit is a query already finished, with a result, when the submit call returns. No
        // processing follows, so a query that would need a search is not counted.
        hits += again->state == kQueryFinished && again->result ? 1 : 0;
        delete again;
    }
    state.counters["hits_per_s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteCacheHits);

// The same cells as a Boost graph: one vertex per cell, one weighted edge per
// crossing, with the straight-line heuristic.
using ai::bench::FoundGoal;
using ai::bench::GoalVisitor;

void BM_BoostAStar(benchmark::State& state)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
    Graph g(size_t(kWidth * kHeight));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Blocked(x, y))
                continue;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || Blocked(nx, ny))
                    continue;
                boost::add_edge(size_t(y * kWidth + x), size_t(ny * kWidth + nx), 1.0f, g);
            }
        }
    const size_t start = 0, goal = size_t(kWidth * kHeight - 1);
    // The coordinates are recovered from the vertex number and subtracted as int, because a size_t
    // difference would wrap below zero. From vertex 0 to goal 4999, dx is -99 and dy is -49. Each
    // crossing costs 1 and moves one cell, so the straight line never overestimates the cost.
    auto heuristic = [&](size_t v) {
        const float dx = float(int(v) % kWidth - int(goal) % kWidth);
        const float dy = float(int(v) / kWidth - int(goal) / kWidth);
        return std::sqrt(dx * dx + dy * dy);
    };
    struct Heuristic : boost::astar_heuristic<Graph, float> {
        explicit Heuristic(decltype(heuristic) h) : h_(h) {}
        float operator()(size_t v) const { return h_(v); }
        decltype(heuristic) h_;
    };
    // Both arrays are allocated once, outside the timed loop, and every search writes its results
    // over the last.
    std::vector<size_t> predecessor(boost::num_vertices(g));
    std::vector<float> distance(boost::num_vertices(g));
    for (auto _ : state) {
        // Reaching the goal is reported by an exception, so the empty handler is the normal way
        // out. The goal's distance is already set when it is taken from the queue.
        try {
            boost::astar_search(g, start, Heuristic(heuristic),
                                boost::predecessor_map(predecessor.data())
                                    .distance_map(distance.data())
                                    .visitor(GoalVisitor(goal)));
        } catch (const FoundGoal&) {
        }
        benchmark::DoNotOptimize(distance[goal]);
    }
}
BENCHMARK(BM_BoostAStar)->Unit(benchmark::kMillisecond);

} // namespace
