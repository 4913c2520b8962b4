// One framework frame (120 occupied scene slots, 8 active containers with 64
// animated items each, no imposed page) on the engine services, beside the
// same frame over a bridge table of empty functions: the ratio of the two is
// what the real services cost the frame. Services that need a running engine
// and window (the system update, frame begin, render, pads, quit test) are
// left empty in both.
#include "bench/FrameworkEngineQuiet.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerItem.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/rycore/ryframe.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kContainers = 8;
constexpr int kItems = 64;

uint32_t gItemSteps = 0;

void StepItem(LevelContainerItem*, float) { ++gItemSteps; }

// The engine's own services, but for those that need a running engine.
FrameworkEngine RealEngine()
{
    const FrameworkEngine empty = FrameworkEngine_Quiet();
    FrameworkEngine e = FrameworkEngine_Defaults();
    e.updateSystem = empty.updateSystem;
    e.padUpdate = empty.padUpdate;
    e.quitIfRequested = empty.quitIfRequested;
    return e;
}

struct World {
    std::unique_ptr<GameFramework> framework = std::make_unique<GameFramework>();
    std::vector<LevelContainer*> containers;
    std::vector<LevelContainerItem> items = std::vector<LevelContainerItem>(size_t(kContainers) * kItems);
    std::vector<RyGScene> scenes = std::vector<RyGScene>(kSceneSlotCount);
    std::vector<RySceneDisplay> displays = std::vector<RySceneDisplay>(kSceneSlotCount);

    World()
    {
        for (int c = 0; c < kContainers; ++c) {
            LevelContainer* container = LevelContainer_Create("Level", nullptr);
            containers.push_back(container);
            framework->levelContainers.active.Append(container);
            for (int i = 0; i < kItems; ++i) {
                LevelContainerItem& item = items[size_t(c) * kItems + size_t(i)];
                item.active = 1;
                item.update = StepItem;
                container->animatedItems.Append(&item);
            }
        }
        for (int s = 0; s < kSceneSlotCount; ++s) {
            displays[size_t(s)].scene = &scenes[size_t(s)];
            scenes[size_t(s)].displayRecord = &displays[size_t(s)];
            RySceneDisplayRegister(&displays[size_t(s)]);
            SceneSlot& slot = gLevelEditor.slots[s];
            slot.state = kSceneSlotScene;
            slot.scene = reinterpret_cast<RYSCENE*>(&scenes[size_t(s)]);
            slot.container = containers[size_t(s % kContainers)];
            slot.flags = 1 | 8; // update, visible
        }
    }
    ~World()
    {
        for (int s = 0; s < kSceneSlotCount; ++s) {
            RySceneDisplayUnregister(&displays[size_t(s)]);
            SceneSlot& slot = gLevelEditor.slots[s];
            slot.state = kSceneSlotFree;
            slot.scene = nullptr;
            slot.container = nullptr;
            slot.flags = 0;
        }
        for (LevelContainer* container : containers) {
            while (LevelContainerItem* item = container->animatedItems.First())
                container->animatedItems.Unlink(item);
            framework->levelContainers.active.Unlink(container);
            delete container;
        }
        framework.reset();
    }
};

void RunFrames(benchmark::State& state, const FrameworkEngine& engine)
{
    const FrameworkEngine saved = gFrameworkEngine;
    GameFramework* const previous = gGameFramework;
    // An engine frame stands begun: the stubbed update never closes it, so every frame reads the clock.
    const int32_t inFrame = RyInFrameCount;
    RyInFrameCount = 1;
    gFrameworkEngine = engine;
    {
        World world;
        for (auto _ : state)
            benchmark::DoNotOptimize(world.framework->RunFrame());
    }
    RyInFrameCount = inFrame;
    gGameFramework = previous;
    gFrameworkEngine = saved;
    state.SetItemsProcessed(state.iterations());
}

void BM_FrameworkFrameRealServices(benchmark::State& state)
{
    RunFrames(state, RealEngine());
}
BENCHMARK(BM_FrameworkFrameRealServices);

void BM_FrameworkFrameEmptyBridge(benchmark::State& state)
{
    RunFrames(state, FrameworkEngine_Quiet());
}
BENCHMARK(BM_FrameworkFrameEmptyBridge);

} // namespace
