#pragma once

// Stand-ins for the engine services that answer from the clock, the pads and
// the window, installed into the framework's service table for one test; the
// frame's begin, scene updates, shown bytes and render are the engine's own,
// read back from the engine (its open-frame word, real scenes, the views'
// recorded byte).

#include "gameapi/effects/objects/SpecialAnimators.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rytexanimset.h"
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
    std::vector<std::pair<void*, float>> itemUpdates;
    int hides = 0;
    std::vector<uint32_t> sleeps;
    // The engine frames the clock closed, and the open-frame word when the
    // count started: every frame the engine begins is either closed since or
    // still open.
    int framesClosed = 0;
    int32_t openAtStart = 0;

    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& call : calls)
            n += call == name;
        return n;
    }
    int BegunFrames() const { return framesClosed + RyInFrameCount - openAtStart; }
    void RestartBegunCount()
    {
        framesClosed = 0;
        openAtStart = RyInFrameCount;
    }
};

// An engine scene whose updates and shown byte read back: its one texture
// animation entry has no channels, so it only keeps the time the scene
// updates gave it (at the engine's scene rate of 1), and its display record,
// registered as drawable, keeps the byte the frame set (kUntouched until then).
struct FrameScene {
    static constexpr uint8_t kUntouched = 0xEE;
    FrameScene()
    {
        set.version = 4;
        set.count = 1;
        set.entries = &entry;
        scene.animTexSet = &set;
        display.scene = &scene;
        scene.displayRecord = &display;
        RySceneDisplayRegister(&display);
        display.visible = kUntouched;
    }
    ~FrameScene() { RySceneDisplayUnregister(&display); }
    FrameScene(const FrameScene&) = delete;
    FrameScene& operator=(const FrameScene&) = delete;

    RYSCENE* Scene() { return reinterpret_cast<RYSCENE*>(&scene); }
    float Time() const { return entry.time; }
    uint8_t Visible() const { return display.visible; }

    RyTexAnimEntry entry{};
    RyTexAnimSet set{};
    RyGScene scene;
    RySceneDisplay display{};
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
    // The clock's answer; like the engine's system update it closes the open frame.
    e.updateSystem = [] {
        if (RyInFrameCount > 0) {
            --RyInFrameCount;
            ++gRecorder->framesClosed;
        }
        return gRecorder->frameTime;
    };
    e.padUpdate = [](void**) { gRecorder->calls.push_back("padUpdate"); };
    e.quitIfRequested = [] { gRecorder->calls.push_back("quitIfRequested"); };
    e.hideMainWindow = [] { ++gRecorder->hides; };
    e.padActive = [](int32_t pad) { return pad >= 0 && pad < 4 && gRecorder->padActive[pad]; };
    e.padPresent = [](int32_t pad) { return pad >= 0 && pad < 4 && gRecorder->padActive[pad]; };
    e.padStopRumble = [](int32_t) { gRecorder->calls.push_back("padStopRumble"); };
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
        (void)parameter;
        ++renders;
        lastId = registration ? *registration : 0;
        lastRenderData = data;
        publishedDuringRender = gCurrentThingRenderData;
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
    ThingRenderData* lastRenderData = nullptr;
    ThingRenderData* publishedDuringRender = nullptr;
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
        // An engine frame stands begun, as between two frames of the program.
        savedInFrame = RyInFrameCount;
        RyInFrameCount = 1;
        recorder.RestartBegunCount();
        savedViewsRecorded = ryViewsRecorded;
        ryViewsRecorded = 0;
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
        ryViewsRecorded = savedViewsRecorded;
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
            SpecialAnimators_Destroy(slot.specialAnimators);
            slot.specialAnimators = nullptr;
        }
        gLevelEditor.slotsInUse = 0;
        gLevelEditor.lockWord = 0;
    }

    FrameworkRecorder recorder;
    FrameworkEngine saved{};
    RyFrameworkWords savedEngineWords{};
    int32_t savedInFrame = 0;
    uint8_t savedViewsRecorded = 0;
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
