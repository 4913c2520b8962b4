// The physics core beside Bullet on the same scenes: broad-phase updates under
// small random motion, and rays against boxes. Compare each pair of results as
// a ratio (this library's time / Bullet's).

#include "physics/BroadPhase.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexAgent.h"
#include "physics/ConvexGeom.h"
#include "physics/KineBodyState.h"
#include "physics/KineEngine.h"
#include "physics/KineSolver.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/testing/ClothSheet.h"
#include "physics/testing/CubeHull.h"
#include "physics/testing/FakeGeom.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times the engine's parts separately: pair finding, island merging, ray and sphere casts, GJK and
// EPA queries, settling bodies, walking characters and cloth. Where Bullet has a counterpart, both
// sides take their input from the same generators, with fixed seeds or formulas, so a pair works
// on the same boxes, rays, bodies or level. Scenes are built before the timed loop or with the
// timer paused. Counters such as hits, below_terrain and highest report what came out, so that a
// difference in time can be read beside a difference in result. A change to a generator reaches
// both sides; a setting made inside one benchmark has to be matched by hand in the other.
constexpr int kFrames = 64;

struct Box {
    float min[3], max[3];
};

// Boxes of 0.5-1.5 units in a cube sized so that each overlaps a few others.
std::vector<Box> MakeBoxes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    // The half side grows with the cube root of the count, so density does not depend on it: 1,000
    // boxes get a half side of 40, that is 80 * 80 * 80 / 1000 = 512 cubic units per box. Results
    // for different counts therefore differ in size, not in crowding.
    float world = 4.0f * std::cbrt((float)count);
    std::uniform_real_distribution<float> pos(-world, world), ext(0.25f, 0.75f);
    std::vector<Box> boxes((size_t)count);
    for (Box& b : boxes)
        for (int k = 0; k < 3; ++k) {
            // A centre and a half extent per axis, which keeps min below max; the extents run from
            // 0.25 to 0.75.
            float c = pos(rng), e = ext(rng);
            b.min[k] = c - e;
            b.max[k] = c + e;
        }
    return boxes;
}

// Per-frame motion of every box: a small random drift.
std::vector<float> MakeMotion(int count, int frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> step(-0.02f, 0.02f);
    // Laid out frame by frame, then box by box, three floats each: 500 boxes over 64 frames take
    // 96,000 values.
    std::vector<float> m((size_t)count * (size_t)frames * 3);
    for (float& v : m)
        v = step(rng);
    return m;
}

// Moves every box by its motion of this frame.
void ApplyMotion(std::vector<Box>& boxes, const std::vector<float>& motion, int frame)
{
    size_t n = boxes.size();
    // Picks this frame's block and starts over after kFrames: with 500 boxes, frame 65 uses block
    // 1, which begins at 1 * 500 * 3 = 1500. The motion must have been made for the same number of
    // boxes and for kFrames frames, or the index leaves the vector.
    const float* d = &motion[(size_t)(frame % kFrames) * n * 3];
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            // The same step goes to both corners, so a box moves without changing size. Steps add
            // up; a repeat of the motion goes on from where the boxes are.
            boxes[i].min[k] += d[3 * i + k];
            boxes[i].max[k] += d[3 * i + k];
        }
}

// Does nothing but count, so that the callback adds next to nothing to the broad phase's time.
class CountingPairs : public BpCallBack {
public:
    void PairBegin(Entity*, Entity*) override { ++begins; }
    void PairEnd(Entity*, Entity*) override { ++ends; }
    int64_t begins = 0, ends = 0;
};

Entity* User(int i) { return reinterpret_cast<Entity*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

void BM_TreeSapUpdate(benchmark::State& state)
{
    int n = (int)state.range(0);
    // Seeds 1 and 2 are repeated in BM_BulletDbvtUpdate; both must change together for the two to
    // see the same motion.
    std::vector<Box> boxes = MakeBoxes(n, 1);
    std::vector<float> motion = MakeMotion(n, kFrames, 2);
    CountingPairs cb;
    TreeSap bp(n, &cb);
    std::vector<KineProxy*> handles;
    for (int i = 0; i < n; ++i)
        handles.push_back(bp.AddProxy(User(i), KineVec(boxes[i].min[0], boxes[i].min[1], boxes[i].min[2]),
                                      KineVec(boxes[i].max[0], boxes[i].max[1], boxes[i].max[2])));
    int frame = 0;
    for (auto _ : state) {
        ApplyMotion(boxes, motion, frame);
        for (int i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            bp.UpdateProxy(handles[i], KineVec(b.min[0], b.min[1], b.min[2]),
                           KineVec(b.max[0], b.max[1], b.max[2]));
        }
        ++frame;
    }
    // Begins and ends together, divided by the iterations. Read before the proxies are removed, so
    // that pairs ended by the removal do not count.
    state.counters["pairs/frame"] =
        benchmark::Counter((double)(cb.begins + cb.ends), benchmark::Counter::kAvgIterations);
    for (KineProxy*& h : handles)
        bp.RemoveProxy(&h);
}
BENCHMARK(BM_TreeSapUpdate)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_BulletDbvtUpdate(benchmark::State& state)
{
    int n = (int)state.range(0);
    std::vector<Box> boxes = MakeBoxes(n, 1);
    std::vector<float> motion = MakeMotion(n, kFrames, 2);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase bp;
    std::vector<btBroadphaseProxy*> proxies;
    for (int i = 0; i < n; ++i) {
        const Box& b = boxes[i];
        proxies.push_back(bp.createProxy(btVector3(b.min[0], b.min[1], b.min[2]),
                                         btVector3(b.max[0], b.max[1], b.max[2]), 0,
                                         User(i), 1, -1, &dispatcher));
    }
    // Settles the pairs of the starting positions before timing, so that the first measured frame
    // does not pay for them.
    bp.calculateOverlappingPairs(&dispatcher);
    int frame = 0;
    for (auto _ : state) {
        ApplyMotion(boxes, motion, frame);
        for (int i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            bp.setAabb(proxies[i], btVector3(b.min[0], b.min[1], b.min[2]),
                       btVector3(b.max[0], b.max[1], b.max[2]), &dispatcher);
        }
        // Part of the frame's cost: Bullet finishes its pair bookkeeping here, after the boxes
        // have moved.
        bp.calculateOverlappingPairs(&dispatcher);
        ++frame;
    }
    for (btBroadphaseProxy* p : proxies)
        bp.destroyProxy(p, &dispatcher);
}
BENCHMARK(BM_BulletDbvtUpdate)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One-body islands merged into an island of n bodies, half of them as the
// first island of the merge and half as the second: a merge should cost the
// same whatever the larger island's size.
void BM_IslandMerge(benchmark::State& state)
{
    const int n = (int)state.range(0);
    constexpr int kSingles = 256;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    // The bodies are made once and reused in every iteration: the first n fill the large island,
    // and the 256 after them get one island each.
    for (int i = 0; i < n + kSingles; ++i)
        bodies.push_back(std::make_unique<RigidBody>(MOTION_DYNAMIC));
    int64_t merges = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The scene of the previous iteration has been deleted, so links into its islands are
        // cleared before the bodies are linked again.
        for (auto& b : bodies) {
            b->island = nullptr;
            b->next = b->prev = nullptr;
        }
        auto* scene = new KineScene(16);
        KineIsland* big = scene->MakeIsland();
        for (int i = 0; i < n; ++i)
            scene->LinkEntity(big, bodies[(size_t)i].get());
        std::vector<KineIsland*> singles;
        for (int i = 0; i < kSingles; ++i) {
            singles.push_back(scene->MakeIsland());
            scene->LinkEntity(singles.back(), bodies[(size_t)(n + i)].get());
        }
        state.ResumeTiming();
        // Odd turns pass the large island first, even turns second. The result is stored back each
        // time, as either island may be the one that survives.
        for (int i = 0; i < kSingles; ++i)
            big = i % 2 ? scene->MergeIslands(big, singles[(size_t)i])
                        : scene->MergeIslands(singles[(size_t)i], big);
        state.PauseTiming();
        benchmark::DoNotOptimize(big);
        merges += kSingles;
        delete scene;
        // The timer has to run again here, since the loop stops it itself when it ends.
        state.ResumeTiming();
    }
    state.counters["merges"] = benchmark::Counter((double)merges, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IslandMerge)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Shared by the scene rays of both engines; MakeRays also derives its range from it, so the rays
// cross the same cube that holds the box centres, 40 units to each side.
constexpr int kBoxes = 1000;
constexpr int kRays = 100000;

struct Ray {
    float o[3], d[3];
};

std::vector<Ray> MakeRays(unsigned seed)
{
    std::mt19937 rng(seed);
    float world = 4.0f * std::cbrt((float)kBoxes);
    std::uniform_real_distribution<float> pos(-world, world);
    std::vector<Ray> rays(kRays);
    for (Ray& r : rays)
        for (int k = 0; k < 3; ++k) {
            r.o[k] = pos(rng);
            // The displacement runs from the origin to a second random point in the cube. It is
            // not a unit direction: the ray ends at that point.
            r.d[k] = pos(rng) - r.o[k];
        }
    return rays;
}

void BM_SceneRays(benchmark::State& state)
{
    std::vector<Box> boxes = MakeBoxes(kBoxes, 3);
    std::vector<Ray> rays = MakeRays(4);
    KineScene scene(kBoxes);
    std::vector<RigidBody*> bodies;
    for (const Box& b : boxes) {
        RigidBody* body = new RigidBody(MOTION_FIXED);
        // Half extents here and the centre below are recovered from the corners, as the geometry
        // is described around the body's own origin.
        body->SetGeom(new kinetest::FakeBoxGeom((b.max[0] - b.min[0]) / 2, (b.max[1] - b.min[1]) / 2,
                                                 (b.max[2] - b.min[2]) / 2));
        body->SetPosition(KineVec((b.min[0] + b.max[0]) / 2, (b.min[1] + b.max[1]) / 2,
                                  (b.min[2] + b.max[2]) / 2));
        scene.AddEntity(body);
        bodies.push_back(body);
    }
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            KineRay ray;
            ray.origin = KineVec(r.o[0], r.o[1], r.o[2]);
            ray.displacement = KineVec(r.d[0], r.d[1], r.d[2]);
            FirstPointCollector hit;
            hits += scene.CastRay(ray, hit);
        }
    }
    // Hits per pass over the 100,000 rays. The rays repeat in each pass, so this number can be set
    // beside the same counter of BM_BulletRays.
    state.counters["hits"] = benchmark::Counter((double)hits, benchmark::Counter::kAvgIterations);
    for (RigidBody* b : bodies) {
        // Taken out before it is deleted, as the scene lives until the function returns.
        scene.RemoveEntity(b);
        delete b;
    }
}
BENCHMARK(BM_SceneRays)->Unit(benchmark::kMillisecond);

void BM_BulletRays(benchmark::State& state)
{
    std::vector<Box> boxes = MakeBoxes(kBoxes, 3);
    std::vector<Ray> rays = MakeRays(4);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase bp;
    btCollisionWorld world(&dispatcher, &bp, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const Box& b : boxes) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(
            (b.max[0] - b.min[0]) / 2, (b.max[1] - b.min[1]) / 2, (b.max[2] - b.min[2]) / 2)));
        shapes.back()->setMargin(0.0f);
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3((b.min[0] + b.max[0]) / 2, (b.min[1] + b.max[1]) / 2,
                              (b.min[2] + b.max[2]) / 2));
        object->setWorldTransform(t);
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    world.updateAabbs();
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Ray& r : rays) {
            btVector3 from(r.o[0], r.o[1], r.o[2]);
            // Bullet takes an end point instead of a displacement, hence the sum.
            btVector3 to(r.o[0] + r.d[0], r.o[1] + r.d[1], r.o[2] + r.d[2]);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
    }
    state.counters["hits"] = benchmark::Counter((double)hits, benchmark::Counter::kAvgIterations);
    for (auto& o : objects)
        world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletRays)->Unit(benchmark::kMillisecond);


// ---- narrow phase: GJK distance and EPA penetration per pair query ----------

struct PairPose {
    KineMatrix rel;
};

KineMatrix RandomPose(std::mt19937& rng, float spread)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // The fourth component lies between 0.5 and 2.5, so the length is at least 0.5 and the
    // division below cannot be by zero. It also favours smaller rotations, so the poses are not
    // spread evenly over all orientations.
    KineVec4 q = KineVec(u(rng), u(rng), u(rng), u(rng) + 1.5f);
    float l = std::sqrt(RyVec4Dot(q.Data(), q.Data()));
    for (int k = 0; k < 4; ++k)
        q[k] /= l;
    KineMatrix m;
    RyQuatToMtx(q.Data(), m.Data());
    // Row 3 holds the translation, each component within `spread` of zero; it is written after the
    // rotation has been filled in.
    m.row[3] = KineVec(spread * u(rng), spread * u(rng), spread * u(rng), 1.0f);
    return m;
}

// 256 box pairs; each frame B moves a little, as between simulation steps.
void GjkPairs(benchmark::State& state, bool warm)
{
    BoxGeom a(KineVec(0.5f, 0.3f, 0.4f)), b(KineVec(0.4f, 0.4f, 0.2f));
    std::mt19937 rng(5);
    std::vector<KineMatrix> rel;
    while (rel.size() < 256) {
        KineMatrix m = RandomPose(rng, 2.5f);
        // The corners lie about 0.71 and 0.60 from the box centres, 1.31 together, so centres more
        // than 1.6 apart leave a gap whatever the rotation. The drift below takes away at most
        // 0.031, which does not close it.
        if (RyVecLength(m.row[3].Data()) > 1.6f)  // separated
            rel.push_back(m);
    }
    // One entry per pair. In a warm run the first frame starts from these default states, and
    // later frames from what the frame before left.
    std::vector<KineGjkPairState> cache(rel.size());
    int64_t queries = 0;
    float sum = 0.0f;
    int frame = 0;
    for (auto _ : state) {
        // Goes from 0 to 0.031 in steps of 0.001 and then back to 0. It is added to the stored
        // pose, not to the last one, so the pairs never wander off.
        float drift = 0.001f * (float)(frame++ % 32);
        for (size_t i = 0; i < rel.size(); ++i) {
            KineMatrix m = rel[i];
            m.row[3].x += drift;
            KineGjkPairState s;
            // A warm query starts from the vector and the two hints of the same pair's last
            // answer; a cold one keeps the default state made just above.
            if (warm) {
                s.v = cache[i].v;
                s.hintA = cache[i].hintA;
                s.hintB = cache[i].hintB;
            }
            sum += KineGjkDistance(m, &a, &b, s, FLT_MAX);
            if (warm)
                cache[i] = s;
        }
        queries += (int64_t)rel.size();
    }
    // The sum uses each distance, so the compiler cannot drop the queries.
    benchmark::DoNotOptimize(sum);
    state.counters["queries/s"] = benchmark::Counter((double)queries, benchmark::Counter::kIsRate);
}
void BM_GjkDistanceCold(benchmark::State& state) { GjkPairs(state, false); }
void BM_GjkDistanceWarm(benchmark::State& state) { GjkPairs(state, true); }
BENCHMARK(BM_GjkDistanceCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GjkDistanceWarm)->Unit(benchmark::kMicrosecond);

// Overlapping cores: the closest-contact query goes through EPA.
void EpaPairs(benchmark::State& state, bool warm)
{
    KineAgentTable_Init();
    BoxGeom a(KineVec(0.5f, 0.3f, 0.4f)), b(KineVec(0.4f, 0.4f, 0.2f));
    std::mt19937 rng(9);
    std::vector<KineMatrix> poses;
    // With a spread of 0.3 the centres are at most 0.3 * sqrt(3) = 0.52 apart. The boxes contain
    // spheres of radius 0.3 and 0.2, so centres closer than 0.5 overlap whatever the rotation.
    for (int i = 0; i < 256; ++i)
        poses.push_back(RandomPose(rng, 0.3f));
    std::vector<ConvexConvexAgent> agents;
    // Reserved up front, so that adding an agent does not move those already built.
    agents.reserve(poses.size());
    for (size_t i = 0; i < poses.size(); ++i)
        agents.emplace_back(&a, &b);
    KineContact one;
    int64_t queries = 0, hits = 0;
    const KineMatrix origin = KineIdentity();
    for (auto _ : state) {
        for (size_t i = 0; i < poses.size(); ++i) {
            // A cold query puts the agent back to a fixed direction and no hints. A warm one
            // leaves in place what the agent holds from its last query; the poses do not move
            // between iterations.
            if (!warm) {
                agents[i].direction = KineVec(0, 1, 0, 0);
                agents[i].hintA = agents[i].hintB = -1;
            }
            // Set up again for each pair over the one contact, so that each query begins from the
            // same list values.
            KineContactList list = {0, 1, &one};
            hits += agents[i].FindContact(origin, poses[i], list, KineVec(0.04f, 0, 0, 0));
        }
        queries += (int64_t)poses.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["queries/s"] = benchmark::Counter((double)queries, benchmark::Counter::kIsRate);
}
void BM_EpaContactCold(benchmark::State& state) { EpaPairs(state, false); }
void BM_EpaContactWarm(benchmark::State& state) { EpaPairs(state, true); }
BENCHMARK(BM_EpaContactCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EpaContactWarm)->Unit(benchmark::kMicrosecond);

// ---- Boxes and hulls settling on a terrain ----------------------------------

constexpr int kSettleSteps = 240;
constexpr int kTerrainCells = 24;
constexpr float kTerrainSize = 48.0f;

// Stays within 0.4 of zero. The tile map, Bullet's mesh and the check for fallen bodies all use
// it, so they describe one surface; x and z are world coordinates.
float TerrainHeight(float x, float z) { return 0.4f * std::sin(0.25f * x) * std::cos(0.2f * z); }

struct SettleBody {
    bool hull;
    float half[3];
    float pos[3];
    float angle;
};

// `count` bodies over a 10 x 10 grid of columns, layer on layer: 300 make
// stacks three high, 1,000 stacks ten high.
std::vector<SettleBody> SettleBodies(int count)
{
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> size(0.25f, 0.6f), jitter(-0.2f, 0.2f), turn(0.0f, 3.0f);
    std::vector<SettleBody> out;
    const int side = 10;
    for (int i = 0; i < count; ++i) {
        SettleBody b;
        // Boxes and hulls alternate, so half of the bodies take each path.
        b.hull = i % 2 == 1;
        for (float& h : b.half)
            h = size(rng);
        // For i = 237 this gives layer 2 and cell 37, that is column 7 and row 3: x about 7.5, z
        // about -4.5, y = 6. Columns are 3 units apart and layers 2, while the half extents stay
        // under 0.6, so no two bodies touch at the start, even with the jitter.
        int layer = i / (side * side), cell = i % (side * side);
        b.pos[0] = -13.5f + 3.0f * (float)(cell % side) + jitter(rng);
        b.pos[2] = -13.5f + 3.0f * (float)(cell / side) + jitter(rng);
        b.pos[1] = 2.0f + 2.0f * (float)layer;
        b.angle = turn(rng);
        out.push_back(b);
    }
    return out;
}

// A body whose centre ends this far under the terrain surface has fallen
// through it (the smallest body reaches 0.25 below its centre).
constexpr float kBelowMargin = 0.2f;

int BelowTerrain(const std::vector<Entity*>& bodies, const Entity* ground)
{
    int below = 0;
    for (const Entity* e : bodies) {
        const KineVec4& p = e->matrix.row[3];
        // The ground is in the list as well and is left out. Each body is compared with the
        // surface height at its own x and z, not with one fixed level.
        below += e != ground && p.y < TerrainHeight(p.x, p.z) - kBelowMargin;
    }
    return below;
}

void BM_SettleScene(benchmark::State& state)
{
    // Static, because the meshes are built on a pointer to its hull; one cube serves them all,
    // scaled to each body's half extents.
    static kinetest::CubeHull cube;
    std::vector<SettleBody> spec = SettleBodies(int(state.range(0)));
    KineSolver::Create();
    for (auto _ : state) {
        // Building the scene, reading the results and taking it down are kept out of the time; the
        // steps alone are measured.
        state.PauseTiming();
        KineScene* scene = new KineScene(int(spec.size()) + 1024);
        std::vector<Entity*> owned;
        TileMapGeom* tiles = new TileMapGeom();
        tiles->SetGrid(kTerrainSize, kTerrainSize, kTerrainCells, kTerrainCells);
        for (int ix = 0; ix < kTerrainCells; ++ix)
            for (int iz = 0; iz < kTerrainCells; ++iz) {
                KineVec4 c[4];
                tiles->GetCellCorners(ix, iz, c[0], c[1], c[2], c[3]);
                KineTileCell cell;
                // Samples the height at the corners the tile map itself reports, so the cells join
                // without gaps.
                for (int k = 0; k < 4; ++k)
                    cell.h[k] = TerrainHeight(c[k].x, c[k].z);
                tiles->SetCell(ix, iz, cell);
            }
        RigidBody* ground = new RigidBody(MOTION_FIXED);
        ground->SetGeom(tiles);
        ground->SetPosition(KineVec(0, 0, 0));
        scene->AddEntity(ground);
        owned.push_back(ground);
        for (const SettleBody& b : spec) {
            RigidBody* r = new RigidBody(MOTION_DYNAMIC);
            KineVec4 half = KineVec(b.half[0], b.half[1], b.half[2]);
            if (b.hull) {
                ConvexMesh* mesh = new ConvexMesh(&cube.hull);
                mesh->SetScale(half);
                r->SetGeom(mesh);
            } else {
                r->SetGeom(new BoxGeom(half));
            }
            // Hulls get the mass of a box too, as the scaled cube has a box's shape.
            r->state->SetBoxMass(1.0f, half);
            // A turn by `angle` about the y axis as a quaternion, which takes the half angle: 3.0
            // rad gives sin 1.5 and cos 1.5. Bullet's side builds the same turn from axis and
            // angle.
            KineVec4 q = KineVec(0, std::sin(b.angle / 2), 0, std::cos(b.angle / 2));
            KineMatrix m;
            RyQuatToMtx(q.Data(), m.Data());
            m.row[3] = KineVec(b.pos[0], b.pos[1], b.pos[2]);
            r->SetMatrix(m);
            scene->AddEntity(r);
            owned.push_back(r);
        }
        KineLocalList<Entity, 2048> moved;
        state.ResumeTiming();
        for (int i = 0; i < kSettleSteps; ++i) {
            // The same list is passed to each step, so it is emptied first; otherwise entries of
            // earlier steps would stay in it.
            moved.count = 0;
            scene->Step(1.0f / 60.0f, moved);
        }
        state.PauseTiming();
        int resting = 0;
        // Judged by height alone, between -1 and 3, not by speed. It shows how many bodies ended
        // near the ground rather than high on a stack or far below.
        for (Entity* e : owned)
            resting += e != ground && e->matrix.row[3].y > -1.0f && e->matrix.row[3].y < 3.0f;
        // Counters set inside the loop are overwritten each time, so the report shows the last
        // iteration.
        state.counters["resting"] = resting;
        float lowest = 1e9f, highest = -1e9f;
        for (Entity* e : owned)
            if (e != ground) {
                lowest = std::fmin(lowest, e->matrix.row[3].y);
                highest = std::fmax(highest, e->matrix.row[3].y);
            }
        state.counters["lowest"] = lowest;
        state.counters["highest"] = highest;
        state.counters["below_terrain"] = BelowTerrain(owned, ground);
        // The ground is among these, so body and terrain alike leave the scene before they are
        // deleted, and the scene goes last.
        for (Entity* e : owned) {
            scene->RemoveEntity(e);
            delete e;
        }
        delete scene;
        state.ResumeTiming();
    }
    state.counters["steps"] = benchmark::Counter((double)kSettleSteps * (double)state.iterations());
}
BENCHMARK(BM_SettleScene)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_BulletSettleScene(benchmark::State& state)
{
    std::vector<SettleBody> spec = SettleBodies(int(state.range(0)));
    // The terrain's two triangles per cell, as the tile map makes them.
    float cell = kTerrainSize / kTerrainCells, half = kTerrainSize / 2;
    btTriangleMesh mesh;
    for (int ix = 0; ix < kTerrainCells; ++ix)
        for (int iz = 0; iz < kTerrainCells; ++iz) {
            // A cell is 48 / 24 = 2 units wide and the grid is centred on the origin, so the first
            // cell spans -24 to -22 and the last 22 to 24.
            float x0 = ix * cell - half, x1 = x0 + cell, z0 = iz * cell - half, z1 = z0 + cell;
            btVector3 a(x0, TerrainHeight(x0, z0), z0), b(x0, TerrainHeight(x0, z1), z1),
                c(x1, TerrainHeight(x1, z1), z1), d(x1, TerrainHeight(x1, z0), z0);
            // The two triangles share the diagonal from (x0, z0) to (x1, z1). On uneven ground the
            // other diagonal would give a slightly different surface.
            mesh.addTriangle(a, b, c);
            mesh.addTriangle(a, c, d);
        }
    // Built once, before the loop, so the cost of its tree is not measured; all iterations share
    // it.
    btBvhTriangleMeshShape terrain(&mesh, true);
    for (auto _ : state) {
        state.PauseTiming();
        btDefaultCollisionConfiguration config;
        btCollisionDispatcher dispatcher(&config);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
        world.setGravity(btVector3(0, -9.8f, 0));
        std::vector<std::unique_ptr<btCollisionShape>> shapes;
        std::vector<std::unique_ptr<btDefaultMotionState>> motions;
        std::vector<std::unique_ptr<btRigidBody>> rigid;
        {
            // Zero mass makes the body static. It is added first, so rigid[0] is the terrain and
            // the loops over the results start at 1.
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &terrain);
            rigid.emplace_back(new btRigidBody(info));
            world.addRigidBody(rigid.back().get());
        }
        for (const SettleBody& b : spec) {
            btVector3 h(b.half[0], b.half[1], b.half[2]);
            btCollisionShape* shape;
            if (b.hull) {
                auto* hull = new btConvexHullShape();
                for (int i = 0; i < 8; ++i)
                    hull->addPoint(btVector3(i & 1 ? h.x() : -h.x(), i & 2 ? h.y() : -h.y(),
                                             i & 4 ? h.z() : -h.z()),
                                   i == 7);
                shape = hull;
            } else {
                shape = new btBoxShape(h);
            }
            shapes.emplace_back(shape);
            btVector3 inertia;
            // Bullet does not derive the inertia from the mass by itself; without this call the
            // body would be given no proper inertia for its shape.
            shape->calculateLocalInertia(1.0f, inertia);
            btTransform t(btQuaternion(btVector3(0, 1, 0), b.angle), btVector3(b.pos[0], b.pos[1], b.pos[2]));
            motions.emplace_back(new btDefaultMotionState(t));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motions.back().get(), shape, inertia);
            rigid.emplace_back(new btRigidBody(info));
            world.addRigidBody(rigid.back().get());
        }
        state.ResumeTiming();
        for (int i = 0; i < kSettleSteps; ++i)
            world.stepSimulation(1.0f / 60.0f, 0);
        state.PauseTiming();
        int resting = 0;
        for (size_t i = 1; i < rigid.size(); ++i) {
            float y = rigid[i]->getWorldTransform().getOrigin().y();
            resting += y > -1.0f && y < 3.0f;
        }
        state.counters["resting"] = resting;
        int below = 0;
        for (size_t i = 1; i < rigid.size(); ++i) {
            const btVector3& o = rigid[i]->getWorldTransform().getOrigin();
            below += o.y() < TerrainHeight(o.x(), o.z()) - kBelowMargin;
        }
        state.counters["below_terrain"] = below;
        // The bodies are destroyed before the world, as they were declared after it, so the world
        // must let go of them first.
        for (auto& r : rigid)
            world.removeRigidBody(r.get());
        rigid.clear();
        state.ResumeTiming();
    }
    state.counters["steps"] = benchmark::Counter((double)kSettleSteps * (double)state.iterations());
}
BENCHMARK(BM_BulletSettleScene)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- Kd-tree terrain casts beside Bullet's triangle-mesh BVH --------------------

#include "physics/KdTerrain.h"
#include "physics/testing/KdTreeBuilder.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace {

// 100 x 100 cells, two triangles a cell: 20,000 triangles from a height field.
struct TerrainScene {
    // The order of the members matters: Bullet's array keeps pointers to `indices` and
    // `bulletVertices` without copying them. Members are destroyed in reverse, so the tree and the
    // array go before the data they read.
    kinetest::KdTestMesh mesh;
    std::unique_ptr<KdTerrain> kd;
    std::vector<int> indices;
    std::vector<btScalar> bulletVertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::vector<KineVec4> starts, ends;

    TerrainScene()
    {
        mesh = kinetest::KdTestHeightField(
            100, 100, 1.0f,
            [](float x, float z) { return std::sin(x * 0.3f) * 2.0f + std::cos(z * 0.21f) * 3.0f; },
            false, 6);
        kd = std::make_unique<KdTerrain>(mesh.Desc());
        // Turning the vertices round reverses the winding, which decides the side that counts as a
        // back face in BulletRayHits. A different order here would change which hits Bullet
        // reports.
        for (const KineKdFace& f : mesh.faces)  // the same triangles, (V2, V1, V0)
            indices.insert(indices.end(), {f.v[2], f.v[1], f.v[0]});
        // Copied element by element, so it also works where btScalar is a double.
        bulletVertices.assign(mesh.vertices.begin(), mesh.vertices.end());
        array = std::make_unique<btTriangleIndexVertexArray>(
            (int)(indices.size() / 3), indices.data(), 3 * (int)sizeof(int),
            (int)(bulletVertices.size() / 3), bulletVertices.data(), 3 * (int)sizeof(btScalar));
        bvh = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> u(-48.0f, 48.0f), h(-1.0f, 1.0f);
        for (int i = 0; i < 100000; ++i) {
            // The surface lies between -5 and 5. Starts are at heights 7 to 9 and ends at -8, so a
            // cast that stays over the field has to cross it. The end is up to 20 units away in x
            // and in z, which makes the casts slanted.
            KineVec4 s = KineVec(u(rng), 8.0f + h(rng), u(rng));
            KineVec4 e = KineVec(s.x + 20.0f * h(rng), -8.0f, s.z + 20.0f * h(rng));
            starts.push_back(s);
            ends.push_back(e);
        }
    }
};

TerrainScene& Terrain()
{
    // Built on first use and then shared by the terrain benchmarks, so both engines cast the same
    // list. The first call belongs before the timed loop.
    static TerrainScene scene;
    return scene;
}

void BM_KdTerrainRays(benchmark::State& state)
{
    TerrainScene& t = Terrain();
    // Argument 0 asks for the first hit of each ray, 1 for all of them; the Bullet benchmarks read
    // it the same way.
    bool all = state.range(0) != 0;
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i < t.starts.size(); ++i) {
            KineRay ray;
            ray.origin = t.starts[i];
            RyVecSub(ray.displacement.Data(), t.ends[i].Data(), t.starts[i].Data());
            if (all) {
                AllPointCollector c;
                t.kd->CastRay(ray, c);
                // Adds one per ray that hit anything, not one per point, so both modes count the
                // same thing.
                hits += c.hits != nullptr;
            } else {
                FirstPointCollector c;
                hits += t.kd->CastRay(ray, c);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)t.starts.size());
}
BENCHMARK(BM_KdTerrainRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Receives the triangles a ray strikes, with back faces filtered out. One object serves one ray,
// since the hit count and the ray's remaining length carry over from triangle to triangle.
struct BulletRayHits : btTriangleRaycastCallback {
    BulletRayHits(const btVector3& from, const btVector3& to, bool all)
        : btTriangleRaycastCallback(from, to, kF_FilterBackfaces), keepAll(all)
    {
    }
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        ++hits;
        // Bullet takes the returned value as the new limit and ignores hits beyond it. Returning
        // the fraction shortens the ray to this hit; returning the old limit leaves it whole. With
        // hits met at 0.6, 0.4 and 0.5, the first mode reports two and the other three.
        return keepAll ? m_hitFraction : fraction;
    }
    bool keepAll;
    int hits = 0;
};

void BM_BulletTerrainRays(benchmark::State& state)
{
    TerrainScene& t = Terrain();
    bool all = state.range(0) != 0;
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i < t.starts.size(); ++i) {
            btVector3 from(t.starts[i].x, t.starts[i].y, t.starts[i].z);
            btVector3 to(t.ends[i].x, t.ends[i].y, t.ends[i].z);
            BulletRayHits cb(from, to, all);
            t.bvh->performRaycast(&cb, from, to);
            hits += cb.hits > 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)t.starts.size());
}
BENCHMARK(BM_BulletTerrainRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The spheres use the first 10,000 of the 100,000 casts. The item count below must use this number
// too, or the rate would be ten times too high.
constexpr size_t kSphereCasts = 10000;
// With starts at height 7 or more, a sphere's lowest point is at 6.5, clear of the surface's
// highest possible 5, so no cast begins in contact.
constexpr float kSphereRadius = 0.5f;

void BM_KdTerrainSpheres(benchmark::State& state)
{
    TerrainScene& t = Terrain();
    bool all = state.range(0) != 0;
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i < kSphereCasts; ++i) {
            SphereRay ray;
            ray.origin = t.starts[i];
            RyVecSub(ray.displacement.Data(), t.ends[i].Data(), t.starts[i].Data());
            ray.radius = kSphereRadius;
            if (all) {
                AllPointCollector c;
                t.kd->CastSphere(ray, c);
                hits += c.hits != nullptr;
            } else {
                FirstPointCollector c;
                hits += t.kd->CastSphere(ray, c);
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kSphereCasts);
}
BENCHMARK(BM_KdTerrainSpheres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sphere counterpart of BulletRayHits, again one object per cast. The identity transform
// leaves the terrain where its vertices put it.
struct BulletSphereHits : btTriangleConvexcastCallback {
    BulletSphereHits(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                     bool all)
        : btTriangleConvexcastCallback(shape, from, to, btTransform::getIdentity(), 0.0f),
          keepAll(all)
    {
    }
    btScalar reportHit(const btVector3&, const btVector3&, btScalar fraction, int, int) override
    {
        ++hits;
        // Bullet's convex-cast callback does not store the returned value, so the limit is lowered
        // here directly. In the all-hits mode it keeps its starting value and later triangles are
        // still tested in full.
        if (!keepAll && fraction < m_hitFraction)
            m_hitFraction = fraction;
        return m_hitFraction;
    }
    bool keepAll;
    int hits = 0;
};

void BM_BulletTerrainSpheres(benchmark::State& state)
{
    TerrainScene& t = Terrain();
    bool all = state.range(0) != 0;
    btSphereShape sphere(kSphereRadius);
    btVector3 half(kSphereRadius, kSphereRadius, kSphereRadius);
    for (auto _ : state) {
        int hits = 0;
        for (size_t i = 0; i < kSphereCasts; ++i) {
            btVector3 from(t.starts[i].x, t.starts[i].y, t.starts[i].z);
            btVector3 to(t.ends[i].x, t.ends[i].y, t.ends[i].z);
            btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            BulletSphereHits cb(&sphere, a, b, all);
            // The two box corners widen the line from start to end by the radius, so the tree also
            // visits triangles that the sphere touches but its centre line misses.
            t.bvh->performConvexcast(&cb, from, to, -half, half);
            hits += cb.hits > 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kSphereCasts);
}
BENCHMARK(BM_BulletTerrainSpheres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- characters on stairs and slopes --------------------------------------------

#include "physics/Character.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

namespace {

constexpr int kWalkers = 64;
constexpr int kWalkFrames = 300;

// The level: a floor, a flight of 0.04 m steps and a 20 degree ramp, as boxes.
struct LevelBox {
    float half[3];
    float pos[3];
    float roll;  // about z
};

std::vector<LevelBox> WalkLevel()
{
    std::vector<LevelBox> level;
    // The floor's top is at -0.5 + 0.5 = 0, so heights in the level are heights above the floor.
    level.push_back({{40, 0.5f, 40}, {0, -0.5f, 0}, 0});
    // Each step is a box standing on the floor, with its centre at half its height: step 0 has its
    // top at 0.04 and step 9 at 0.4. They are 0.3 deep and 0.3 apart, so they meet without gaps.
    for (int s = 0; s < 10; ++s)
        level.push_back({{0.15f, 0.02f * (s + 1), 20}, {2.0f + 0.3f * s, 0.02f * (s + 1), -10}, 0});
    // 0.349 rad is 20 degrees. The ramp's top comes out of the floor near x = 2.36 and reaches
    // about 1.2 at its far edge. It covers z from -8 to 32 and the steps -30 to 10, so the two
    // overlap in the middle.
    level.push_back({{3, 0.5f, 20}, {3, -0.3f, 12}, 0.349f});
    return level;
}

void BM_CharactersWalk(benchmark::State& state)
{
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene scene(1280);
    std::vector<Entity*> owned;
    for (const LevelBox& b : WalkLevel()) {
        RigidBody* r = new RigidBody(MOTION_FIXED);
        r->SetGeom(new BoxGeom(KineVec(b.half[0], b.half[1], b.half[2], 0)));
        KineMatrix m = KineIdentity();
        float c = std::cos(b.roll), s = std::sin(b.roll);
        // The first two rows are the turned x and y axes, as a matrix here keeps its axes in rows;
        // swapping the signs would tilt the ramp the other way.
        m.row[0] = KineVec(c, s, 0, 0);
        m.row[1] = KineVec(-s, c, 0, 0);
        m.row[3] = KineVec(b.pos[0], b.pos[1], b.pos[2]);
        r->SetMatrix(m);
        scene.AddEntity(r);
        owned.push_back(r);
    }
    std::vector<Character*> walkers;
    for (int i = 0; i < kWalkers; ++i) {
        Character* ch = new Character;
        Entity::SetCapsuleGeom(ch, 0.3f, 0.5f);
        scene.AddEntity(ch);
        walkers.push_back(ch);
        owned.push_back(ch);
    }
    auto reset = [&] {
        for (int i = 0; i < kWalkers; ++i) {
            // The walkers stand in a line along z, 0.6 apart, from -19 to 18.8, so some meet the
            // steps and others the ramp. With 0.8 from centre to feet they start 0.05 above the
            // floor. In 300 frames at 2 units a second an unhindered one covers 10 units.
            walkers[i]->SetPosition(KineVec(-2.0f, 0.85f, -19.0f + 0.6f * i));
            walkers[i]->SetVelocity(KineVec(2.0f, 0, 0));
        }
    };
    reset();
    KineLocalList<Entity, 2048> moved;
    int frame = 0;
    float highest = -1e9f;  // of the feet over the run
    for (auto _ : state) {
        for (Character* ch : walkers) {
            // Gravity is added by hand, 9.8 / 60 a frame, on top of the vertical speed left by the
            // last move. The forward speed is set afresh, so a walker slowed by a step pushes on
            // at full speed.
            ch->SetVelocity(KineVec(2.0f, ch->velocity.y - 9.8f / 60.0f, 0.0f));
            ch->Move(1.0f / 60.0f, nullptr);
            // Shows whether the walkers climbed at all: the highest step is at 0.4 and the ramp
            // goes further up.
            highest = std::fmax(highest, ch->matrix.row[3].y + ch->footOffset);
        }
        moved.count = 0;
        scene.Step(1.0f / 60.0f, moved);
        // Sends the walkers back every 300 frames, however many iterations are run, so the
        // measurement keeps covering the same stretch.
        if (++frame == kWalkFrames) {
            frame = 0;
            reset();
        }
    }
    state.counters["highest"] = highest;
    state.counters["frames"] = benchmark::Counter((double)state.iterations());
    for (Entity* e : owned) {
        scene.RemoveEntity(e);
        delete e;
    }
}
BENCHMARK(BM_CharactersWalk)->Unit(benchmark::kMicrosecond);

void BM_BulletCharactersWalk(benchmark::State& state)
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    // Ghost objects collect their overlapping pairs through this callback; without it the
    // controllers would find nothing to collide with.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.8f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    for (const LevelBox& b : WalkLevel()) {
        shapes.emplace_back(new btBoxShape(btVector3(b.half[0], b.half[1], b.half[2])));
        auto* o = new btCollisionObject;
        o->setCollisionShape(shapes.back().get());
        o->setWorldTransform(btTransform(btQuaternion(btVector3(0, 0, 1), b.roll),
                                         btVector3(b.pos[0], b.pos[1], b.pos[2])));
        // Static boxes are not paired with one another. The walkers' mask below names static and
        // default objects but not characters, so Bullet's walkers do not collide among themselves.
        world.addCollisionObject(o, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        statics.emplace_back(o);
    }
    btCapsuleShape capsule(0.3f, 1.0f);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> walkers;
    for (int i = 0; i < kWalkers; ++i) {
        auto* g = new btPairCachingGhostObject;
        g->setCollisionShape(&capsule);
        g->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        world.addCollisionObject(g, btBroadphaseProxy::CharacterFilter,
                                 btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        ghosts.emplace_back(g);
        auto* c = new btKinematicCharacterController(g, &capsule, 0.05f);
        world.addAction(c);
        walkers.emplace_back(c);
    }
    auto reset = [&] {
        for (int i = 0; i < kWalkers; ++i) {
            walkers[i]->warp(btVector3(-2.0f, 0.85f, -19.0f + 0.6f * i));
            // This is a distance per simulation step, not a speed: 2 units a second at 60 steps a
            // second.
            walkers[i]->setWalkDirection(btVector3(2.0f / 60.0f, 0, 0));
        }
    };
    reset();
    int frame = 0;
    float highest = -1e9f;  // of the feet over the run
    for (auto _ : state) {
        world.stepSimulation(1.0f / 60.0f, 0);
        for (auto& g : ghosts)
            highest = std::fmax(highest, g->getWorldTransform().getOrigin().y() - 0.8f);
        if (++frame == kWalkFrames) {
            frame = 0;
            reset();
        }
    }
    state.counters["highest"] = highest;
    state.counters["frames"] = benchmark::Counter((double)state.iterations());
    // Actions, ghosts and static boxes were declared after the world and are destroyed before it,
    // so each is taken out of it first.
    for (auto& c : walkers)
        world.removeAction(c.get());
    for (auto& g : ghosts)
        world.removeCollisionObject(g.get());
    for (auto& o : statics)
        world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletCharactersWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One scene step of a 16 x 16 cloth draping over a fixed box: the particles'
// contacts with the box, the link and contact sweeps and the integration.
void BM_ClothDrapeStep(benchmark::State& state)
{
    KineAgentTable_Fill();
    KineSolver::Create();
    KineScene scene(64);
    RigidBody* box = new RigidBody(MOTION_FIXED);
    box->SetGeom(new BoxGeom(KineVec(0.3f, 0.3f, 0.3f, 0)));
    KineMatrix pose = KineIdentity();
    // With a half height of 0.3 and its centre at 0.3, the box stands between y = 0 and 0.6.
    pose.row[3] = KineVec(0, 0.3f, 0);
    box->SetMatrix(pose);
    scene.AddEntity(box);
    kinetest::ClothSheet sheet(16, 0.1f, 0.9f);
    scene.AddEntity(sheet.cloth);
    KineLocalList<Entity, 64> moved;
    // Settled on the box first, so that every step measured has its contacts.
    for (int i = 0; i < 120; ++i) {
        moved.count = 0;
        scene.Step(1.0f / 60.0f, moved);
    }
    for (auto _ : state) {
        moved.count = 0;
        scene.Step(1.0f / 60.0f, moved);
        benchmark::DoNotOptimize(sheet.cloth->particles->position);
    }
    // Both leave the scene before they are deleted, since the scene itself lives until the
    // function returns.
    scene.RemoveEntity(sheet.cloth);
    scene.RemoveEntity(box);
    delete sheet.cloth;
    delete box;
}
BENCHMARK(BM_ClothDrapeStep)->Unit(benchmark::kMicrosecond);

}  // namespace
