// The per-frame draw state of 64 characters beside 64 plain 4 x 4 products of
// the engine maths, and the blob shadows of 64 characters with five shadow
// locators each beside the same 320 rays cast directly on the physics scene.
#include "game/characters/BlobShadows.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Two fixtures of work are timed against plain baselines here: the draw-state update against bare
// matrix products, and the shadow pass against the same rays cast by hand. DrawPool fills the
// global pool, the camera and, on request, a physics world before the timed loop, so set-up is not
// measured. The code under test takes no level argument and works through those globals. This
// entry and its parameters are shared by the whole pool, so a change to them reaches all 64
// characters.
CharListEntry gDrawEntry;
CharacterParams gDrawParams;

// Owns the level for one benchmark run. It writes to globals that the destructor resets, so two of
// these must not be alive at once.
struct DrawPool {
    explicit DrawPool(bool floor)
    {
        gDrawEntry.params = &gDrawParams;
        // The low five bits are set, one for each of the locators 0 to 4 whose matrices are filled
        // in below.
        gDrawParams.shadowLocators = 0x1F;
        gDrawParams.blobShadowSize = 0.4f;
        gDrawParams.blobShadowAlpha = 128;
        // Without a floor, scene and ground stay null, and the destructor tests scene before
        // touching either.
        if (floor) {
            KineAgentTable_Fill();
            KineSolver::Create();
            scene = new KineScene(1280);
            KineMatrix at = KineIdentity();
            at.row[3] = KineVec(0, -1, 0);
            ground = kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), at, 0.0f);
            scene->AddEntity(ground);
            Collision_SetWorld(scene);
        }
        pool = CharacterPool_Create(nullptr);
        // Character_AllocInstance takes no pool argument, so the new pool is made the level's pool
        // before the first allocation.
        gCharacterLevel.pool = pool;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance* c = Character_AllocInstance();
            c->stateFlags |= kCharInUse | kCharActive;
            c->entry = &gDrawEntry;
            c->record = &model.record; // its shadow locators are the model's 0..4
            c->playerIndex = -1;
            c->scale = 1.0f;
            c->visible = 1;
            c->bodyHeight = 1.0f;
            c->halfHeight = 0.5f;
            // The largest yaw is 63 * 997 = 62811, which still fits 16 bits, so the 64 headings
            // are distinct.
            c->yaw = static_cast<uint16_t>(i * 997);
            c->pitch = static_cast<uint16_t>(i * 13);
            c->placementByte = 0;
            c->typeBlock.action.id = -1;
            c->groundHeight = 0.0f;
            c->reflectionPlane = 2000000.0f;
            // An 8 by 8 grid, 2 units apart: x runs from -8 to 6 and z from 0 to 14. Character 10
            // stands at x -4, z 2.
            c->position[0] = static_cast<float>(i % 8) * 2.0f - 8.0f;
            c->position[2] = static_cast<float>(i / 8) * 2.0f;
            for (int32_t l = 0; l < 5; ++l) {
                // Elements 12 to 14 are the translation of the 4 x 4 matrix. The five locators lie
                // 0.1 apart along x, at height 0.3.
                c->typeBlock.locators[l][12] = c->position[0] + 0.1f * static_cast<float>(l);
                c->typeBlock.locators[l][13] = 0.3f;
                c->typeBlock.locators[l][14] = c->position[2];
            }
        }
        RyBillboardsInit();
        RYCAMERA cam{};
        std::memcpy(cam.world, RyMtxIdentity, sizeof cam.world);
        cam.world[13] = 3.0f;
        cam.world[14] = -12.0f;
        cam.fov = 1.2f;
        cam.aspect = 0.75f;
        cam.nearDist = 0.1f;
        cam.farDist = 500.0f;
        RyCameraSet(&ryFrameState, &cam, 0);
    }
    ~DrawPool()
    {
        // The collision queries let go of the scene before it is deleted below.
        Collision_SetWorld(nullptr);
        CharacterPool_Destroy(pool);
        // The ground leaves the scene before it is deleted, and the scene goes last.
        if (scene) {
            scene->RemoveEntity(ground);
            delete ground;
            delete scene;
        }
        // The globals still refer to the destroyed pool; clearing them lets the next fixture start
        // from nothing.
        gCharacterLevel = CharacterLevel{};
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
    }
    // The instances point at this model's record, and as a member it outlives the destructor body
    // that destroys the pool.
    game::test::LocatorModel model{5};
    CharacterPool* pool = nullptr;
    KineScene* scene = nullptr;
    Entity* ground = nullptr;
};

void BM_UpdateDrawState64(benchmark::State& state)
{
    DrawPool level(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(Characters_UpdateDrawState());
}
BENCHMARK(BM_UpdateDrawState64);

void BM_MatrixProducts64(benchmark::State& state)
{
    float a[16], b[16], out[64][16];
    std::memcpy(a, RyMtxIdentity, sizeof a);
    std::memcpy(b, RyMtxIdentity, sizeof b);
    a[1] = 0.5f;
    b[12] = 3.0f;
    for (auto _ : state) {
        // The two operands differ from the identity in one element each, and the 64 results go to
        // separate matrices.
        for (auto& o : out)
            RyMtxMulFull(o, a, b);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatrixProducts64);

void BM_QueueShadows64x5(benchmark::State& state)
{
    DrawPool level(true);
    for (auto _ : state) {
        // Emptied on each pass, so the queue does not carry billboards over from one iteration to
        // the next.
        ryRenderQueues.billboardCount = 0;
        Characters_PrepareShadows();
        Characters_QueueShadows();
        benchmark::DoNotOptimize(ryRenderQueues.billboardCount);
    }
}
BENCHMARK(BM_QueueShadows64x5);

void BM_Rays320(benchmark::State& state)
{
    DrawPool level(true);
    for (auto _ : state) {
        int32_t hits = 0;
        // 64 characters times five locators gives the 320 rays.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            for (int32_t l = 0; l < 5; ++l) {
                const float* at = &level.pool->instances[i].typeBlock.locators[l][12];
                // The ray starts at 0.3 + 0.25 = 0.55 and runs 2 units down to -1.45, past the
                // centre of the floor box at -1, so it reaches the floor.
                const float start[3] = {at[0], at[1] + 0.25f, at[2]};
                float along[3] = {0.0f, -2.0f, 0.0f};
                hits += Collision_CastRay(start, along, 0.0f, 1.0f, 0, 0, 0xFFFF);
            }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_Rays320);

} // namespace
