// Blasts_Update with eight live blasts over a level's 64 characters, beside
// a plain loop of the same sphere-overlap tests (and the boxes of 200 parts).
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/combat/Blasts.h"
#include "game/basics/GameMaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {
constexpr int kCharacters = 64;
constexpr int kParts = 200;

struct BlastScene {
    std::vector<CharacterInstance> characters;
    std::vector<float> parts; // x y z per flying part
    BlastScene() : characters(kCharacters), parts(kParts * 3)
    {
        for (int i = 0; i < kCharacters; ++i) {
            CharacterInstance& c = characters[i];
            c.stateFlags = kCharInUse | kCharActive;
            c.playerIndex = -1;
            c.typeBlock.action.id = -1;
            c.centre[0] = static_cast<float>(i % 8) * 1.5f;
            c.centre[2] = static_cast<float>(i / 8) * 1.5f;
            c.scaledRadius = 0.4f;
            c.halfHeight = 0.8f;
            for (int k = 0; k < 3; ++k) {
                c.boxMin[k] = c.centre[k] - 0.8f;
                c.boxMax[k] = c.centre[k] + 0.8f;
            }
        }
        for (int i = 0; i < kParts; ++i) {
            parts[i * 3] = static_cast<float>(i % 20) * 0.6f;
            parts[i * 3 + 1] = 0.5f;
            parts[i * 3 + 2] = static_cast<float>(i / 20) * 1.2f;
        }
    }
};

// Eight blasts held half grown (radius 3, so 1.5 now; push only, so every
// character is tested every frame).
void AddBlasts()
{
    Blasts_Clear();
    for (int i = 0; i < kBlastRing; ++i) {
        const float at[3] = {static_cast<float>(i) * 1.5f, 0.0f, static_cast<float>(i) * 1.5f};
        Blast_Add(at, 3.0f, 1.0f, nullptr, -1, kBlastPush | kBlastParts, 255);
    }
}

void BM_BlastsUpdate(benchmark::State& state)
{
    BlastScene scene;
    // The scene's characters are the level's; no bolt types are loaded, so
    // the flying-part test finds nothing at once.
    CharacterInstance* const savedCharacters = gCharacterInstances;
    const int32_t savedCount = gCharacterCount;
    gCharacterInstances = scene.characters.data();
    gCharacterCount = kCharacters;
    AddBlasts();
    Game_FrameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        for (int i = 0; i < kBlastRing; ++i)
            Blasts_Get(i)->age = 0.5f;
        Blasts_Update();
        benchmark::ClobberMemory();
    }
    gCharacterInstances = savedCharacters;
    gCharacterCount = savedCount;
    Blasts_Clear();
}
BENCHMARK(BM_BlastsUpdate);

// The same overlap tests as a plain loop: boxes and ellipsoids of 64 characters, boxes of 200 parts.
void BM_PlainOverlapLoop(benchmark::State& state)
{
    BlastScene scene;
    float centres[kBlastRing][3];
    for (int i = 0; i < kBlastRing; ++i) {
        centres[i][0] = centres[i][2] = static_cast<float>(i) * 1.5f;
        centres[i][1] = 0.0f;
    }
    const float r = 3.0f * (0.5f + 1.0f / 60.0f);
    for (auto _ : state) {
        int32_t reached = 0;
        for (int b = 0; b < kBlastRing; ++b) {
            const float* c0 = centres[b];
            for (CharacterInstance& c : scene.characters) {
                bool inBox = true;
                for (int k = 0; k < 3; ++k)
                    inBox = inBox && c.boxMax[k] >= c0[k] - r && c.boxMin[k] <= c0[k] + r;
                if (inBox && Math_EllipsoidsOverlap(c.centre, c.scaledRadius, c.halfHeight, c0, r, r)) {
                    const float dx = c.centre[0] - c0[0], dz = c.centre[2] - c0[2];
                    const float l = std::sqrt(dx * dx + dz * dz);
                    if (l > 0.0f) {
                        c.push[0] = 2.0f * dx / l;
                        c.push[2] = 2.0f * dz / l;
                    }
                    ++reached;
                }
            }
            for (int i = 0; i < kParts; ++i) {
                const float* p = &scene.parts[i * 3];
                bool in = true;
                for (int k = 0; k < 3; ++k)
                    in = in && p[k] >= c0[k] - r && p[k] <= c0[k] + r;
                reached += in;
            }
        }
        benchmark::DoNotOptimize(reached);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainOverlapLoop);

} // namespace
