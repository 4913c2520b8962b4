// The builder terrain's rebuilds: all 74 rows (five passes) with normals and a
// settle step over a 3 x 3 edit, beside a memcpy of the vertex bytes a full
// rebuild writes; the collision update over the whole grid with 500 resting
// bodies, beside the physics library's own broad-phase refresh of them; and
// the whole grid raised and flattened as one edit.
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/basics/GameRandom.h"
#include "physics/Agent.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineBodyState.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A randomised terrain whose row meshes write into engine memory.
struct TerrainRig {
    std::unique_ptr<BuilderTerrain> t = std::make_unique<BuilderTerrain>();
    // Owns the meshes that the terrain's rows hold as plain fill pointers; buffers does the same
    // for the vertex buffers added as their streams.
    std::vector<std::unique_ptr<RyRenderMesh>> meshes;
    std::vector<std::unique_ptr<RyVertexBuffer>> buffers;

    TerrainRig()
    {
        RyPrimInitFormats();
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(t.get(), nullptr, kTerrainDefaultGrid, 4, origin);
        for (auto& row : t->rowMeshes)
            for (int32_t pass = 0; pass < kTerrainPasses; ++pass) {
                auto mesh = std::make_unique<RyRenderMesh>();
                auto vb = std::make_unique<RyVertexBuffer>();
                RyRenderMeshConstruct(mesh.get(), &ryMeshDefaultArena, pass == 0 ? 1 : 0, 1, 0);
                RyVertexBufferCreate(vb.get(), RYVB_SYSTEM, kTerrainPassCapacity[pass],
                                     g_PrimVertexDecls[kTerrainVertexFormat].elements);
                RyRenderMeshAddStream(mesh.get(), vb.get());
                row[pass].fill = mesh.get();
                meshes.push_back(std::move(mesh));
                buffers.push_back(std::move(vb));
            }
        // The fixed seed keeps the heights the same from run to run, so that timings can be
        // compared.
        Game_SetRandomSeed(777);
        BuilderTerrain_Randomise(t.get(), 0);
        BuilderTerrain_FinishSettle(t.get());
    }
    // Adds up the vertex bytes of the rows as last built, at 32 bytes a vertex; a pass with no
    // built mesh counts as zero.
    uint32_t BuiltBytes() const
    {
        uint32_t n = 0;
        for (const auto& row : t->rowMeshes)
            for (const BuilderTerrainRowMesh& m : row)
                n += m.built ? m.built->vertexCount * 32 : 0;
        return n;
    }
};

// Built on first use, ahead of the caller's timed loop, and never deleted, so its destructors
// don't run at exit. The benchmarks that call it share one terrain, so edits made by one are seen
// by the next.
TerrainRig& Rig()
{
    static TerrainRig* rig = new TerrainRig();
    return *rig;
}

void BM_TerrainRebuildAllRows(benchmark::State& state)
{
    BuilderTerrain* t = Rig().t.get();
    for (auto _ : state) {
        // The normals call takes the last index (73) and the row build takes a size (74), so both
        // cover the whole grid.
        BuilderTerrain_SmoothNormals(t, 0, 0, 73, 73);
        BuilderTerrain_BuildRowMeshes(t, 0, 0, kTerrainStore, kTerrainStore);
    }
    state.counters["bytes"] = double(Rig().BuiltBytes());
}
BENCHMARK(BM_TerrainRebuildAllRows)->Unit(benchmark::kMicrosecond);

void BM_TerrainMemcpyOfTheRebuiltBytes(benchmark::State& state)
{
    BuilderTerrain* t = Rig().t.get();
    // Builds the rows first so that BuiltBytes has a size to report even when this benchmark is
    // run alone.
    BuilderTerrain_BuildRowMeshes(t, 0, 0, kTerrainStore, kTerrainStore);
    const uint32_t bytes = Rig().BuiltBytes();
    // Filling both buffers here touches their memory before timing starts, so the loop doesn't pay
    // for first-use page faults.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_TerrainMemcpyOfTheRebuiltBytes)->Unit(benchmark::kMicrosecond);

void BM_TerrainSettleStepOverAThreeByThreeEdit(benchmark::State& state)
{
    BuilderTerrain* t = Rig().t.get();
    int32_t delta = 1;
    for (auto _ : state) {
        BuilderTerrain_RaiseLowerArea(t, 30, 30, 3, 3, delta, 6, -18, 60);
        // dirtyRect holds the first and last index on one axis, then on the other, both inclusive,
        // while Settle takes two starts and two sizes. A span of 30 to 32 becomes 32 + 1 - 30 = 3
        // cells.
        const int32_t* r = t->dirtyRect;
        t->dirty = uint8_t(BuilderTerrain_Settle(t, 60, r[0], r[2], r[1] + 1 - r[0], r[3] + 1 - r[2]));
        // Alternating +1 and -1 makes successive edits undo each other, so the heights don't climb
        // with the iteration count.
        delta = -delta;
    }
}
BENCHMARK(BM_TerrainSettleStepOverAThreeByThreeEdit)->Unit(benchmark::kMicrosecond);

// An edit of the whole 74 x 74 grid as the player's tool makes one: the
// full area raised a step, settled and its rows rebuilt, then flattened
// back the same way.
void BM_TerrainRaiseAndFlattenTheFullGrid(benchmark::State& state)
{
    BuilderTerrain* t = Rig().t.get();
    const int32_t n = kTerrainStore;
    // Has to be called after each edit, because it reads the dirty rectangle as it stands at the
    // call. The settle covers that rectangle only, while the normals and rows are redone for the
    // whole grid.
    const auto settleAndRebuild = [t] {
        const int32_t* r = t->dirtyRect;
        t->dirty = uint8_t(BuilderTerrain_Settle(t, 60, r[0], r[2], r[1] + 1 - r[0], r[3] + 1 - r[2]));
        BuilderTerrain_SmoothNormals(t, 0, 0, kTerrainStore - 1, kTerrainStore - 1);
        BuilderTerrain_BuildRowMeshes(t, 0, 0, kTerrainStore, kTerrainStore);
    };
    for (auto _ : state) {
        BuilderTerrain_RaiseLowerArea(t, 0, 0, n, n, 1, 6, -18, 60);
        settleAndRebuild();
        BuilderTerrain_SetArea(t, 0, 0, n, n, 0, 6, 1);
        settleAndRebuild();
    }
    state.counters["cells"] = double(n * n);
}
BENCHMARK(BM_TerrainRaiseAndFlattenTheFullGrid)->Unit(benchmark::kMicrosecond);

// 500 small boxes resting on the terrain's tile map in a physics scene.
struct BodiesRig {
    std::unique_ptr<BuilderTerrain> t = std::make_unique<BuilderTerrain>();
    KineScene* scene = nullptr;
    std::vector<RigidBody*> bodies;

    BodiesRig()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(2048);
        WorldInfo* none = nullptr;
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(t.get(), none, kTerrainDefaultGrid, 4, origin);
        scene->AddEntity(t->body);
        for (int32_t n = 0; n < 500; ++n) {
            // Rows of 24, 0.9 apart in x and 1.0 apart in z, so the 0.1-wide boxes don't touch one
            // another. Body 25 is in column 1 of row 1, at x = -9.7536 + 0.2 + 0.9 = -8.6536 and z
            // = 9.7536 - 0.2 - 1.0 = 8.5536.
            const float x = origin[0] + 0.2f + 0.9f * float(n % 24), z = origin[2] - 0.2f - 1.0f * float(n / 24);
            auto* b = new RigidBody(MOTION_DYNAMIC);
            const KineVec4 half = KineVec(0.05f, 0.05f, 0.05f, 0.0f);
            b->SetGeom(new BoxGeom(half));
            if (b->state)
                b->state->SetBoxMass(1.0f, half);
            // A centre at 0.05 with a half height of 0.05 puts the underside at y = 0, just above
            // the terrain origin's -0.005.
            b->SetPosition(KineVec(x, 0.05f, z, 1.0f));
            scene->AddEntity(b);
            bodies.push_back(b);
        }
    }
};

BodiesRig& Bodies()
{
    static BodiesRig* rig = new BodiesRig();
    return *rig;
}

void BM_TerrainUpdateCollisionWith500Bodies(benchmark::State& state)
{
    // Nothing here steps the scene, so the bodies stay where they were placed and each iteration
    // meets the same layout.
    BuilderTerrain* t = Bodies().t.get();
    for (auto _ : state)
        BuilderTerrain_UpdateCollision(t, 0, 0, t->gridSize, t->gridSize);
}
BENCHMARK(BM_TerrainUpdateCollisionWith500Bodies)->Unit(benchmark::kMicrosecond);

void BM_TerrainBroadPhaseRefreshOf500Bodies(benchmark::State& state)
{
    BodiesRig& rig = Bodies();
    for (auto _ : state)
        for (RigidBody* b : rig.bodies)
            Entity::RefreshBroadPhase(b);
}
BENCHMARK(BM_TerrainBroadPhaseRefreshOf500Bodies)->Unit(benchmark::kMicrosecond);

} // namespace
