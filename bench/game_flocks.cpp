// The flocks' frame: 16 placed flocks of 64 boids each, half of them free
// flying and half on the ground, following the flocking rules inside their
// containment and keeping away from 8 characters, per boid per frame; beside
// a plain loop that only integrates the same boid array (the floor).
#include "game/levels/Flocks.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "ry2api/rycore/ryrandom.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Times the flock update against a loop that only moves boids along their headings. Each benchmark
// constructs a Field, which saves the global flock services and character list, builds the flocks
// in its own buffer, installs eight characters and runs some frames as warm-up; its destructor
// restores the globals. Seeding the random generator first gives both runs the same starting
// state. Callers must check data, which stays null when the flocks could not be created.
constexpr int kFlocks = 16;
constexpr int kBoidsPerFlock = 64;
constexpr int kBoids = kFlocks * kBoidsPerFlock;
constexpr int kCharacters = 8;
constexpr float kFrame = 1.0f / 60.0f;

// The level's characters the flocks read.
CharacterInstance gCharacters[kCharacters];

struct Field {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 20);
    FlockLevelData* data = nullptr;
    // These member initialisers run before the constructor body, so they capture the globals
    // before it replaces them. The destructor can therefore restore them even when the constructor
    // returns early.
    FlockServices saved = gFlockServices;
    CharacterInstance* savedCharacters = gCharacterInstances;
    int32_t savedCount = gCharacterCount;

    Field()
    {
        RyRandSeed(1); // the same spread every run
        gFlockServices = FlockServices{};
        uint8_t* cursor = buffer.data();
        data = Flock_CreateLevelData(&cursor, buffer.data() + buffer.size(), kFlocks, kBoids, 0);
        if (!data)
            return;
        for (int i = 0; i < kFlocks; ++i) {
            FlockRecord& f = data->flocks[i];
            f = FlockRecord{};
            std::snprintf(f.name, sizeof f.name, "Flock%d", i);
            // Each flock owns a separate run of 64 boids in the shared array: flock 3 starts at
            // boid 192 and ends at 255.
            f.boids = data->boids + i * kBoidsPerFlock;
            f.boidCount = kBoidsPerFlock;
            // Odd-numbered flocks get the extra bit, which splits the sixteen into two groups of
            // eight; the other flags are common to both.
            f.flags = kFlockRules | kFlockSpawnSphere | kFlockReacts | (i % 2 ? 1u << 1 : 0u);
            f.home[0] = float(i % 4) * 30.0f;
            f.home[1] = 5.0f;
            f.home[2] = float(i / 4) * 30.0f;
            f.crowdLimit = 12;
            const float rules[5] = {1.0f, 3.0f, 1.0f, 1.0f, 3.0f};
            const float speed[5] = {2.0f, 1.5f, 3.0f, 1.0f, 0.3f};
            for (int k = 0; k < 5; ++k)
                f.rules[k] = rules[k], f.speed[k] = speed[k];
            f.wobbleA[0] = 1.0f, f.wobbleA[1] = 0.5f;
            f.spawnRadius = 10.0f;
            f.homingWeight = 0.01f;
            f.fleeScale = f.attractScale = 1.0f;
            ++data->flockCount;
            // Restart comes last, once the record has its boids, home, rules and spawn radius to
            // start from.
            Flock_Restart(&f);
        }
        for (int i = 0; i < kCharacters; ++i) {
            CharacterInstance& c = gCharacters[i];
            // Each character stands beside the home of one of the first eight flocks, 2 units off
            // in x and in z. That is about 2.8 from the centre, well inside the spawn radius of
            // 10, so these flocks have someone to react to.
            c.centre[0] = float(i % 4) * 30.0f + 2.0f;
            c.centre[1] = 5.0f;
            c.centre[2] = float(i / 4) * 30.0f + 2.0f;
            c.scaledRadius = 0.5f;
            c.stateFlags = 3;
            c.playerIndex = -1;
        }
        gCharacterInstances = gCharacters;
        gCharacterCount = kCharacters;
        // Sixty steps of 1/60 make one simulated second, run before timing starts.
        for (int k = 0; k < 60; ++k) // every boid released and under way
            Flock_UpdateAll(data, kFrame);
    }
    ~Field()
    {
        gFlockServices = saved;
        gCharacterInstances = savedCharacters;
        gCharacterCount = savedCount;
    }
};

void BM_FlockUpdateAll(benchmark::State& state)
{
    Field field;
    if (!field.data) {
        state.SkipWithError("no room for the flocks");
        return;
    }
    for (auto _ : state) {
        Flock_UpdateAll(field.data, kFrame);
        // Reading one boid's position keeps the compiler from treating the results as unused.
        benchmark::DoNotOptimize(field.data->boids[kBoids - 1].position[0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoids));
}
BENCHMARK(BM_FlockUpdateAll);

void BM_FlockIntegrateFloor(benchmark::State& state)
{
    Field field;
    if (!field.data) {
        state.SkipWithError("no room for the flocks");
        return;
    }
    FlockBoid* boids = field.data->boids;
    for (auto _ : state) {
        for (int i = 0; i < kBoids; ++i) {
            FlockBoid& b = boids[i];
            // Direction and speed are only read here, so they keep their warm-up values and just
            // the positions change.
            for (int k = 0; k < 3; ++k)
                b.position[k] += b.direction[k] * b.speed * kFrame;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoids));
}
BENCHMARK(BM_FlockIntegrateFloor);

} // namespace
