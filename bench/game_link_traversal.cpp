// LinkTraversal_Update for 64 AI characters in the airborne mode of a jump
// link, beside a plain loop of the same arrival distance tests.
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/characters/LinkTraversal.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIRoute.h"
#include "gameapi/ai/Brain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {
constexpr int kCharacters = 64;

AILinkState gLink;

struct LinkScene {
    std::unique_ptr<CharacterInstance[]> characters;
    ConvexLink links[kCharacters];
    std::unique_ptr<Brain> brains[kCharacters];
    CharacterInstance* keptInstances = gCharacterInstances;
    int32_t keptCount = gCharacterCount;
    LinkScene() : characters(std::make_unique<CharacterInstance[]>(kCharacterPoolSize))
    {
        gCharacterInstances = characters.get();
        gCharacterCount = kCharacters;
        Game_FrameTime = 1.0f / 30.0f;
        gLink.link = &gLink;
        gLink.objectBound = 1;
        gLink.flags = 1;
        gLink.destRadius = 0.5f;
        gLink.height = 1.0f;
        static const LinkUpdateHandler updates[] = {LinkTraversal_UpdateAirborne};
        gLinkTraversalTables = LinkTraversalTables{nullptr, updates, 1, nullptr, 512, 1024};
        gLinkFlagBits = LinkFlagBits{};
        gLinkFlagBits.jump = 1;
        gLinkFlagBits.ledgeMove = 128;
        // The default camera culls nothing: every landing point is in view, so nobody warps.
        for (int i = 0; i < kCharacters; ++i) {
            CharacterInstance& c = characters[i];
            brains[i] = std::make_unique<Brain>(&c.ai.creature);
            c.brain = brains[i].get();
            c.stateFlags = 3u;
            c.typeBlock.action.id = -1;
            c.position[0] = static_cast<float>(i % 8) * 4.0f;
            c.position[1] = 1.0f;
            c.position[2] = static_cast<float>(i / 8) * 4.0f;
            // Each character's route stands at its own link, ending three units ahead of it.
            ConvexLink& l = links[i];
            for (int k = 0; k < 3; ++k)
                l.min[k] = l.rootPosition[k] = c.position[k];
            l.max[0] = l.destPosition[0] = c.position[0] + 3.0f;
            l.max[2] = l.destPosition[2] = c.position[2];
            l.max[1] = l.destPosition[1] = 0.0f;
            l.rootRadius = 0.5f;
            l.destRadius = gLink.destRadius;
            l.destHeight = gLink.height;
            l.required = gLink.flags;
            AIRoute_CreateForBrain(c.brain);
            auto* point = new AIRoutePoint;
            point->item = &l;
            point->radius = 0.5f;
            c.brain->route->AppendPoint(point);
            c.brain->route->current = point;
        }
    }
    // The pool the scene stood in for comes back when it goes.
    ~LinkScene()
    {
        for (int i = 0; i < kCharacters; ++i)
            characters[i].brain = nullptr;
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
    }
    // Every character airborne towards its landing point, as a jump leaves it.
    void Launch()
    {
        for (int i = 0; i < kCharacters; ++i) {
            CharacterInstance& c = characters[i];
            const float target[3] = {c.position[0] + 3.0f, 0.0f, c.position[2]};
            LinkTraversal_StartMode(&c, 0, target, nullptr);
            c.typeBlock.action.id = 0;
        }
    }
};

void BM_LinkTraversalUpdate(benchmark::State& state)
{
    LinkScene scene;
    scene.Launch();
    gFixedActions.jump = 0; // in the Jump action: the traversal goes on
    int32_t going = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i)
            going += LinkTraversal_Update(nullptr, &scene.characters[i]);
        benchmark::DoNotOptimize(going);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_LinkTraversalUpdate);

// The same horizontal and height tests against each character's landing point, without the dispatch.
void BM_PlainArrivalTests(benchmark::State& state)
{
    LinkScene scene;
    int32_t arrived = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCharacters; ++i) {
            const CharacterInstance& c = scene.characters[i];
            const float dest[3] = {c.position[0] + 3.0f, 0.0f, c.position[2]};
            const float dx = c.position[0] - dest[0], dz = c.position[2] - dest[2];
            const bool near = std::sqrt(dx * dx + dz * dz) <= gLink.destRadius;
            const bool level = !(dest[1] - 0.05f - gLink.destRadius > c.position[1]) &&
                               !(c.position[1] > dest[1] + gLink.height + 0.05f + gLink.destRadius);
            arrived += near && level;
        }
        benchmark::DoNotOptimize(arrived);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainArrivalTests);
} // namespace
