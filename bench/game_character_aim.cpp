// Choosing an aim target over a full pool of 64 beside a plain nearest-in-cone
// loop over the same 64 centre points.
#include "game/characters/AimTarget.h"
#include "game/characters/CharacterPool.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Both benchmarks build the same pool, with the shooter in slot 0 and baddies in the rest, and
// look along +z from the world origin. One calls the game's own search; the other scans a compact
// copy of the centres and so shows the cost of the geometry alone.
CharListEntry gAimEntry;

struct AimPool {
    AimPool()
    {
        pool = CharacterPool_Create(nullptr);
        // Character_AllocInstance takes no pool argument, so the global is set before the first
        // call.
        gCharacterLevel.pool = pool;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance* c = Character_AllocInstance();
            c->stateFlags |= kCharInUse | kCharActive;
            c->entry = &gAimEntry;
            c->playerIndex = -1;
            c->sideFlags = i == 0 ? 0 : kCharSideBaddie;
            c->typeBlock.action.id = -1;
            // Eight columns centred on x = 0, with rows 1.3 apart in z. Character 10 is in column
            // 2 of row 1, at x = -1.5, z = 1.8.
            c->centre[0] = static_cast<float>(i % 8) - 3.5f;
            c->centre[2] = static_cast<float>(i / 8) * 1.3f + 0.5f;
        }
    }
    ~AimPool()
    {
        // The benchmark functions can be run several times over, so the globals are reset for the
        // next pool.
        CharacterPool_Destroy(pool);
        gCharacterLevel = CharacterLevel{};
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
    }
    CharacterPool* pool = nullptr;
};

void BM_FindAimTarget64(benchmark::State& state)
{
    AimPool level;
    CharacterInstance* shooter = &level.pool->instances[0];
    const float origin[3] = {0, 0, 0};
    const float forward[3] = {0, 0, 1};
    for (auto _ : state)
        benchmark::DoNotOptimize(Character_FindAimTarget(shooter, origin, forward, 20.0f, 400.0f, 0, 1, 0, -1, 0.0f,
                                                         nullptr, 0, 8192));
}
BENCHMARK(BM_FindAimTarget64);

void BM_NearestInConePlainLoop(benchmark::State& state)
{
    AimPool level;
    float centres[kCharacterPoolSize][3];
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        for (int32_t k = 0; k < 3; ++k)
            centres[i][k] = level.pool->instances[i].centre[k];
    const float cosine = std::cos(3.14159265f / 4.0f);
    for (auto _ : state) {
        int32_t best = -1;
        float limit = 400.0f;
        for (int32_t i = 1; i < kCharacterPoolSize; ++i) {
            const float* c = centres[i];
            const float d2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
            // The limit is a squared distance, 20 units at first, and shrinks to the best match so
            // far. Rejecting zero avoids a division by zero below.
            if (!(d2 < limit) || d2 <= 0.0f)
                continue;
            if (c[2] / std::sqrt(d2) > cosine) {
                best = i;
                limit = d2;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_NearestInConePlainLoop);

} // namespace
