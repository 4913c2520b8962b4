// Route requests end to end on a 100 x 100 grid of square cells with seeded
// random blocked cells (a request polled through the manager's query lists
// until its points are set), beside Boost Graph's astar_search over the same
// cells; node lookups through the graph's 25 x 25 lookup grid beside a
// scan of every node; 200 brains' requests served under the frame budget;
// and 200 brains walking the grid among crates, with and without obstacle
// steering.
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/ObjectSteering.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

#include "ry2api/rycore/rytimer.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "gameapi_ai_astar_goal.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <memory>
#include <array>
#include <random>
#include <vector>

namespace {

// Cells are numbered z * kSide + x throughout, from 0 to 9999.
constexpr int kSide = 100;

// The test world shared by the benchmarks below: a graph with one square node per open cell, plus
// prepared request pairs and lookup points. The constructor works in a fixed order, because edges
// need every node, set-up needs the edges, and the pairs need the flood fill.
struct RouteGrid {
    RouteGrid()
    {
        // The fixed seed repeats the same draws on every run. One generator serves the blocked
        // cells, then the pairs, then the points, so an extra draw early on changes everything
        // drawn after it.
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        blocked.resize(kSide * kSide);
        // About one cell in five is blocked. Cell 0 is kept open because the flood fill below
        // starts from it.
        for (int i = 0; i < kSide * kSide; ++i)
            blocked[size_t(i)] = i != 0 && unit(random) < 0.2f;
        graph = new ConvexGraph;
        manager.graphs.Append(graph);
        nodes.assign(size_t(kSide * kSide), nullptr);
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                if (blocked[size_t(z * kSide + x)])
                    continue;
                // Four corners of four floats each: x, height 0, z and 1. Cell (2, 3) gives the
                // (x, z) corners (2, 3), (2, 4), (3, 4) and (3, 3), in that order round the
                // square.
                const float v[16] = {float(x), 0, float(z), 1, float(x), 0, float(z + 1), 1,
                                     float(x + 1), 0, float(z + 1), 1, float(x + 1), 0, float(z), 1};
                ConvexNode* n = new ConvexNode;
                n->SetVertices(v, 4);
                graph->AddNode(n);
                // Blocked cells keep the null they were assigned, and At hands that null on, so
                // later code tests the node and not the blocked list.
                nodes[size_t(z * kSide + x)] = n;
            }
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                for (int k = 0; k < 4; ++k) {
                    // k picks +x, -x, +z and -z in turn, so exactly one of dx and dz is non-zero
                    // and the test on dx below is enough to tell the two kinds of side apart.
                    const int dx = k == 0 ? 1 : k == 1 ? -1 : 0, dz = k == 2 ? 1 : k == 3 ? -1 : 0;
                    ConvexNode* from = At(x, z);
                    ConvexNode* to = At(x + dx, z + dz);
                    if (!from || !to)
                        continue;
                    ConvexEdge* e = new ConvexEdge;
                    if (dx) {
                        // The shared side lies at the larger of the two cell numbers. Going from x
                        // = 2 to 3 gives 3, and going back from 3 to 2 also gives 3, so both
                        // one-way edges describe the same segment.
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
        // Set-up comes after the last node and edge, and before anything searches or looks up in
        // the graph.
        AIWorld_SetUpGraph(&manager);
        // Request pairs within the part reachable from the first cell.
        std::vector<int> reachable, stack{0};
        // A cell is marked when it is pushed, not when it is popped, so it enters the stack and
        // the reachable list once even if several neighbours lead to it.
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
        // Edges run both ways between open neighbours, so any two reachable cells are connected
        // and each pair has a route. The two draws are independent, so a pair may start and end in
        // the same cell.
        std::uniform_int_distribution<size_t> pick(0, reachable.size() - 1);
        for (int i = 0; i < 256; ++i)
            pairs.push_back({reachable[pick(random)], reachable[pick(random)]});
        // These points cover the whole square, so some of them fall in blocked cells, where there
        // is no node.
        std::uniform_real_distribution<float> anywhere(0.0f, float(kSide));
        for (int i = 0; i < 1024; ++i)
            points.push_back({anywhere(random), 0.0f, anywhere(random)});
    }
    // Returns null both outside the grid and for a blocked cell, so callers can probe neighbours
    // without checking bounds themselves.
    ConvexNode* At(int x, int z) const
    {
        return x < 0 || z < 0 || x >= kSide || z >= kSide ? nullptr : nodes[size_t(z * kSide + x)];
    }
    // Writes three floats, the middle of the cell at height 0. Cell 205 is x = 5, z = 2 and gives
    // (5.5, 0, 2.5).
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
    // Start and goal cell numbers, 256 pairs. The benchmarks with 200 brains use the first 200, so
    // this must not shrink below that.
    std::vector<std::pair<int, int>> pairs;
    std::vector<std::array<float, 3>> points;
};

// One grid serves every benchmark that calls this. It is built on the first call, outside the
// timed loops. Whatever a benchmark changes in it stays changed for the next one, which is why the
// lookup mode is put back and the cached routes are released.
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
        // The pairs are taken in order and start again after the last, so request 256 asks for
        // pair 0 once more.
        const auto& pair = grid.pairs[next++ % grid.pairs.size()];
        float start[3], goal[3];
        RouteGrid::Centre(pair.first, start);
        RouteGrid::Centre(pair.second, goal);
        // A route with points answers 1 at once: start each request empty.
        route.ClearPoints();
        route.forceSearch = 1; // a search every time, never the cache
        // The first call makes the request. The calls in the loop repeat it with the same
        // arguments to learn how it stands.
        int32_t code = route.RequestPath(nullptr, start, goal, 0.1f, 0, nullptr, nullptr, &mask);
        while (code == kRouteQueued || code == kRouteSearching) {
            // The huge budget keeps time slicing out of this measurement; the served-under-budget
            // case has its own benchmark below.
            QueryList_Run(&grid.manager, 1e9f);
            code = route.RequestPath(nullptr, start, goal, 0.1f, 0, nullptr, nullptr, &mask);
        }
        routes += code == kRouteReady && route.head ? 1 : 0;
        benchmark::DoNotOptimize(route.head);
        // Drops the routes this request left behind, so they do not pile up over the iterations.
        // The loop ends only because a release takes the entry off the front of the list. It runs
        // inside the timed part.
        while (RouteCacheEntry* r = grid.manager.routes.First())
            RouteCacheEntry_Release(&grid.manager.routes, r);
    }
    state.counters["routes_per_s"] = benchmark::Counter(double(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RouteRequest)->Unit(benchmark::kMicrosecond);

using ai::bench::FoundGoal;
using ai::bench::GoalVisitor;

// Boost Graph's view of the same cells: one vertex a cell, unit edges.
struct BoostGrid {
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
    // Blocked cells are vertices without edges, so a cell number can be used directly as a vertex
    // number. An edge is added from each open cell to each open neighbour, which gives both
    // directions.
    explicit BoostGrid(const RouteGrid& grid) : g(size_t(kSide * kSide))
    {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                if (!grid.At(x, z))
                    continue;
                const int next[4][2] = {{x + 1, z}, {x - 1, z}, {x, z + 1}, {x, z - 1}};
                for (const auto& n : next)
                    if (grid.At(n[0], n[1]))
                        boost::add_edge(size_t(z * kSide + x), size_t(n[1] * kSide + n[0]), 1.0f, g);
            }
        // The result arrays are sized here once and reused, so searches do not pay for allocating
        // them.
        predecessor.resize(boost::num_vertices(g));
        distance.resize(boost::num_vertices(g));
    }
    struct Heuristic : boost::astar_heuristic<Graph, float> {
        explicit Heuristic(size_t goal) : goal_(goal) {}
        // The straight-line distance in cells. The casts to int matter, since the differences can
        // be negative and size_t would wrap.
        float operator()(size_t v) const
        {
            const float dx = float(int(v) % kSide - int(goal_) % kSide);
            const float dz = float(int(v) / kSide - int(goal_) / kSide);
            return std::sqrt(dx * dx + dz * dz);
        }
        size_t goal_;
    };
    // Returns the number of crossings on the shortest path, as each edge weighs 1. When from
    // equals to, the goal is the first vertex examined and the result is 0. The arrays belong to
    // the object, so each call overwrites the previous answer.
    float Search(int from, int to)
    {
        const size_t goal = size_t(to);
        try {
            boost::astar_search(g, size_t(from), Heuristic(goal),
                                boost::predecessor_map(predecessor.data())
                                    .distance_map(distance.data())
                                    .visitor(GoalVisitor(goal)));
        } catch (const FoundGoal&) {
        }
        return distance[goal];
    }
    Graph g;
    std::vector<size_t> predecessor;
    std::vector<float> distance;
};

void BM_BoostRoute(benchmark::State& state)
{
    RouteGrid& grid = Grid();
    // Building the Boost graph is left out of the timing. The pairs are then used in the same
    // order as in BM_RouteRequest.
    BoostGrid boostGrid(grid);
    size_t next = 0;
    int64_t routes = 0;
    for (auto _ : state) {
        const auto& pair = grid.pairs[next++ % grid.pairs.size()];
        benchmark::DoNotOptimize(boostGrid.Search(pair.first, pair.second));
        ++routes;
    }
    state.counters["routes_per_s"] = benchmark::Counter(double(routes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BoostRoute)->Unit(benchmark::kMicrosecond);

// Arg 1: through the lookup grid; 0: every node walked.
void BM_FindNodeAt(benchmark::State& state)
{
    RouteGrid& grid = Grid();
    // The mode is set on the shared graph, so it is put back to 1 after the loop; otherwise the
    // run with 0 would leave later benchmarks without the lookup grid.
    grid.graph->lookupMode = int32_t(state.range(0));
    const float ray[3] = {0.0f, -1.1f, 0.0f};
    size_t next = 0;
    for (auto _ : state) {
        // A copy, because the height is changed. The ray points straight down and the nodes lie at
        // height 0, so the point is lifted to 0.1 to start above them.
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
    // The same zone mask and the same points as the linear scan below, so the two lookup rates can
    // be compared.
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
        // Squared distances are enough for finding the smallest. The strict comparison keeps the
        // first node on a tie, and best stays null if no node is usable under the mask.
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

// 200 brains ask for their routes in one frame; the manager serves them
// under its per-frame budget. Reported: frames until every route is ready.
void BM_RouteRequestsOf200Brains(benchmark::State& state)
{
    RyTimerInit();
    RouteGrid& grid = Grid();
    constexpr int kBrains = 200;
    // The routes live across iterations and are emptied again in frame 0 of each.
    std::vector<AIRoute> routes(kBrains);
    for (AIRoute& r : routes)
        r.manager = &grid.manager;
    const uint32_t mask = kZoneBase;
    double frames = 0.0;
    for (auto _ : state) {
        int frame = 0;
        // Every code starts as queued, so that the test below lets all the brains ask in frame 0.
        std::vector<int32_t> codes(kBrains, kRouteQueued);
        // The count includes the pass that finds nothing pending. If the last routes turn out
        // ready in the third pass, frame ends at 3 although the query lists were run only twice.
        for (bool pending = true; pending; ++frame) {
            pending = false;
            for (int i = 0; i < kBrains; ++i) {
                // A request that is no longer queued or searching is not asked again. That holds
                // for failures too, so one failed route cannot keep the loop going.
                if (codes[size_t(i)] != kRouteQueued && codes[size_t(i)] != kRouteSearching)
                    continue;
                float start[3], goal[3];
                RouteGrid::Centre(grid.pairs[size_t(i)].first, start);
                RouteGrid::Centre(grid.pairs[size_t(i)].second, goal);
                // Clearing and forcing belong to the start of a request. Later frames only poll,
                // and must leave the request as it is.
                if (frame == 0) {
                    routes[size_t(i)].ClearPoints();
                    routes[size_t(i)].forceSearch = 1;
                }
                codes[size_t(i)] = routes[size_t(i)].RequestPath(nullptr, start, goal, 0.1f, 0, nullptr, nullptr, &mask);
                pending |= codes[size_t(i)] == kRouteQueued || codes[size_t(i)] == kRouteSearching;
            }
            if (pending)
                QueryList_Run(&grid.manager, grid.manager.searchBudget);
        }
        frames += frame;
        while (RouteCacheEntry* r = grid.manager.routes.First())
            RouteCacheEntry_Release(&grid.manager.routes, r);
    }
    state.counters["frames"] = frames / double(state.iterations());
    // Deletes any query a route still holds and clears the pointer before the routes themselves
    // are destroyed. Where nothing is pending, the delete of null does nothing.
    for (AIRoute& r : routes) {
        delete r.pending;
        r.pending = nullptr;
    }
}
BENCHMARK(BM_RouteRequestsOf200Brains)->Unit(benchmark::kMillisecond);

// Boost Graph's A* answering the same 200 pairs.
void BM_Boost200Pairs(benchmark::State& state)
{
    // One iteration is 200 complete searches, one after another and with no budget, over the same
    // first 200 pairs.
    RouteGrid& grid = Grid();
    BoostGrid boostGrid(grid);
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            benchmark::DoNotOptimize(boostGrid.Search(grid.pairs[size_t(i)].first, grid.pairs[size_t(i)].second));
}
BENCHMARK(BM_Boost200Pairs)->Unit(benchmark::kMillisecond);

// The hook that supplies the physics scene is a plain function that receives only the manager, so
// the benchmark's local scene reaches it through this global. It is null outside BM_BrainsWalking.
KineScene* gBenchScene = nullptr;
KineScene* BenchScene(AIManager*)
{
    return gBenchScene;
}

// 200 brains following routes over the grid among 50 crates, one frame per
// iteration (manager step, the per-character update, a simple walk to the
// move point). Arg 1: obstacle steering on; 0: off.
void BM_BrainsWalking(benchmark::State& state)
{
    RyTimerInit();
    RouteGrid& grid = Grid();
    constexpr int kBrains = 200;
    KineScene scene(1024);
    gBenchScene = &scene;
    gAIPhysicsSceneOf = BenchScene;
    std::vector<RigidBody*> crates;
    std::mt19937 random(99);
    std::uniform_int_distribution<size_t> pick(0, grid.pairs.size() - 1);
    for (int i = 0; i < 50; ++i) {
        // Crates stand on goal cells of the prepared pairs, which are open and reachable, so they
        // are in places brains walk to. Two crates can land in the same cell.
        const int cell = grid.pairs[pick(random)].second;
        RigidBody* b = new RigidBody(MOTION_FIXED);
        b->SetGeom(new BoxGeom(KineVec(0.2f, 0.5f, 0.2f)));
        b->SetPosition(KineVec(float(cell % kSide) + 0.5f, 0.5f, float(cell / kSide) + 0.5f));
        scene.AddEntity(b);
        crates.push_back(b);
    }
    AISystem system{};
    system.levelData = &grid.manager;
    // These vectors get their full size now and must not grow later: each creature points into
    // ais, and each brain is created from the address of its creature.
    std::vector<AICreatureAI> ais(kBrains);
    std::vector<AICreature> creatures(kBrains);
    std::vector<std::array<float, 3>> goals(kBrains);
    const uint32_t follow = 1;
    for (int i = 0; i < kBrains; ++i) {
        AICreature& c = creatures[size_t(i)];
        c = AICreature{};
        c.ai = &ais[size_t(i)];
        c.moveRadius = 0.5f;
        RouteGrid::Centre(grid.pairs[size_t(i)].first, c.position);
        RouteGrid::Centre(grid.pairs[size_t(i)].second, goals[size_t(i)].data());
        // Each brain is created for a creature that already has its position, then registered with
        // the shared manager, and gets its mode last, once the steering flag is settled.
        Brain* b = Brain_Create(&c);
        Brain_Register(b, &grid.manager);
        b->probeRaise = 0.5f;
        if (!state.range(0))
            b->flags &= ~kBrainObstacleSteering;
        Brain_SetMode(b, &follow);
    }
    const float dt = 1.0f / 30.0f;
    for (auto _ : state) {
        ThingProcessData tick;
        tick.frameTime = dt;
        // The manager steps once per frame, before any of the brains are updated.
        grid.manager.Update(&tick, nullptr, 0);
        for (int i = 0; i < kBrains; ++i) {
            AICreature& c = creatures[size_t(i)];
            c.aiFlags |= 1;
            // The goal is copied in afresh every frame, so a swap below takes effect by itself. A
            // brain that arrives trades goals with the next one in the list, which picks up its
            // new goal later in the same frame; the last brain trades with the first, which sees
            // it in the next frame.
            std::memcpy(c.goalPoint, goals[size_t(i)].data(), sizeof c.goalPoint);
            c.targetRadius = 0.25f;
            AICharacter_Update(&system, nullptr, &c, 0, dt, 1);
            // The walk ignores height and covers at most 3 * 1/30 = 0.1 units a frame. With an
            // offset of (0.3, 0.4), l is 0.5 and the move is (0.06, 0.08). Taking the smaller of l
            // and the step stops it from overshooting, and the test on l avoids dividing by zero
            // at the move point.
            float v[3] = {c.movePoint[0] - c.position[0], 0.0f, c.movePoint[2] - c.position[2]};
            const float l = std::sqrt(v[0] * v[0] + v[2] * v[2]);
            const float step = std::min(l, 3.0f * dt);
            if (l > 0.0f)
                c.position[0] += v[0] / l * step, c.position[2] += v[2] / l * step;
            // Arrived: turn round and walk back.
            if (c.brain->speedLevel == 1 && c.brain->route && c.brain->route->count == 0)
                std::swap(goals[size_t(i)], goals[size_t((i + 1) % kBrains)]);
        }
    }
    // Rate and invert together turn the count into elapsed time per brain per frame.
    state.counters["us_per_brain"] =
        benchmark::Counter(double(state.iterations()) * kBrains, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (AICreature& c : creatures)
        delete c.brain;
    for (RigidBody* b : crates) {
        // A crate leaves the scene before it is deleted, so the scene never holds a pointer to a
        // freed body.
        scene.RemoveEntity(b);
        delete b;
    }
    // The scene is a local about to be destroyed, while the hook stays installed. From here on it
    // returns null and not a stale address.
    gBenchScene = nullptr;
    // The obstacle store outlives this function, so it is emptied before the next run brings its
    // own crates.
    ObstacleStore_Clear();
}
BENCHMARK(BM_BrainsWalking)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
