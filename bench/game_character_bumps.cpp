// The bump pass over 64 characters (all 2016 pairs) beside Bullet's dynamic
// tree broadphase finding the overlapping pairs of the same boxes.
#include "game/characters/CharacterBumps.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace {

// Both benchmarks start from the same crowd of overlapping boxes. The bump pass gets the character
// list, the box corners and a callback that only counts, so its pair counter is the average number
// of callbacks an iteration. The Bullet run keeps one proxy for each box and reports the size of
// the pair cache at the end.
constexpr int32_t kCount = 64;

// 64 characters on an 8 x 8 grid 0.9 apart, so that neighbours overlap.
struct Crowd {
    std::vector<CharacterInstance> characters = std::vector<CharacterInstance>(kCount);
    CharacterInstance* list[kCount] = {};
    float lo[kCount][3] = {}, hi[kCount][3] = {};

    Crowd()
    {
        for (int32_t i = 0; i < kCount; ++i) {
            CharacterInstance& c = characters[size_t(i)];
            c.identity = Character_Bit(i);
            c.index = int16_t(i);
            c.halfWidth = 0.5f;
            c.halfHeight = i % 2 ? 0.5f : 0.9f;
            // Standing on y = 0, boxes 1.0 wide at a spacing of 0.9 overlap their neighbours by
            // 0.1. Character 10 has its centre at (1.8, 0.9, 0.9), so its box runs from (1.3, 0,
            // 0.4) to (2.3, 1.8, 1.4).
            c.centre[0] = float(i % 8) * 0.9f;
            c.centre[1] = c.halfHeight;
            c.centre[2] = float(i / 8) * 0.9f;
            for (int axis = 0; axis < 3; ++axis) {
                const float extent = axis == 1 ? c.halfHeight : c.halfWidth;
                lo[i][axis] = c.centre[axis] - extent;
                hi[i][axis] = c.centre[axis] + extent;
            }
            list[i] = &c;
        }
    }
};

int64_t gBumps = 0;
int32_t CountPair(CharacterInstance*, CharacterInstance*)
{
    ++gBumps;
    return 0;
}

void BM_CharacterBumpSolve64(benchmark::State& state)
{
    Crowd crowd;
    // The library may call this function several times to settle on an iteration count, and bumps
    // left from an earlier call would inflate the average.
    gBumps = 0;
    for (auto _ : state) {
        Characters_BumpSolve(kCount, crowd.list, crowd.lo, crowd.hi, CountPair);
        benchmark::ClobberMemory();
    }
    state.counters["pairs"] = benchmark::Counter(double(gBumps) / double(state.iterations()));
    // 64 * 63 / 2 = 2016 items an iteration. The Bullet run reports the same figure, though its
    // tree doesn't test each pair, so that the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * (kCount * (kCount - 1) / 2));
}
BENCHMARK(BM_CharacterBumpSolve64);

// The same boxes in Bullet's broadphase: each round moves every box (as the
// characters do each frame) and finds the overlapping pairs.
void BM_BulletDbvtPairs64(benchmark::State& state)
{
    Crowd crowd;
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    auto dispatcherConfig = std::make_unique<btDefaultCollisionConfiguration>();
    auto dispatcher = std::make_unique<btCollisionDispatcher>(dispatcherConfig.get());
    std::vector<btBroadphaseProxy*> proxies;
    for (int32_t i = 0; i < kCount; ++i)
        proxies.push_back(broadphase->createProxy(btVector3(crowd.lo[i][0], crowd.lo[i][1], crowd.lo[i][2]),
                                                  btVector3(crowd.hi[i][0], crowd.hi[i][1], crowd.hi[i][2]), 0,
                                                  nullptr, 1, 1, dispatcher.get()));
    // Finds the initial pairs before timing, so the loop measures updates to a tree already in
    // use.
    broadphase->calculateOverlappingPairs(dispatcher.get());
    float shift = 0.0f;
    for (auto _ : state) {
        // Flips between 0 and 0.01, so each round really moves the boxes. They all shift by the
        // same amount, which leaves their overlaps with one another as they were.
        shift = shift == 0.0f ? 0.01f : 0.0f;
        for (int32_t i = 0; i < kCount; ++i)
            broadphase->setAabb(proxies[size_t(i)],
                                btVector3(crowd.lo[i][0] + shift, crowd.lo[i][1], crowd.lo[i][2]),
                                btVector3(crowd.hi[i][0] + shift, crowd.hi[i][1], crowd.hi[i][2]), dispatcher.get());
        broadphase->calculateOverlappingPairs(dispatcher.get());
        benchmark::DoNotOptimize(broadphase->getOverlappingPairCache()->getNumOverlappingPairs());
    }
    state.counters["pairs"] = double(broadphase->getOverlappingPairCache()->getNumOverlappingPairs());
    state.SetItemsProcessed(state.iterations() * (kCount * (kCount - 1) / 2));
    // destroyProxy needs the dispatcher, so the proxies go while it and the broadphase are still
    // alive.
    for (btBroadphaseProxy* p : proxies)
        broadphase->destroyProxy(p, dispatcher.get());
}
BENCHMARK(BM_BulletDbvtPairs64);

} // namespace
