#include "gameapi/FrameworkEngine.h"
#include "gameapi/GameFramework.h"
#include "gameapi/LevelContainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Thing : public BaseThing {
public:
    const char* GetName() const override { return "BenchThing"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override
    {
        sum += data->frameTime + static_cast<float>(*registration + parameter);
    }
    float sum = 0.0f;
};

class Listener : public IFrameworkEventListener {
public:
    Listener() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)event;
        count += type & 1;
        return 1;
    }
    uint32_t count = 0;
};

// The engine's services as quiet stubs: the benchmarks measure the framework.
FrameworkEngine QuietEngine()
{
    FrameworkEngine e = FrameworkEngine_Defaults();
    e.setArguments = [](int32_t*, char***) {};
    e.addEventCallback = [](void (*)(uint32_t, RyApiEventData*)) {};
    e.frameBegun = [] { return true; };
    e.requestTimerReset = [] {};
    e.updateSystem = [] { return 1.0f / 60.0f; };
    e.beginFrame = [] { return 1; };
    e.updateDampingFactors = [](float) {};
    e.padUpdate = [](void**) {};
    e.serviceMemoryReports = [] {};
    e.levelFreeze = [] { return uint8_t(0); };
    e.levelStep = [] { return 0.0f; };
    e.visibilityOverride = [] { return uint8_t(0); };
    e.sceneUpdate = [](RYSCENE*, float) {};
    e.setSceneVisible = [](RYSCENE*, uint8_t) {};
    e.clearPlaceableFlags = [](LevelContainer*, uint32_t) {};
    e.renderFrame = [] {};
    e.quitIfRequested = [] {};
    e.setImposed = [](uint8_t) {};
    e.setLayerVisible = [](int32_t, uint8_t) {};
    return e;
}

struct Setup {
    Setup(int things, int listenerCount)
    {
        gFrameworkEngine = QuietEngine();
        framework = std::make_unique<GameFramework>();
        container = std::make_unique<LevelContainer>("Global", nullptr);
        framework->levelContainers.active.Append(container.get());
        thingStore = std::make_unique<Thing[]>(things);
        for (int i = 0; i < things; ++i) {
            LevelContainer::AddThing(container.get(), &thingStore[i]);
            thingStore[i].thingFlags = 0;
            const int32_t id = i % 97;
            framework->levelContainers.AddProcessThing(&thingStore[i], &id, 0);
        }
        listenerStore = std::make_unique<Listener[]>(listenerCount);
        for (int i = 0; i < listenerCount; ++i)
            CMListBase::PushBack(&framework->listeners, &listenerStore[i]);
    }
    ~Setup()
    {
        framework->levelContainers.active.Unlink(container.get());
        listenerStore.reset();
        framework.reset();
        gFrameworkEngine = FrameworkEngine_Defaults();
    }
    std::unique_ptr<GameFramework> framework;
    std::unique_ptr<LevelContainer> container;
    std::unique_ptr<Thing[]> thingStore;
    std::unique_ptr<Listener[]> listenerStore;
};

// One framework frame with 1000 things and 200 listeners (engine render a stub).
void BM_FrameworkFrame(benchmark::State& state)
{
    Setup setup(1000, 200);
    for (auto _ : state) {
        // The start-up notice makes the frame dispatch once to the listeners.
        gFrameworkThing.startupState.store(7);
        benchmark::DoNotOptimize(setup.framework->RunFrame());
    }
}
BENCHMARK(BM_FrameworkFrame)->Unit(benchmark::kMicrosecond);

// The same 1200 virtual calls in a plain loop.
void BM_PlainVirtualCalls(benchmark::State& state)
{
    std::vector<std::unique_ptr<BaseThing>> things;
    for (int i = 0; i < 1000; ++i)
        things.push_back(std::make_unique<Thing>());
    std::vector<std::unique_ptr<IFrameworkEventListener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>());
    ThingProcessData data;
    const int32_t id = 1;
    for (auto _ : state) {
        for (auto& thing : things)
            thing->Update(&data, &id, 0);
        for (auto& listener : listeners)
            benchmark::DoNotOptimize(listener->HandleEvent(0x400B, &data));
    }
}
BENCHMARK(BM_PlainVirtualCalls)->Unit(benchmark::kMicrosecond);

// One event to 200 listeners.
void BM_Dispatch200(benchmark::State& state)
{
    Setup setup(0, 200);
    ThingEventData event;
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameworkListenerList_Dispatch(&setup.framework->listeners, 0x4001, &event));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatch200);

void BM_Plain200(benchmark::State& state)
{
    std::vector<std::unique_ptr<IFrameworkEventListener>> listeners;
    for (int i = 0; i < 200; ++i)
        listeners.push_back(std::make_unique<Listener>());
    ThingEventData event;
    for (auto _ : state) {
        int32_t result = 1;
        for (auto& listener : listeners)
            result &= listener->HandleEvent(0x4001, &event);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Plain200);

} // namespace
