#include "gameapi/framework/FrameworkEngine.h"

#include "gameapi/framework/FrameworkAPIMenu.h"

#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainerItem.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/memory/MemoryManager.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryview.h"
#include "tools/testmain/FreshProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The recorder in place, then the services under test back on the engine's
// own: the frame reads and writes the real engine words.
class RealEngine : public GlobalContainerTest {
protected:
    void SetUp() override
    {
        GlobalContainerTest::SetUp();
        // Just these entries go back to the real services. The others stay with the recorder,
        // which is why a test can still set recorder.frameTime or count the padStopRumble calls.
        const FrameworkEngine real = FrameworkEngine_Defaults();
        FrameworkEngine& e = gFrameworkEngine;
        e.padActive = real.padActive;
        e.padPresent = real.padPresent;
        e.sleep = real.sleep;
        // The words are saved whole and then cleared, so each test starts from default engine
        // words whatever an earlier one wrote.
        savedWords = ryFrameworkWords;
        ryFrameworkWords = RyFrameworkWords{};
        RyPadRecordsReset();
    }
    void TearDown() override
    {
        ryFrameworkWords = savedWords;
        RyPadRecordsReset();
        GlobalContainerTest::TearDown();
    }
    RyFrameworkWords savedWords{};
};

// The item's update is a plain function pointer with no object behind it, so the calls collect in
// a static. It outlives each test, hence the clear before every new expectation.
struct Steps {
    static inline std::vector<std::pair<LevelContainerItem*, float>> calls;
    static void Record(LevelContainerItem* item, float time) { calls.emplace_back(item, time); }
};

TEST_F(RealEngine, ItemsStepFrozenWithTimeZeroPausedOnlyByTheOverrideAndOtherwiseByTheLevelStep)
{
    LevelContainerItem withCallback, without;
    withCallback.active = without.active = 1;
    withCallback.update = Steps::Record;
    withCallback.user = 42;
    // Both items go into the list, but the one without a callback must be passed over: every
    // expected list below holds a single call.
    global->animatedItems.Append(&withCallback);
    global->animatedItems.Append(&without);
    Steps::calls.clear();
    using Call = std::pair<LevelContainerItem*, float>;

    // Freeze and pause are both set here, and the freeze decides: the callback still runs, with
    // time 0 in place of the 0.04 step.
    RySetLevelStep(0.04f);
    RySetLevelFreeze(1);
    framework->frame.paused = 1;
    framework->RunFrame();
    EXPECT_EQ(Steps::calls, (std::vector<Call>{{&withCallback, 0.0f}}));

    RySetLevelFreeze(0);
    Steps::calls.clear();
    framework->RunFrame();
    EXPECT_TRUE(Steps::calls.empty()) << "paused without the override";
    // The list is still empty from the paused frame, so the one call found next comes from the
    // override alone, with the full 0.04 step.
    RySetVisibilityOverride(1);
    framework->RunFrame();
    EXPECT_EQ(Steps::calls, (std::vector<Call>{{&withCallback, 0.04f}}));

    RySetVisibilityOverride(0);
    framework->frame.paused = 0;
    Steps::calls.clear();
    framework->RunFrame();
    EXPECT_EQ(Steps::calls, (std::vector<Call>{{&withCallback, 0.04f}}));
    EXPECT_EQ(withCallback.user, 42u);
    LevelContainerItem_Update(nullptr, 1.0f); // nothing to step
    // The items are locals, so they must leave the container's list before the test returns.
    global->animatedItems.Unlink(&withCallback);
    global->animatedItems.Unlink(&without);
}

TEST_F(RealEngine, TheFrameServicesReportsRequestsTheTimerResetAndSetsTheImposedWords)
{
    MemoryManager manager("FrameReports");
    alignas(16) static uint8_t buffer[1024];
    uint8_t* cursor = buffer;
    uint8_t* end = buffer + sizeof buffer;
    MemoryManager_SetRange(&manager, &cursor, &end); // links it into the managers' list
    manager.requests[0] = manager.requests[1] = manager.requests[2] = 1;
    framework->frame.timerResetRequest = 1;
    framework->RunFrame();
    // The OR is zero only if all three request words were cleared, so one check covers them.
    EXPECT_EQ(manager.requests[0] | manager.requests[1] | manager.requests[2], 0);
    EXPECT_EQ(RyGetTimerResetRequest(), 1u);
    EXPECT_EQ(framework->frame.timerResetRequest, 0);
    EXPECT_EQ(RyGetImposed(), 0);

    // Imposed, with the particles under the pages: the step once per engine frame.
    struct Page : ImposedState {
        Page() : ImposedState(1) {}
        int32_t HandleMessage(int32_t) override { return 1; }
    } page;
    framework->screenGrab.state = FrameworkScreenGrabThing::kGrabbed;
    framework->impose.Impose(&page);
    GlobalEffects& effects = FrameworkTest_GlobalEffects();
    const uint8_t savedUnderPages = effects.particlesUnderPages;
    const uint32_t savedCounter = RyFrameCounter.load();
    effects.particlesUnderPages = 1;
    recorder.frameTime = 0.05f;
    // One past the last frame the effects saw makes this a new engine frame, so the first RunFrame
    // sets the particle step.
    RyFrameCounter = effects.lastEngineFrame + 1;
    framework->RunFrame();
    EXPECT_EQ(RyGetImposed(), 1);
    EXPECT_FLOAT_EQ(RyGetParticleTimeStep(), framework->frame.frameTime);
    // Zero serves as a marker: RyFrameCounter has not moved, so a second step in the same engine
    // frame would overwrite it with the frame time.
    RySetParticleTimeStep(0.0f);
    framework->RunFrame(); // the same engine frame: no second step
    EXPECT_EQ(RyGetParticleTimeStep(), 0.0f);

    framework->impose.Remove(&page, 0);
    framework->RunFrame();
    EXPECT_EQ(RyGetImposed(), 0);
    effects.particlesUnderPages = savedUnderPages;
    RyFrameCounter = savedCounter;
}

TEST_F(RealEngine, TheCommandLineHandsTheEngineTheOptionsOwnCountAndArray)
{
    char name[] = "game";
    char* argv[] = {name, nullptr};
    framework->options.argc = 1;
    framework->options.argv = argv;
    framework->ParseCommandLine();
    int32_t* count = nullptr;
    char*** array = nullptr;
    RyGetArguments(&count, &array);
    // Addresses are compared, not values: the engine must point at the option fields themselves,
    // so a later change to them is seen without another call.
    EXPECT_EQ(count, &framework->options.argc);
    EXPECT_EQ(array, &framework->options.argv);
    // The engine holds bare pointers into the framework's options, and argv is a local array, so
    // they are dropped before either goes away.
    RySetArguments(nullptr, nullptr);
}

TEST_F(RealEngine, SlotsSetTheirScenesEngineEntriesVisibleWhileFlaggedAndActive)
{
    RyGScene scene;
    RySceneDisplay display{};
    display.scene = &scene;
    scene.displayRecord = &display;
    RySceneDisplayRegister(&display);
    SceneSlot& slot = gLevelEditor.slots[4];
    slot.state = kSceneSlotScene;
    slot.scene = reinterpret_cast<RYSCENE*>(&scene);
    slot.container = global;
    slot.flags = 8; // visible
    // Set to the opposite of what is expected, so the check passes only if the frame writes the
    // byte.
    display.visible = 0;
    framework->RunFrame();
    EXPECT_EQ(display.visible, 1);
    EXPECT_TRUE(RySceneShown(&scene));

    slot.flags = 0;
    framework->RunFrame();
    EXPECT_EQ(display.visible, 0);
    EXPECT_FALSE(RySceneShown(&scene));

    // Flagged, but its container is not active.
    slot.flags = 8;
    // The slot keeps its flag and scene; only the container leaves the active list, which alone
    // has to hide the scene. It is appended again afterwards for the teardown.
    framework->levelContainers.active.Unlink(global);
    framework->RunFrame();
    EXPECT_EQ(display.visible, 0);
    framework->levelContainers.active.Append(global);
    RySceneDisplayUnregister(&display);
}

TEST_F(RealEngine, EditorLayersStartVisibleAndTheLayerSwitchesSetOneByte)
{
    LevelEditor editor;
    for (int32_t i = 0; i < LevelEditor::kLayerCount; ++i)
        EXPECT_EQ(RyGetLayerVisible(i), 1) << i;
    // The last argument is the new layer's visibility. The layer lands at index 1, so the loop
    // expects 0 there and 1 at every other index.
    const int32_t layer = SceneTable_AddLayerName(&editor, "Lights", 0);
    ASSERT_EQ(layer, 1);
    for (int32_t i = 0; i < LevelEditor::kLayerCount; ++i)
        EXPECT_EQ(RyGetLayerVisible(i), i == layer ? 0 : 1) << i;
    // The layer bytes belong to the engine and outlive the local editor, so the hidden one is
    // shown again.
    RySetLayerVisible(layer, 1);
}

TEST_F(RealEngine, PadQueriesReadTheFirstFourEngineRecords)
{
    RyPadRecords[1].flags = RY_PAD_FLAG_ACTIVE;
    RyPadRecords[3].flags = RY_PAD_FLAG_ACTIVE;
    RyPadRecords[5].flags = RY_PAD_FLAG_ACTIVE; // not one of the framework's pads
    RyPadRecords[2].connected = 1;
    {
        struct Page : ImposedState {
            Page() : ImposedState(1) {}
            int32_t HandleMessage(int32_t) override { return 1; }
        } page;
        framework->impose.Impose(&page);
        // Two stops fit the active pads 1 and 3. Record 5 is active but out of range, and record 2
        // is connected without being active, so neither adds to the count.
        EXPECT_EQ(recorder.Count("padStopRumble"), 2);
        framework->impose.Remove(&page, 0);
    }
    // Record 5 carries the active flag, so its false answer comes from the range check and not
    // from an empty record.
    for (int32_t pad : {-1, 4, 5})
        EXPECT_FALSE(gFrameworkEngine.padActive(pad)) << pad;
}

TEST_F(RealEngine, TheGrabStoresItsTargetInTheCurrentViewsCaptureSlot)
{
    struct Case {
        uint8_t grabMode;
        uint8_t suppress;
        uint32_t first;
        uint32_t second;
    };
    const int32_t after = 5651;
    ThingRenderData data;
    // Mode 0 puts target 12 in the first capture slot and mode 1 in the second. With suppress set
    // neither slot is written, yet the state still moves to grabbed.
    for (const Case& c : {Case{0, 0, 12, 0}, Case{1, 0, 0, 12}, Case{0, 1, 0, 0}}) {
        ryCurrentView = 1;
        // Cleared for each case, or the 12 left by the one before could pass for a fresh write.
        ryViewTable[1].captureTargets[0] = ryViewTable[1].captureTargets[1] = 0;
        FrameworkScreenGrabThing& grab = framework->screenGrab;
        grab.state = FrameworkScreenGrabThing::kGrabRequested;
        grab.grabMode = c.grabMode;
        grab.suppressRequest = c.suppress;
        grab.captureTarget = 12;
        grab.Render(&data, &after, 0);
        EXPECT_EQ(grab.state, FrameworkScreenGrabThing::kGrabbed);
        EXPECT_EQ(ryViewTable[1].captureTargets[0], c.first) << int(c.grabMode) << int(c.suppress);
        EXPECT_EQ(ryViewTable[1].captureTargets[1], c.second) << int(c.grabMode) << int(c.suppress);
    }
    ryViewTable[1].captureTargets[0] = ryViewTable[1].captureTargets[1] = 0;
    ryCurrentView = 0;
}

TEST_F(RealEngine, SaveStartStartsTheEnginesOneCoreOnceAndKeepsTheRefusal)
{
    RyThreadInitMain(); // the save thread is an engine thread
    RySaveCore* const before = RySave.core;
    // With no core in place the first Start has to make one. The earlier pointer is kept and goes
    // back at the end.
    RySave.core = nullptr;
    RySetRefuseSaves(1);
    framework->save.Start(0, 0);
    RySaveCore* core = RySave.core;
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->started, 1);
    EXPECT_FALSE(core->IsBusy());
    EXPECT_NE(framework->save.saveFlags & FrameworkSave::kSavingOff, 0u);
    const uint32_t thread = core->threadId;
    EXPECT_NE(thread, 0u);
    // The second Start must find the existing core: the same pointer and the same thread id show
    // that nothing was started twice.
    framework->save.Start(0, 0);
    EXPECT_EQ(RySave.core, core);
    EXPECT_EQ(core->threadId, thread);
    // The saving page's activity byte reaches the engine's core.
    EXPECT_EQ(core->activity, 0);
    RySaveCoreSetActive(RySave.core, 1);
    EXPECT_EQ(core->activity, 1);
    RySaveCoreSetActive(RySave.core, 0);
    EXPECT_EQ(core->activity, 0);
    // Both starts linked the listener; take them out before the framework goes.
    CMListBase::RemoveItem(&framework->listeners, &framework->save);
    CMListBase::RemoveItem(&framework->listeners, &framework->save);

    // The save thread may come up some time after Start returns, so the running word is polled
    // instead of read once. The core is then stopped before it is deleted, since its thread works
    // on it.
    ASSERT_TRUE(ry::test::Eventually([&] { return core->running.load() != 0; }));
    RySaveCoreStop(core);
    delete core;
    RySave.core = before;
}

// Without a save core there is no slot to look through: the scan is over
// at once, so the slot page waiting for it moves on.
TEST_F(RealEngine, WithoutASaveCoreTheSlotScanIsReportedDoneAtOnce)
{
    // The callback captures nothing, so it can only reach a static. That keeps its contents
    // between runs and is cleared first.
    static std::vector<uint32_t> codes;
    codes.clear();
    RySaveCore* const before = RySave.core;
    RySave.core = nullptr;
    // The listener table is swapped for an empty one, so this callback is the only listener while
    // the scan is reported; the saved table returns afterwards.
    const RyApiEventListenerTable savedListeners = RyApiEventListeners;
    RyApiEventListeners = {};
    RyAddEventCallback([](uint32_t code, RyApiEventData*) { codes.push_back(code); });
    FrameworkSaveCore_Enumerate();
    EXPECT_EQ(codes, std::vector<uint32_t>{RY_EVENT_SAVE_SCAN_DONE});
    EXPECT_TRUE(FrameworkSaveCore_NoSlotUsed());
    RyApiEventListeners = savedListeners;
    RySave.core = before;
}

TEST_F(RealEngine, WithTheShortBootBytePressStartRequestsPage5)
{
    class Answerer : public IFrameworkEventListener {
    public:
        Answerer() : IFrameworkEventListener(0x40000, 0) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
        {
            // Only the start-pressed request is answered; other events that reach this listener
            // get the same return value but no answer.
            if (type == kEventStartPressedRequest)
                static_cast<FrameworkEventDataStartPressedRequest*>(event)->answer = 1;
            return 1;
        }
    } answerer;
    CMListBase::PushBack(&framework->listeners, &answerer);
    FrameworkAPIMenu::APIMenuFlow& flow = framework->apiMenuFlow;
    ASSERT_EQ(gAPIMenuFlow, &flow);
    for (const uint8_t shortBoot : {uint8_t(1), uint8_t(0)}) {
        RySetShortBoot(shortBoot);
        // Reset on each pass, so page 14 in the second pass cannot be a leftover of page 5 from
        // the first. The order 1, 0 also leaves the short boot byte at 0.
        flow.requestedPage = -1;
        gPressStartReady = 1;
        PressStartScreen_SendMovieStart();
        EXPECT_EQ(flow.requestedPage, shortBoot ? 5 : 14);
    }
    gPressStartReady = 0;
    flow.requestedPage = -1;
    CMListBase::RemoveItem(&framework->listeners, &answerer);
}

} // namespace

namespace {

// The framework's frame refreshes the pads after the engine's system update
// polled them: it keeps what that poll read.
class FrameworkPadUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = RyPadContext;
        RyPadContextInit(context.get());
        RyPadContext = context.get();
        RyPadRecordsReset();
    }
    void TearDown() override
    {
        // The global pointer goes back before the fixture's members are destroyed, because the
        // context it points at is freed with them.
        RyPadContext = saved;
        RyPadRecordsReset();
    }
    std::unique_ptr<RyPadInputContext> context = std::make_unique<RyPadInputContext>();
    RyPadInputContext* saved = nullptr;
};

TEST_F(FrameworkPadUpdate, AfterThisFramesPollTheRecordsStayAsRead)
{
    const FrameworkEngine real = FrameworkEngine_Defaults();
    // This frame's poll found a device on slot 0.
    context->readMask = 1u << 0;
    RyPadRecords[0].connected = 1;
    RyPadRecords[0].buttons = 0x40;
    // The set bit in readMask is what counts as polled, so the update below must skip its own
    // poll. A second one would mark the device disconnected and lose the 1 and 0x40 set above.
    ASSERT_TRUE(RyPadPolledThisFrame());
    real.padUpdate(nullptr);
    EXPECT_EQ(RyPadRecords[0].connected, 1);
    EXPECT_EQ(RyPadRecords[0].buttons, 0x40u);
    // After the latch nothing is polled yet: the framework polls.
    RyPadInputLatchContext(context.get());
    EXPECT_FALSE(RyPadPolledThisFrame());
    real.padUpdate(nullptr);
    EXPECT_TRUE(RyPadPolledThisFrame());
}

} // namespace

namespace {

// Shared between the job callbacks and the test's threads. The callbacks capture nothing, so these
// live at file scope, and being atomic they can be spun on.
std::atomic<int> gJobRunning{0}, gJobRelease{0}, gJobDone{0}, gJobCancelled{0};

} // namespace

// Getting ready to quit ends the background jobs before the framework takes
// down its helpers: the queued ones are cancelled and the running one is
// waited for (a level still loading walks the level managers).
TEST(FrameworkEngineQuit, PreparingTheShutdownCancelsTheQueuedJobsAndWaitsForTheRunningOne)
{
    ry::test::ExpectInFreshProcess([] {
        ry::test::EnsureMainThread();
        RyBgProcInit();
        // The first job holds the worker until it is released, which keeps the second one queued
        // behind it.
        RyBgProcPost(
            [](RyBgProcMessage*) {
                gJobRunning = 1;
                while (!gJobRelease)
                    std::this_thread::yield();
                gJobDone = 1;
            },
            nullptr, nullptr, 0);
        // If this job ran it would set gJobDone to 2. Its second callback records whether it was
        // ended with the cancelled flag.
        RyBgProcPost([](RyBgProcMessage*) { gJobDone = 2; },
                     [](RyBgProcMessage* m) { gJobCancelled = (m->flags & RY_BGPROC_CANCELLED) ? 1 : 0; }, nullptr,
                     0);
        // The shutdown may start only once the first job is running; while still queued it would
        // be cancelled itself and there would be nothing to wait for.
        while (!gJobRunning)
            std::this_thread::yield();
        std::atomic<int> returned{0};
        // A plain int is enough: the quit thread writes it and the test reads it only after the
        // join.
        int doneAtReturn = -1;
        std::thread quit([&] {
            FrameworkEngine_PrepareShutdown();
            doneAtReturn = gJobDone;
            returned = 1;
        });
        // The release waits until the queued job is cancelled, so the cancelling is seen to happen
        // while the first job still runs. A shutdown that returned early also ends the loop, and
        // doneAtReturn then shows 0 instead of 1.
        while (!gJobCancelled && !returned)
            std::this_thread::yield();
        gJobRelease = 1;
        quit.join();
        EXPECT_EQ(gJobCancelled.load(), 1);
        EXPECT_EQ(doneAtReturn, 1) << "the running job had finished";
        EXPECT_EQ(RyBgProcGetState(), nullptr);
    });
}
