// The AI character pass for 32 goodies and 32 baddies on a physics scene with
// a wall, beside the two sight rays a frame casts made directly on the scene
// (the pass's bookkeeping is the difference); and the attack order for 16
// attackers on each of two players beside std::sort of the same two lists.
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

AISystem gBenchSystem{};
CharListEntry gBenchEntry;
// One parameter record shared by the 64 characters through gBenchEntry, so a change here reaches
// them all at once.
CharacterParams gBenchParams;

KineMatrix At(float x, float y, float z)
{
    // No rotation; the translation sits in row 3 of the matrix.
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

struct AILevel {
    // Publishes the scene, the pool and the AI system through the game's globals, because the pass
    // takes no level as an argument. Only one AILevel may therefore exist at a time.
    AILevel()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        floor = kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), At(0, -1, 0), 0.0f);
        wall = kinetest::MakeBoxBody(KineVec(2, 5, 0.5f, 0), At(0, 5, 0), 0.0f);
        scene->AddEntity(floor);
        scene->AddEntity(wall);
        gCharacterLevel.physics = scene;
        Collision_SetWorld(scene);
        pool = CharacterPool_Create(nullptr);
        gCharacterLevel.pool = pool;
        gCharacterInstances = pool->instances;
        gBenchEntry.params = &gBenchParams;
        Game_FrameTime = 1.0f / 60.0f;
        gLevelAISystem = &gBenchSystem;
        // Starts from a fresh sight state so that nothing carries over from an earlier benchmark
        // run; the two truce fields must be set after this reset.
        gCharacterSight = CharacterSightState{};
        gCharacterSight.truce = 0;
        gCharacterSight.truceLock = 1;
        // Goodies in a row at z = -3, baddies facing them at z = +3; the wall hides a few pairs.
        for (int32_t i = 0; i < 64; ++i) {
            CharacterInstance* c = CharacterPool_Alloc(pool);
            c->entry = &gBenchEntry;
            c->stateFlags |= kCharStateMask;
            c->playerIndex = -1;
            const bool baddie = i >= 32;
            if (baddie)
                c->sideFlags |= kCharSideBaddie | kCharAIControlled;
            else
                c->sideFlags |= kCharAIControlled;
            // Goodie i and baddie i + 32 share an x between -16 and 15: character 40 gets 40 % 32
            // - 16 = -8. The most distant opposing pair is 31 apart in x and 6 in z, about 31.6
            // units, so the viewRange of 40 covers every opposing pair.
            c->centre[0] = c->position[0] = float(i % 32) - 16.0f;
            c->centre[1] = 1.0f;
            c->centre[2] = c->position[2] = baddie ? 3.0f : -3.0f;
            c->viewRange = 40.0f;
            c->maxViewHeight = c->minViewHeight = 5.0f;
            c->halfHeight = 0.5f;
            c->sched |= kSchedAttackOrder;
            // A distance far beyond the size of this level, so a real measurement will be smaller
            // than the starting value.
            c->ai.targetDistance = c->ai.nextTargetDistance = c->ai.nearestDistance = 1.0e9f;
        }
        gCharacterCount = 64;
    }
    // Takes the globals off the scene and the pool before those are freed, and removes both bodies
    // from the scene before deleting them. gLevelAISystem may keep its pointer, since gBenchSystem
    // has static storage.
    ~AILevel()
    {
        Collision_SetWorld(nullptr);
        gCharacterLevel = CharacterLevel{};
        CharacterPool_Destroy(pool);
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
        scene->RemoveEntity(floor);
        scene->RemoveEntity(wall);
        delete floor;
        delete wall;
        delete scene;
    }
    KineScene* scene;
    RigidBody* floor;
    RigidBody* wall;
    CharacterPool* pool;
};

void BM_AICharacterPass64(benchmark::State& state)
{
    // Built outside the timed loop, so the set-up of scene and pool isn't measured.
    AILevel level;
    for (auto _ : state) {
        AIGame_CharacterPass(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AICharacterPass64);

// The two sight rays of a frame, cast straight on the scene.
void BM_AIPassSightRaysDirect(benchmark::State& state)
{
    AILevel level;
    int32_t k = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < 2; ++r, ++k) {
            // k steps through the goodies first and moves on one baddie after every 32 rays: k =
            // 33 pairs goodie 1 with instance 33. The 1,024 pairs repeat after 512 iterations. The
            // indices rely on the pool handing out instances in order from 0.
            const CharacterInstance& a = level.pool->instances[k % 32];
            const CharacterInstance& b = level.pool->instances[32 + (k / 32) % 32];
            // The full offset from one centre to the other, not a unit direction, so its length is
            // the distance between the two.
            float d[3] = {b.centre[0] - a.centre[0], b.centre[1] - a.centre[1], b.centre[2] - a.centre[2]};
            benchmark::DoNotOptimize(Collision_CastRay(a.centre, d, 0.0f, 1.0f, 0, 0, 0xFFFF));
        }
    }
}
BENCHMARK(BM_AIPassSightRaysDirect);

struct TwoPlayers {
    // The players must be allocated first: the attackers read PlayerSlots for their target and
    // position, and the sort benchmark starts its walk at instance 2.
    TwoPlayers()
    {
        pool = CharacterPool_Create(nullptr);
        gCharacterInstances = pool->instances;
        for (int32_t p = 0; p < 2; ++p) {
            CharacterInstance* c = CharacterPool_Alloc(pool);
            c->playerIndex = int8_t(p);
            c->controlling = c;
            // Attackers stand at most 11 units from their player in x, so with the players 50
            // apart the two groups don't overlap.
            c->centre[0] = p ? 50.0f : 0.0f;
            PlayerSlots[p] = c;
        }
        for (int32_t i = 0; i < 32; ++i) {
            CharacterInstance* c = CharacterPool_Alloc(pool);
            c->stateFlags |= kCharStateMask;
            c->sched |= kSchedAttackOrder;
            c->ai.target = PlayerSlots[i & 1];
            // Scattered distances so the ranking has work to do.
            c->centre[0] = PlayerSlots[i & 1]->centre[0] + float((i * 7919) % 23) - 11.0f;
            c->centre[2] = float((i * 104729) % 17) - 8.0f;
        }
        // Two players and 32 attackers; alternating on i & 1 gives each player 16.
        gCharacterCount = 34;
    }
    ~TwoPlayers()
    {
        // The slots point into the pool, so they are cleared before it goes.
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        CharacterPool_Destroy(pool);
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
    }
    CharacterPool* pool;
};

void BM_AttackOrderUpdate2x16(benchmark::State& state)
{
    TwoPlayers level;
    for (auto _ : state) {
        AttackOrder_Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AttackOrderUpdate2x16);

// The same two lists of 16 gathered and sorted by squared distance.
void BM_AttackListsStdSort2x16(benchmark::State& state)
{
    TwoPlayers level;
    // Kept outside the loop: clear() leaves the capacity in place, so later iterations gather
    // without allocating.
    std::vector<std::pair<float, CharacterInstance*>> lists[2];
    for (auto _ : state) {
        for (auto& l : lists)
            l.clear();
        for (int32_t i = 2; i < gCharacterCount; ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            // Whatever doesn't target player 0 counts for player 1, which holds because TwoPlayers
            // gives every attacker one of the two.
            const int32_t p = c.ai.target == PlayerSlots[0] ? 0 : 1;
            const float dx = c.centre[0] - PlayerSlots[p]->centre[0], dz = c.centre[2] - PlayerSlots[p]->centre[2];
            lists[p].push_back({dx * dx + dz * dz, &c});
        }
        // Compares the distance only, never the pointer, so attackers at equal distance may come
        // out in either order.
        for (auto& l : lists)
            std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AttackListsStdSort2x16);

} // namespace
