#pragma once

// Recording stand-ins for the engine and neighbour services the framework
// calls, installed into the framework's service table for one test.

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct FrameworkRecorder {
    // Answers.
    float frameTime = 1.0f / 30.0f;
    bool padActive[4] = {};
    float engineSeconds = 0.0f;

    // Records.
    std::vector<std::string> calls;
    std::vector<std::pair<RYSCENE*, float>> sceneUpdates;
    std::vector<std::pair<void*, float>> itemUpdates;
    std::vector<std::pair<RYSCENE*, int>> sceneVisible;
    int beginFrames = 0;
    int renders = 0;
    int hides = 0;
    ThingRenderData* renderData = nullptr;
    std::vector<uint32_t> sleeps;

    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == name;
        return n;
    }
};

inline FrameworkRecorder* gRecorder = nullptr;

// The framework globals' effects thing (the globals are built when the
// process has none yet), with its under-pages switch and last engine frame.
inline GlobalEffects& FrameworkTest_GlobalEffects()
{
    if (!FrameworkGlobals_Get())
        FrameworkGlobals_Initialise(1, 0xFFFF);
    return FrameworkGlobals_Get()->globalEffects;
}

inline FrameworkEngine RecordingEngine()
{
    FrameworkEngine e = FrameworkEngine_Defaults();
    e.updateSystem = [] { return gRecorder->frameTime; };
    e.beginFrame = [] {
        ++gRecorder->beginFrames;
        return 1;
    };
    e.padUpdate = [](void**) { gRecorder->calls.push_back("padUpdate"); };
    e.sceneUpdate = [](RYSCENE* scene, float time) { gRecorder->sceneUpdates.emplace_back(scene, time); };
    e.setSceneVisible = [](RYSCENE* scene, uint8_t visible) { gRecorder->sceneVisible.emplace_back(scene, visible); };
    e.renderFrame = [] {
        ++gRecorder->renders;
        gRecorder->renderData = gCurrentThingRenderData;
    };
    e.quitIfRequested = [] { gRecorder->calls.push_back("quitIfRequested"); };
    e.hideMainWindow = [] { ++gRecorder->hides; };
    e.padActive = [](int32_t pad) { return pad >= 0 && pad < 4 && gRecorder->padActive[pad]; };
    e.padPresent = [](int32_t pad) { return pad >= 0 && pad < 4 && gRecorder->padActive[pad]; };
    e.padStopRumble = [](int32_t) { gRecorder->calls.push_back("padStopRumble"); };
    e.drawScreenGrab = [](FrameworkScreenGrabThing*) { gRecorder->calls.push_back("drawScreenGrab"); };
    e.sleep = [](uint32_t milliseconds) { gRecorder->sleeps.push_back(milliseconds); };
    e.engineSeconds = [] { return gRecorder->engineSeconds; };
    return e;
}

// An animated item's own update: records the item and its step time.
inline void RecordItemUpdate(LevelContainerItem* item, float time) { gRecorder->itemUpdates.emplace_back(item, time); }

// A thing that records its passes.
class RecordingThing : public BaseThing {
public:
    explicit RecordingThing(std::vector<std::string>* log = nullptr, std::string name = "thing")
        : log(log), name(std::move(name))
    {
    }
    const char* GetName() const override { return "RecordingThing"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)event;
        events.push_back(type);
        containerDuringEvent = gCurrentLevelContainer;
        return answer;
    }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override
    {
        (void)parameter;
        ++updates;
        lastPaused = data->paused;
        lastId = registration ? *registration : 0;
        containerDuringUpdate = gCurrentLevelContainer;
        if (log)
            log->push_back(name);
    }
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override
    {
        (void)data;
        (void)parameter;
        ++renders;
        lastId = registration ? *registration : 0;
        if (log)
            log->push_back(name);
    }

    std::vector<std::string>* log;
    std::string name;
    std::vector<uint32_t> events;
    int32_t answer = 1;
    int updates = 0;
    int renders = 0;
    int32_t lastPaused = -1;
    int32_t lastId = 0;
    LevelContainer* containerDuringUpdate = nullptr;
    LevelContainer* containerDuringEvent = nullptr;
};

// Installs the recorder and builds a framework; puts everything back after.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRecorder = &recorder;
        saved = gFrameworkEngine;
        gFrameworkEngine = RecordingEngine();
        // The engine's words start clear (level step, freeze, visibility override, timer reset, refused saves).
        savedEngineWords = ryFrameworkWords;
        ryFrameworkWords = RyFrameworkWords{};
        // An engine frame stands begun: the recorded update system never closes it.
        savedInFrame = RyInFrameCount;
        RyInFrameCount = 1;
        ResetSceneTable();
        gFrameworkThing.startupState.store(-1);
        kept = new ry::test::FrameworkGlobalsKept;
        framework = new GameFramework;
    }
    void TearDown() override
    {
        delete framework;
        delete kept;
        ResetSceneTable();
        ryFrameworkWords = savedEngineWords;
        RyInFrameCount = savedInFrame;
        gFrameworkEngine = saved;
        gRecorder = nullptr;
    }
    static void ResetSceneTable()
    {
        for (SceneSlot& slot : gLevelEditor.slots) {
            slot.state = kSceneSlotFree;
            slot.name[0] = 0;
            slot.path[0] = 0;
            slot.resource.resource = nullptr;
            slot.scene = nullptr;
            slot.instance = nullptr;
            slot.container = nullptr;
            slot.flags = 0;
        }
        gLevelEditor.slotsInUse = 0;
        gLevelEditor.lockWord = 0;
    }

    FrameworkRecorder recorder;
    FrameworkEngine saved{};
    RyFrameworkWords savedEngineWords{};
    int32_t savedInFrame = 0;
    GameFramework* framework = nullptr;
    ry::test::FrameworkGlobalsKept* kept = nullptr;
};

// A framework whose "Global" container is active.
class GlobalContainerTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        global = LevelContainer_Create("Global", nullptr);
        framework->levelContainers.globalContainer = global;
        framework->levelContainers.active.Append(global);
    }
    void TearDown() override
    {
        framework->levelContainers.active.Unlink(global);
        framework->levelContainers.globalContainer = nullptr;
        delete global;
        FrameworkTest::TearDown();
    }
    LevelContainer* global = nullptr;
};

// A system page that records the framework's notices to it.
class RecordingPage : public ImposedState {
public:
    explicit RecordingPage(int32_t priority) : ImposedState(priority) {}
    int32_t HandleMessage(int32_t code) override
    {
        codes.push_back(code);
        return 1;
    }
    std::vector<int32_t> codes;
};
