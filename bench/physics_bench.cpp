// The physics core beside Bullet on the same scenes: broad-phase updates under
// small random motion, and rays against boxes. Compare each pair of results as
// a ratio (this library's time / Bullet's).

#include "physics/BroadPhase.h"
#include "physics/KineCast.h"
#include "physics/KineScene.h"
#include "physics/testing/FakeGeom.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kFrames = 64;

struct Box {
    float min[3], max[3];
};

// Boxes of 0.5-1.5 units in a cube sized so that each overlaps a few others.
std::vector<Box> MakeBoxes(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    float world = 4.0f * std::cbrt((float)count);
    std::uniform_real_distribution<float> pos(-world, world), ext(0.25f, 0.75f);
    std::vector<Box> boxes((size_t)count);
    for (Box& b : boxes)
        for (int k = 0; k < 3; ++k) {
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
    std::vector<float> m((size_t)count * (size_t)frames * 3);
    for (float& v : m)
        v = step(rng);
    return m;
}

// Moves every box by its motion of this frame.
void ApplyMotion(std::vector<Box>& boxes, const std::vector<float>& motion, int frame)
{
    size_t n = boxes.size();
    const float* d = &motion[(size_t)(frame % kFrames) * n * 3];
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            boxes[i].min[k] += d[3 * i + k];
            boxes[i].max[k] += d[3 * i + k];
        }
}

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
    bp.calculateOverlappingPairs(&dispatcher);
    int frame = 0;
    for (auto _ : state) {
        ApplyMotion(boxes, motion, frame);
        for (int i = 0; i < n; ++i) {
            const Box& b = boxes[i];
            bp.setAabb(proxies[i], btVector3(b.min[0], b.min[1], b.min[2]),
                       btVector3(b.max[0], b.max[1], b.max[2]), &dispatcher);
        }
        bp.calculateOverlappingPairs(&dispatcher);
        ++frame;
    }
    for (btBroadphaseProxy* p : proxies)
        bp.destroyProxy(p, &dispatcher);
}
BENCHMARK(BM_BulletDbvtUpdate)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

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
    state.counters["hits"] = benchmark::Counter((double)hits, benchmark::Counter::kAvgIterations);
    for (RigidBody* b : bodies) {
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
        for (const KineKdFace& f : mesh.faces)  // the same triangles, (V2, V1, V0)
            indices.insert(indices.end(), {f.v[2], f.v[1], f.v[0]});
        bulletVertices.assign(mesh.vertices.begin(), mesh.vertices.end());
        array = std::make_unique<btTriangleIndexVertexArray>(
            (int)(indices.size() / 3), indices.data(), 3 * (int)sizeof(int),
            (int)(bulletVertices.size() / 3), bulletVertices.data(), 3 * (int)sizeof(btScalar));
        bvh = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        std::mt19937 rng(77);
        std::uniform_real_distribution<float> u(-48.0f, 48.0f), h(-1.0f, 1.0f);
        for (int i = 0; i < 100000; ++i) {
            KineVec4 s = KineVec(u(rng), 8.0f + h(rng), u(rng));
            KineVec4 e = KineVec(s.x + 20.0f * h(rng), -8.0f, s.z + 20.0f * h(rng));
            starts.push_back(s);
            ends.push_back(e);
        }
    }
};

TerrainScene& Terrain()
{
    static TerrainScene scene;
    return scene;
}

void BM_KdTerrainRays(benchmark::State& state)
{
    TerrainScene& t = Terrain();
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

struct BulletRayHits : btTriangleRaycastCallback {
    BulletRayHits(const btVector3& from, const btVector3& to, bool all)
        : btTriangleRaycastCallback(from, to, kF_FilterBackfaces), keepAll(all)
    {
    }
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override
    {
        ++hits;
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

constexpr size_t kSphereCasts = 10000;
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
            t.bvh->performConvexcast(&cb, from, to, -half, half);
            hits += cb.hits > 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)kSphereCasts);
}
BENCHMARK(BM_BulletTerrainSpheres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
