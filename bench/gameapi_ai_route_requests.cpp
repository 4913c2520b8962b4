// Route requests end to end on a 100 x 100 grid of square cells with seeded
// random blocked cells (a request polled through the manager's query lists
// until its points are set), beside Boost Graph's astar_search over the same
// cells; and node lookups through the graph's 25 x 25 lookup grid beside a
// scan of every node.
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIWorld.h"

#include "ry2api/rycore/rytimer.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "gameapi_ai_astar_goal.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <array>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 100;

struct RouteGrid {
    RouteGrid()
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        blocked.resize(kSide * kSide);
        for (int i = 0; i < kSide * kSide; ++i)
            blocked[size_t(i)] = i != 0 && unit(random) < 0.2f;
        graph = new ConvexGraph;
        manager.graphs.Append(graph);
        nodes.assign(size_t(kSide * kSide), nullptr);
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                if (blocked[size_t(z * kSide + x)])
                    continue;
                const float v[16] = {float(x), 0, float(z), 1, float(x), 0, float(z + 1), 1,
                                     float(x + 1), 0, float(z + 1), 1, float(x + 1), 0, float(z), 1};
                ConvexNode* n = new ConvexNode;
                n->SetVertices(v, 4);
                graph->AddNode(n);
                nodes[size_t(z * kSide + x)] = n;
            }
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                for (int k = 0; k < 4; ++k) {
                    const int dx = k == 0 ? 1 : k == 1 ? -1 : 0, dz = k == 2 ? 1 : k == 3 ? -1 : 0;
                    ConvexNode* from = At(x, z);
                    ConvexNode* to = At(x + dx, z + dz);
                    if (!from || !to)
                        continue;
                    ConvexEdge* e = new ConvexEdge;
                    if (dx) {
                        e->min[0] = e->max[0] = float(std::max(x, x + dx));
                        e->min[2] = float(z);
                        e->max[2] = float(z + 1);
                    } else {
                        e->min[2] = e->max[2] = float(std::max(z, z + dz));
                        e->min[0] = float(x);
                        e->max[0] = float(x + 1);
                    }
                    e->destination = to;
                    from->AddEdge(e);
                }
        AIWorld_SetUpGraph(&manager);
        // Request pairs within the part reachable from the first cell.
        std::vector<int> reachable, stack{0};
        std::vector<char> seen(size_t(kSide * kSide), 0);
        seen[0] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            reachable.push_back(i);
            const int x = i % kSide, z = i / kSide;
            const int next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
            for (const auto& n : next)
                if (At(n[0], n[1]) && !seen[size_t(n[1] * kSide + n[0])]) {
                    seen[size_t(n[1] * kSide + n[0])] = 1;
                    stack.push_back(n[1] * kSide + n[0]);
                }
        }
        std::uniform_int_distribution<size_t> pick(0, reachable.size() - 1);
        for (int i = 0; i < 256; ++i)
            pairs.push_back({reachable[pick(random)], reachable[pick(random)]});
        std::uniform_real_distribution<float> anywhere(0.0f, float(kSide));
        for (int i = 0; i < 1024; ++i)
            points.push_back({anywhere(random), 0.0f, anywhere(random)});
    }
    ConvexNode* At(int x, int z) const
    {
        return x < 0 || z < 0 || x >= kSide || z >= kSide ? nullptr : nodes[size_t(z * kSide + x)];
    }
    static void Centre(int cell, float* out)
    {
        out[0] = float(cell % kSide) + 0.5f;
        out[1] = 0.0f;
        out[2] = float(cell / kSide) + 0.5f;
    }

    AIManager manager;
    ConvexGraph* graph = nullptr;
    std::vector<char> blocked;
    std::vector<ConvexNode*> nodes;
    std::vector<std::pair<int, int>> pairs;
    std::vector<std::array<float, 3>> points;
};

RouteGrid& Grid()
{
    static RouteGrid grid;
    return grid;
}

void BM_RouteRequest(benchmark::State& state)
{
    RyTimerInit();
    RouteGrid& grid = Grid();
    AIRoute route;
    route.manager = &grid.manager;
    const uint32_t mask = kZoneBase;
    size_t next = 0;
    int64_t routes = 0;
    for (auto _ : state) {
        const auto& pair = grid.pairs[next++ % grid.pairs.size()];
        float start[3], goal[3];
        RouteGrid::Centre(pair.first, start);
        RouteGrid::Centre(pair.second, goal);
        // A route with points answers 1 at once: start each request empty.
        route.ClearPoints();
        route.forceSearch = 1; // a search every time, never the cache
        int32_t code = route.RequestPath(nullptr, start, goal, 0.1f, 0, nullptr, nullptr, &mask);
        while (code == kRouteQueued || code == kRouteSearching) {
            grid.manager.RunQueries(1e9f);
            code = route.RequestPath(nullptr, start, goal, 0.1f, 0, nullptr, nullptr, &mask);
        }
        routes += code == kRouteReady && route.head ? 1 : 0;
        benchmark::DoNotOptimize(route.head);
        while (RouteCacheEntry* r = grid.manager.routes.First())
            RouteCacheEntry_Release(&grid.manager.routes, r);
    }
    state.counters["routes_per_s"] = benchmark::Counter(double(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteRequest)->Unit(benchmark::kMicrosecond);

using ai::bench::FoundGoal;
using ai::bench::GoalVisitor;

void BM_BoostRoute(benchmark::State& state)
{
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
    RouteGrid& grid = Grid();
    Graph g(size_t(kSide * kSide));
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            if (!grid.At(x, z))
                continue;
            const int next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
            for (const auto& n : next)
                if (grid.At(n[0], n[1]))
                    boost::add_edge(size_t(z * kSide + x), size_t(n[1] * kSide + n[0]), 1.0f, g);
        }
    struct Heuristic : boost::astar_heuristic<Graph, float> {
        explicit Heuristic(size_t goal) : goal_(goal) {}
        float operator()(size_t v) const
        {
            const float dx = float(int(v) % kSide - int(goal_) % kSide);
            const float dz = float(int(v) / kSide - int(goal_) / kSide);
            return std::sqrt(dx * dx + dz * dz);
        }
        size_t goal_;
    };
    std::vector<size_t> predecessor(boost::num_vertices(g));
    std::vector<float> distance(boost::num_vertices(g));
    size_t next = 0;
    int64_t routes = 0;
    for (auto _ : state) {
        const auto& pair = grid.pairs[next++ % grid.pairs.size()];
        const size_t goal = size_t(pair.second);
        try {
            boost::astar_search(g, size_t(pair.first), Heuristic(goal),
                                boost::predecessor_map(predecessor.data())
                                    .distance_map(distance.data())
                                    .visitor(GoalVisitor(goal)));
        } catch (const FoundGoal&) {
        }
        ++routes;
        benchmark::DoNotOptimize(distance[goal]);
    }
    state.counters["routes_per_s"] = benchmark::Counter(double(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoostRoute)->Unit(benchmark::kMicrosecond);

// Arg 1: through the lookup grid; 0: every node walked.
void BM_FindNodeAt(benchmark::State& state)
{
    RouteGrid& grid = Grid();
    grid.graph->lookupMode = int32_t(state.range(0));
    const float ray[3] = {0.0f, -1.1f, 0.0f};
    size_t next = 0;
    for (auto _ : state) {
        auto p = grid.points[next++ % grid.points.size()];
        p[1] = 0.1f;
        benchmark::DoNotOptimize(ConvexGraph_FindNodeAt(&grid.manager, p.data(), ray, -1, 1));
    }
    grid.graph->lookupMode = 1;
    state.counters["lookups_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindNodeAt)->Arg(1)->Arg(0);

void BM_FindNearestNode(benchmark::State& state)
{
    RouteGrid& grid = Grid();
    const uint32_t mask = kZoneBase;
    size_t next = 0;
    for (auto _ : state) {
        const auto& p = grid.points[next++ % grid.points.size()];
        benchmark::DoNotOptimize(ConvexGraph_FindNearestNode(&grid.manager, p.data(), &mask, nullptr, nullptr));
    }
    state.counters["lookups_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindNearestNode);

// The nearest usable node by a scan of every node's polygon.
void BM_NearestNodeLinearScan(benchmark::State& state)
{
    RouteGrid& grid = Grid();
    const uint32_t mask = kZoneBase;
    size_t next = 0;
    for (auto _ : state) {
        const auto& p = grid.points[next++ % grid.points.size()];
        ConvexNode* best = nullptr;
        float bestDistance = FLT_MAX;
        for (ConvexNode* n = grid.graph->nodes.First(); n; n = CSListHeader<ConvexNode>::Next(n)) {
            if (!ConvexNode_IsUsable(n, mask))
                continue;
            const float d = ConvexNode_DistanceSquared(n, p.data(), nullptr);
            if (d < bestDistance) {
                bestDistance = d;
                best = n;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.counters["lookups_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NearestNodeLinearScan);

} // namespace
