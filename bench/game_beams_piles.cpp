// Beam tracing of 20 lamps, each through a chain of 10 receivers among 200,
// over a physics scene whose only geometry is the floor, beside the same
// number of bare ray casts on that scene; and the build-it late update of 50
// piles of 200 bricks with a brick in flight, beside a plain loop blending the
// same start and end matrices.
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoMatrixBlend.h"
#include "game/basics/GameMaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/KineScene.h"
#include "physics/testing/BoxBody.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {
constexpr int kLamps = 20;
constexpr int kChain = 10;
constexpr int kPiles = 50;
constexpr int kBricks = 200;

struct Floor {
    KineScene scene{64};
    RigidBody* floor = nullptr;
    Floor()
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec(0, -0.25f, 0);
        floor = kinetest::MakeBoxBody(KineVec(100, 0.25f, 100, 0), pose, 0.0f);
        scene.AddEntity(floor);
        Collision_SetWorld(&scene);
    }
    ~Floor()
    {
        Collision_SetWorld(nullptr);
        scene.RemoveEntity(floor);
        delete floor;
    }
};

struct Beams {
    GizmoLightBeamManager manager;
    std::vector<GizmoLightBeam*> lamps;
    GizmoLightBeam* Add(uint32_t flags, float x, float z, uint16_t yaw)
    {
        auto* g = static_cast<GizmoLightBeam*>(manager.NewGizmo(nullptr, nullptr, 0));
        g->manager = &manager;
        g->position[0] = x;
        g->position[1] = 0.5f;
        g->position[2] = z;
        g->angleY = yaw;
        g->lightFlags = flags;
        manager.gizmos.Append(g);
        g->Reset(nullptr);
        return g;
    }
    Beams()
    {
        for (int l = 0; l < kLamps; ++l) {
            const float x = 3.0f * static_cast<float>(l);
            lamps.push_back(Add(kLightLamp, x, 0.0f, 0));
            for (int r = 1; r <= kChain; ++r)
                Add(kLightReceiver | kLightRearFacing | kLightRedirect, x, -1.5f * static_cast<float>(r), 0);
        }
    }
    ~Beams()
    {
        while (GizmoBase* g = manager.gizmos.First()) {
            manager.gizmos.Unlink(g);
            delete g;
        }
    }
};

void BM_TraceTwentyLampChains(benchmark::State& state)
{
    Floor floor;
    Beams beams;
    for (auto _ : state)
        for (GizmoLightBeam* lamp : beams.lamps)
            GizmoLightBeam_Trace(&beams.manager, nullptr, lamp);
    int segments = 0;
    for (const LightSegment* s = &beams.lamps[0]->segment; s; s = GizmoLightBeam_NextSegment(s))
        ++segments;
    state.counters["segments"] = segments;
    state.SetItemsProcessed(state.iterations() * kLamps);
}
BENCHMARK(BM_TraceTwentyLampChains);

void BM_BareRaysOfTheSameCount(benchmark::State& state)
{
    Floor floor;
    // One ray per segment of every chain, each the length a segment reaches.
    for (auto _ : state)
        for (int l = 0; l < kLamps; ++l)
            for (int r = 0; r < kChain; ++r) {
                const float start[3] = {3.0f * static_cast<float>(l), 0.5f, -1.5f * static_cast<float>(r) - 0.1f};
                float d[3] = {0.0f, 0.0f, -1.25f};
                benchmark::DoNotOptimize(Collision_CastRay(start, d, 0.0f, 0.0f, 0, 0, 0xFFFFu));
            }
    state.SetItemsProcessed(state.iterations() * kLamps);
}
BENCHMARK(BM_BareRaysOfTheSameCount);

// 50 piles on a level of their own, each pile's set naming the same 200
// animated level objects in a 20 by 10 grid.
struct Piles {
    WorldInfo level;
    gizmo_test::LevelAnimSets anims{level};
    GizmoBuildItManager manager;
    std::vector<GizmoBuildIt*> piles;
    Piles()
    {
        std::vector<GizmoObjectRef> refs(kBricks);
        for (int i = 0; i < kBricks; ++i) {
            std::snprintf(refs[static_cast<size_t>(i)].name, sizeof refs[0].name, "brick%d", i);
            refs[static_cast<size_t>(i)].a = 1.0f;
            refs[static_cast<size_t>(i)].b = 1.0e9f;
            anims.Add(refs[static_cast<size_t>(i)].name, 24, 0.5f * static_cast<float>(i % 20), 0.0f,
                      0.5f * static_cast<float>(i / 20));
        }
        for (int p = 0; p < kPiles; ++p) {
            auto* pile = static_cast<GizmoBuildIt*>(manager.NewGizmo(&level, nullptr, 0));
            pile->manager = &manager;
            for (const GizmoObjectRef& ref : refs)
                GizmoBuildIt_AddSetObject(pile->animSet, ref, pile->name);
            manager.gizmos.Append(pile);
            pile->Reset(&level);
            piles.push_back(pile);
        }
    }
    ~Piles()
    {
        // The piles let go of their sets before the level's animation system goes.
        while (GizmoBase* g = manager.gizmos.First()) {
            manager.gizmos.Unlink(g);
            delete g;
        }
    }
};

void BM_BuildItLateUpdateFiftyPiles(benchmark::State& state)
{
    Piles piles;
    Game_FrameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        for (GizmoBuildIt* p : piles.piles) {
            p->assembling = 1;
            // Keep every pile in flight: a brick never lands.
            p->timer = p->pieceTime = kBuildItFlight;
            p->placedCount = kBricks / 2;
        }
        piles.manager.PostUpdate(nullptr, 1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kPiles * kBricks);
}
BENCHMARK(BM_BuildItLateUpdateFiftyPiles);

void BM_PlainBlendOfTheSameMatrices(benchmark::State& state)
{
    Piles piles;
    float out[16];
    for (auto _ : state)
        for (GizmoBuildIt* p : piles.piles)
            for (GizBuildItItem& b : p->pieces->entries) {
                Gizmo_BlendMatrix(b.startMatrix, b.endMatrix, 0.5f, out);
                benchmark::DoNotOptimize(out[13]);
            }
    state.SetItemsProcessed(state.iterations() * kPiles * kBricks);
}
BENCHMARK(BM_PlainBlendOfTheSameMatrices);
} // namespace
