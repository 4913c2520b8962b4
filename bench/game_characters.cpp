// The character finder over a full pool of 64 beside a plain loop over the 64
// centre points, and moving and teleporting 64 characters with bodies in a
// physics scene beside the physics library's own calls on the same bodies.
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "physics/Agent.h"
#include "physics/Character.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Searches and moves over a full pool of 64 characters are each timed beside a bare equivalent.
// FullPool places the characters on a grid and gives them physics bodies only when asked: the
// search runs do without, the move runs need them. The four move benchmarks share MoveAll and
// differ just in the callable they pass, so their loops and target positions are the same. This
// one entry serves all the characters.
CharListEntry gEntry;

// A full level: 64 active characters spread over a square, optionally with bodies.
struct FullPool {
    // With bodies false the scene stays null and no physics is set up at all.
    explicit FullPool(bool bodies)
    {
        if (bodies) {
            KineAgentTable_Fill();
            KineSolver::Create();
            scene = new KineScene(1280);
            // The level's scene is set before the loop below creates bodies for it.
            gCharacterLevel.physics = scene;
        }
        pool = CharacterPool_Create(nullptr);
        gCharacterLevel.pool = pool;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance* c = Character_AllocInstance();
            c->entry = &gEntry;
            c->playerIndex = -1;
            c->baseRadius = 0.3f;
            // An 8 by 8 grid 3 units apart, with x and z from 0 to 21. MoveAll starts from the
            // same grid.
            const float p[3] = {static_cast<float>(i % 8) * 3.0f, 0.0f, static_cast<float>(i / 8) * 3.0f};
            Character_SetCapsuleFromEntry(c);
            Character_UpdateScaledSizes(c);
            if (bodies) {
                Character_CreatePhysicsBody(c);
                Character_ResetPhysicsBody(c, 1);
            }
            // Placed last, once the capsule, the sizes and any body exist.
            Character_PlaceAt(c, p, 0, 0);
        }
    }
    ~FullPool()
    {
        // The characters are removed while the pool and the scene are both alive, as their bodies
        // may still be in that scene.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            Character_Remove(nullptr, &pool->instances[i]);
        CharacterPool_Destroy(pool);
        // Null when no bodies were asked for, and deleting null does nothing.
        delete scene;
        gCharacterLevel = CharacterLevel{};
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
    }
    CharacterPool* pool = nullptr;
    KineScene* scene = nullptr;
};

void BM_FindNearest(benchmark::State& state)
{
    FullPool level(false);
    // Lies inside the grid, nearest to character 35 at x 9, z 12: its squared distance is 1.69 +
    // 0.09 = 1.78, against 2.98 for the neighbour at x 12.
    const float point[3] = {10.3f, 0.0f, 11.7f};
    for (auto _ : state) {
        CharacterInstance* c = Characters_FindNearest(point, nullptr, 0, 0.0f, 0.0f, 0, -1, -1, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_FindNearest);

void BM_FindNearestPlainLoop(benchmark::State& state)
{
    FullPool level(false);
    // The centres are copied into a packed array before timing, so the loop reads 12 bytes per
    // character and never touches the large records.
    float centres[kCharacterPoolSize][3];
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        for (int32_t k = 0; k < 3; ++k)
            centres[i][k] = level.pool->instances[i].centre[k];
    const float point[3] = {10.3f, 0.0f, 11.7f};
    for (auto _ : state) {
        int32_t best = -1;
        float bestDist = 1.0e8f;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            const float dx = centres[i][0] - point[0], dy = centres[i][1] - point[1], dz = centres[i][2] - point[2];
            const float d = dx * dx + dy * dy + dz * dz;
            // Compares squared distances, which needs no square root. The strict test keeps the
            // lowest index when two are equally near.
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_FindNearestPlainLoop);

// Moves all 64 characters a little further each iteration through one call.
template <class Move>
void MoveAll(benchmark::State& state, Move move)
{
    FullPool level(true);
    float t = 0.0f;
    for (auto _ : state) {
        // The offset keeps growing, so no iteration repeats the last one's positions. It is the
        // same for all characters, so the grid shifts along x and keeps its spacing.
        t += 0.01f;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            const float p[3] = {static_cast<float>(i % 8) * 3.0f + t, 0.0f, static_cast<float>(i / 8) * 3.0f};
            // The level is passed along because the remove-and-add variant needs its scene; the
            // others ignore it.
            move(level, &level.pool->instances[i], p);
        }
    }
}

// The body's own position: the feet raised by the capsule bottom.
KineVec4 BodyPoint(const float* p) { return KineVec(p[0], p[1] - 0.5f, p[2], 1.0f); }

void BM_SetPosition64(benchmark::State& state)
{
    MoveAll(state, [](FullPool&, CharacterInstance* c, const float* p) { Character_SetPosition(c, p); });
}
BENCHMARK(BM_SetPosition64);

// Writes to the body alone and leaves the character record's own position as it was, so the
// difference from BM_SetPosition64 is the game side's work.
void BM_PhysicsSetPosition64(benchmark::State& state)
{
    MoveAll(state, [](FullPool&, CharacterInstance* c, const float* p) { c->body->SetPosition(BodyPoint(p)); });
}
BENCHMARK(BM_PhysicsSetPosition64);

void BM_Teleport64(benchmark::State& state)
{
    MoveAll(state, [](FullPool&, CharacterInstance* c, const float* p) { Character_Teleport(c, p); });
}
BENCHMARK(BM_Teleport64);

void BM_PhysicsRemoveAddEntity64(benchmark::State& state)
{
    MoveAll(state, [](FullPool& level, CharacterInstance* c, const float* p) {
        // The body is out of the scene while its position changes, then goes back in at the new
        // place.
        level.scene->RemoveEntity(c->body);
        c->body->SetPosition(BodyPoint(p));
        level.scene->AddEntity(c->body);
    });
}
BENCHMARK(BM_PhysicsRemoveAddEntity64);

} // namespace
