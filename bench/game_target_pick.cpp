// Target_PickOnScreen with 64 characters and 500 magic-target, obstacle and
// destroyable candidates, beside projecting the same points with
// RyViewProjectPoints alone.
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/spells/TargetRules.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/ryview.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
constexpr int kCharacters = 64;
constexpr int kCandidates = 500;

struct PickBench {
    RYCAMERA camera{};
    std::vector<CharacterInstance> characters = std::vector<CharacterInstance>(kCharacters);
    std::vector<CharacterInstance*> list;
    std::vector<PickCandidate> passes[kPickPasses];
    std::vector<float> points; // every candidate's point, for the plain projection
    int world = 0;
    // The caster's record: the lift ability (bit 24).
    CharacterParams params;
    CharListEntry entry;
    PickBench()
    {
        params.abilities[0] = 1u << 24;
        entry.params = &params;
        for (int i = 0; i < 16; ++i)
            camera.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        camera.fov = 3.14159265f / 2.0f;
        camera.aspect = 1.0f;
        camera.nearDist = 1.0f;
        camera.farDist = 100.0f;
        RyCameraUpdate(&camera, 0);
        uint32_t seed = 12345;
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (CharacterInstance& c : characters) {
            c.centre[0] = next(-8.0f, 8.0f);
            c.centre[1] = next(-3.0f, 3.0f);
            c.centre[2] = next(4.0f, 18.0f);
            list.push_back(&c);
            points.insert(points.end(), c.centre, c.centre + 3);
        }
        const uint8_t kinds[3] = {8, 6, 5};
        const int32_t passOf[3] = {kPickLiftTargets, kPickObstacles, kPickDestroyables};
        for (int i = 0; i < kCandidates; ++i) {
            PickCandidate p;
            p.point[0] = next(-8.0f, 8.0f);
            p.point[1] = next(-3.0f, 3.0f);
            p.point[2] = next(4.0f, 18.0f);
            p.kind = kinds[i % 3];
            passes[passOf[i % 3]].push_back(p);
            points.insert(points.end(), p.point, p.point + 3);
        }
    }
};
PickBench* gBench = nullptr;

void Install(PickBench& b)
{
    gBench = &b;
    PickServices s;
    s.candidates = [](int32_t pass, const CharacterInstance*, const PickCandidate** out) {
        *out = gBench->passes[pass].data();
        return static_cast<int32_t>(gBench->passes[pass].size());
    };
    s.aimPoint = [](const CharacterInstance*, float out[2]) {
        out[0] = 0.01f;
        out[1] = -0.02f;
        return 1;
    };
    gPickServices = s;
    // The points are projected with the current view: the bench's camera.
    GameFramework_SetViewCamera(nullptr, &b.camera, 0, 0);
    b.characters[0].entry = &b.entry;
    // The bench's characters are the character pool the pick walks, each live and visible.
    for (CharacterInstance& c : b.characters) {
        c.stateFlags |= 3u;
        c.visible = 1;
    }
    gCharacterInstances = b.characters.data();
    gCharacterCount = kCharacters;
}

void BM_TargetPickOnScreen(benchmark::State& state)
{
    static PickBench b;
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    const PickServices keptServices = gPickServices;
    RYCAMERA* const keptView = GameFramework_GetViewCamera(nullptr, 0);
    Install(b);
    TargetRecord out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Target_PickOnScreen(&b.world, b.list[0], nullptr, &out));
        benchmark::DoNotOptimize(out.object);
    }
    state.SetItemsProcessed(state.iterations() * (kCharacters + kCandidates));
    gPickServices = keptServices;
    GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}
BENCHMARK(BM_TargetPickOnScreen);

void BM_ProjectPointsOnly(benchmark::State& state)
{
    static PickBench b;
    std::vector<float> out(b.points.size());
    const int32_t n = static_cast<int32_t>(b.points.size() / 3);
    for (auto _ : state) {
        RyViewProjectPoints(&b.camera, out.data(), b.points.data(), nullptr, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectPointsOnly);

} // namespace
