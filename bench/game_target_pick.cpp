// Target_PickOnScreen over 564 characters, beside projecting the same points
// with RyViewProjectPoints alone.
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
constexpr int kCharacters = 564;

// Holds a camera and characters with repeatable positions. list holds pointers into characters,
// which must therefore keep its size.
struct PickBench {
    RYCAMERA camera{};
    std::vector<CharacterInstance> characters = std::vector<CharacterInstance>(kCharacters);
    std::vector<CharacterInstance*> list;
    std::vector<float> points; // every character's point, for the plain projection
    int world = 0;
    // The caster's record.
    CharacterParams params;
    CharListEntry entry;
    PickBench()
    {
        entry.params = &params;
        // Sets elements 0, 5, 10 and 15, the diagonal, giving an identity matrix.
        for (int i = 0; i < 16; ++i)
            camera.world[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        camera.fov = 3.14159265f / 2.0f;
        camera.aspect = 1.0f;
        camera.nearDist = 1.0f;
        camera.farDist = 100.0f;
        RyCameraUpdate(&camera, 0);
        // The fixed seed gives both benchmarks' instances the same points.
        uint32_t seed = 12345;
        // Steps a generator that wraps at 32 bits, keeps the top 24 bits and divides by 2^24. The
        // fraction lies from 0 to just below 1, and 0.5 in the range -8 to 8 gives 0.
        auto next = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
        };
        for (CharacterInstance& c : characters) {
            c.centre[0] = next(-8.0f, 8.0f);
            c.centre[1] = next(-3.0f, 3.0f);
            c.centre[2] = next(4.0f, 18.0f);
            list.push_back(&c);
            // Appends x, y and z in a row, in the same order as characters, so point i starts at
            // index 3 * i.
            points.insert(points.end(), c.centre, c.centre + 3);
        }
    }
};
PickBench* gBench = nullptr;

// Redirects the game's globals to b, which must outlive their use. The caller has to save the old
// values first, because nothing is kept here.
void Install(PickBench& b)
{
    gBench = &b;
    PickServices s;
    // A fixed aim point slightly off zero, so the pick gets the same input each round; the lambda
    // captures nothing.
    s.aimPoint = [](const CharacterInstance*, float out[2]) {
        out[0] = 0.01f;
        out[1] = -0.02f;
        return 1;
    };
    gPickServices = s;
    // The points are projected with the current view: the bench's camera.
    GameFramework_SetViewCamera(nullptr, &b.camera, 0, 0);
    // The first character is the caster passed to the pick, so it alone gets the entry with the
    // parameters.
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
    // Saved before Install overwrites them and put back after the loop, so that later benchmarks
    // do not run with this one's camera and characters.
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
    // Items are characters, not picks: one pick counts as 564, which makes the rate comparable
    // with the projection alone.
    state.SetItemsProcessed(state.iterations() * kCharacters);
    gPickServices = keptServices;
    GameFramework_SetViewCamera(nullptr, keptView, 0, 0);
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}
BENCHMARK(BM_TargetPickOnScreen);

// Install is not needed here, since the camera and the points are passed directly and no
// characters are walked.
void BM_ProjectPointsOnly(benchmark::State& state)
{
    static PickBench b;
    std::vector<float> out(b.points.size());
    // Three floats make a point, so 1,692 floats give 564 points, and out has room for three
    // floats for each.
    const int32_t n = static_cast<int32_t>(b.points.size() / 3);
    for (auto _ : state) {
        RyViewProjectPoints(&b.camera, out.data(), b.points.data(), nullptr, n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ProjectPointsOnly);

} // namespace
