// ".par" reading of 128 version-20 definitions beside a plain read and copy
// of the same file, and the part update with all 192 parts flying and
// predicting their hits, against a plane and against a level mesh in the
// physics world, beside one physics ray cast per part per frame (the cost
// the 0.1 s prediction window saves).
#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/KdTerrain.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/KdTreeBuilder.h"

#include "bench/BenchFileCopy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> OneHundredTwentyEightDefs()
{
    static std::vector<std::string> names(128);
    std::vector<partest::ParDef> defs(128);
    for (size_t i = 0; i < defs.size(); ++i) {
        names[i] = "Def" + std::to_string(i);
        defs[i].name = names[i].c_str();
        defs[i].hitPart = "Def0";
    }
    return partest::ParFile(20, defs).b;
}

void BM_ParLoad128Defs(benchmark::State& state)
{
    std::vector<uint8_t> bytes = OneHundredTwentyEightDefs();
    for (auto _ : state) {
        TimedFx_Reset();
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
        BufferedDataFile_Open("par", 0);
        benchmark::DoNotOptimize(TimedFx_ReadStream(0, nullptr, 0));
        BufferedDataFile_Close();
    }
    TimedFx_Reset();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ParLoad128Defs);

void BM_ParPlainReadAndCopy(benchmark::State& state)
{
    Bench_PlainReadAndCopy(state, OneHundredTwentyEightDefs(), ".par");
}
BENCHMARK(BM_ParPlainReadAndCopy);


// Every part in the air, thrown up again when it has come down: a grid of
// 16 columns at the spacing from the corner (x0, z0), at heights from y0.
void Rethrow(float spacing, float x0, float y0, float z0, float bounce)
{
    for (int32_t i = 0; i < effectParts.count; ++i) {
        EffectPart& p = effectParts.parts[i];
        if ((p.flags & PART_STATE_LIVE) && !(p.flags & PART_STATE_REST))
            continue;
        const float at[3] = {x0 + float(i % 16) * spacing, y0 + float(i % 7), z0 + float(i / 16) * spacing};
        const float v[3] = {1.0f, 6.0f, -0.5f};
        PartDesc d = partModule.defaults;
        d.position = at;
        d.velocity = v;
        d.gravity = -9.8f;
        d.bounce = bounce;
        d.flags = PART_SPIN | PART_TUMBLE;
        d.spinBase[1] = 4000;
        Part_Create(&d, 0);
    }
}

void BM_PartsUpdate192Flying(benchmark::State& state)
{
    const EffectPartPool savedPool = effectParts;
    const PartSweepSettings savedSweep = partSweep;
    std::vector<uint8_t> memory(sizeof(EffectPart) * PART_POOL_SIZE + 16);
    uint8_t* bump = memory.data();
    Parts_Init(PART_POOL_SIZE, &bump, memory.data() + memory.size(), 0);
    partSweep.cast = partest::GroundCast;
    int64_t frames = 0;
    for (auto _ : state) {
        Rethrow(1.0f, 0.0f, 2.0f, 0.0f, partModule.defaults.bounce);
        Parts_Update(1.0f / 60.0f);
        ++frames;
    }
    state.SetItemsProcessed(frames);
    Parts_Reset();
    effectParts = savedPool;
    partSweep = savedSweep;
    TimedFx_Reset();
}
BENCHMARK(BM_PartsUpdate192Flying);

// A rolling 100 x 100 m height field of 20,000 triangles as the level's
// fixed collision mesh, in a physics world the collision queries use.
struct LevelMesh {
    kinetest::KdTestMesh mesh;
    KineScene world{1024};
    RigidBody* ground = nullptr;
    LevelMesh()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        mesh = kinetest::KdTestHeightField(
            100, 100, 1.0f, [](float x, float z) { return std::sin(x * 0.3f) * 0.5f + std::cos(z * 0.21f) * 0.5f; },
            false, 6);
        ground = new RigidBody(MOTION_FIXED);
        ground->SetGeom(new KdTerrain(mesh.Desc()));
        KineMatrix at = KineIdentity();
        at.row[3] = KineVec(-50.0f, -1.0f, -50.0f);
        ground->SetMatrix(at);
        world.AddEntity(ground);
    }
};
LevelMesh& Level()
{
    static LevelMesh level;
    return level;
}

// The pool of 192 parts over the level mesh, the real sweep, and the
// globals given back afterwards.
class MeshRun {
public:
    MeshRun() : savedWorld_(Collision_GetWorld()), savedPool_(effectParts), savedSweep_(partSweep)
    {
        Collision_SetWorld(&Level().world);
        partSweep = PartSweepSettings{};
        memory_.resize(sizeof(EffectPart) * PART_POOL_SIZE + 16);
        uint8_t* bump = memory_.data();
        Parts_Init(PART_POOL_SIZE, &bump, memory_.data() + memory_.size(), 0);
    }
    ~MeshRun()
    {
        Parts_Reset();
        effectParts = savedPool_;
        partSweep = savedSweep_;
        TimedFx_Reset();
        Collision_SetWorld(savedWorld_);
    }

private:
    KineScene* savedWorld_;
    EffectPartPool savedPool_;
    PartSweepSettings savedSweep_;
    std::vector<uint8_t> memory_;
};

void BM_PartsUpdate192OnALevelMesh(benchmark::State& state)
{
    MeshRun run;
    int64_t frames = 0;
    for (auto _ : state) {
        Rethrow(2.0f, -16.0f, 3.0f, -12.0f, 0.2f);
        Parts_Update(1.0f / 60.0f);
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PartsUpdate192OnALevelMesh);

// What the update would cost if every part cast its frame's path through the
// world instead of predicting 0.1 s ahead: the same parts, moved the same
// way, with one ray cast each per frame on top.
void BM_PartsUpdate192PlusOneRayCastEach(benchmark::State& state)
{
    MeshRun run;
    int64_t frames = 0, hits = 0;
    for (auto _ : state) {
        Rethrow(2.0f, -16.0f, 3.0f, -12.0f, 0.2f);
        Parts_Update(1.0f / 60.0f);
        for (int32_t i = 0; i < effectParts.count; ++i) {
            const EffectPart& p = effectParts.parts[i];
            float d[3] = {p.velocity[0] / 60.0f, p.velocity[1] / 60.0f - 0.05f, p.velocity[2] / 60.0f};
            hits += Collision_CastRay(p.position, d, 0.0f, 0.0f, 0, 0xFFFFFFFFu, 0xFFFFFFFFu) != 0;
        }
        ++frames;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_PartsUpdate192PlusOneRayCastEach);

} // namespace
