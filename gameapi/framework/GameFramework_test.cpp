#include "gameapi/framework/GameFramework.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "tools/testmain/FreshProcess.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/veziveze.h"

#include "gameapi/framework/FrameworkGUIAssets.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFrameworkQuit.h"
#include "gameapi/gui/ISerialise.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Counts its one-time initialisation.
class CountingFramework : public GameFramework {
public:
    // The base version is not called, so reaching this step has no effect beyond the count.
    void InitOnce() override { ++initOnce; }
    int initOnce = 0;
};

// Keeps the type of each event handed to it, in order of arrival, so one comparison checks both
// which events came and how often. The mask goes straight to the base class.
class Listener : public IFrameworkEventListener {
public:
    explicit Listener(uint32_t mask) : IFrameworkEventListener(mask, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        (void)event;
        received.push_back(type);
        return 1;
    }
    std::vector<uint32_t> received;
};

class FrameLoop : public GlobalContainerTest {
protected:
    // Registers an enabled thing of the global container for the process pass.
    void AddThing(RecordingThing* thing, int32_t id, uint32_t flags = 0)
    {
        // The thing joins the container first and the process list second, under the id that
        // decides its place in the pass. The default flags of 0 leave both kThingRunsUnderPages
        // and kThingNoProcess clear.
        LevelContainer::AddThing(global, thing);
        thing->thingFlags = flags;
        framework->levelContainers.AddProcessThing(thing, &id, 0);
    }
    SceneSlot& SceneInSlot(int index, RYSCENE* scene, uint32_t flags)
    {
        // The slot is handed back by reference so a test can change one field afterwards, as the
        // scene slot test does when it swaps the container.
        SceneSlot& slot = gLevelEditor.slots[index];
        slot.state = kSceneSlotScene;
        slot.scene = scene;
        slot.container = global;
        slot.flags = flags;
        return slot;
    }
};

TEST_F(FrameLoop, TheFirstFrameAfterStartUpState7RunsInitOnceAndSendsStartUpFinishedOnce)
{
    // The global container outlives the framework here. It is taken out of the old framework
    // before the delete and appended to the new one after, so it does not stay linked into a list
    // that is gone.
    framework->levelContainers.active.Unlink(global);
    framework->levelContainers.globalContainer = nullptr;
    delete framework;
    auto* counting = new CountingFramework;
    framework = counting;
    framework->levelContainers.globalContainer = global;
    framework->levelContainers.active.Append(global);
    Listener listener(0x4000);
    CMListBase::PushBack(&framework->listeners, &listener);

    // The start-up state is not yet 7, so this frame completes without reaching InitOnce.
    EXPECT_TRUE(framework->RunFrame());
    EXPECT_EQ(counting->initOnce, 0);
    // State 7 is set by hand. The next frame initialises, sends the event and moves the state to
    // 8; the two frames after it would show a repeat as a second count or a second event. With the
    // frame before, framesRun reaches 4.
    gFrameworkThing.startupState.store(7);
    EXPECT_TRUE(framework->RunFrame());
    EXPECT_TRUE(framework->RunFrame());
    EXPECT_TRUE(framework->RunFrame());
    EXPECT_EQ(counting->initOnce, 1);
    EXPECT_EQ(framework->started, 1);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 8);
    EXPECT_EQ(listener.received, std::vector<uint32_t>{kEventStartupFinished});
    EXPECT_EQ(framework->framesRun, 4u);
}

TEST_F(FrameLoop, TheClockAdvancesTwiceAFrameAndTheTimeScaleApplies)
{
    // A raw time of 0.1 scaled by 0.5 gives a frame time of 0.05. Two advances in the one frame
    // bring totalTime to 0.1 and frameCount to 2.
    recorder.frameTime = 0.1f;
    framework->frame.timeScale = 0.5f;
    framework->RunFrame();
    EXPECT_FLOAT_EQ(framework->frame.rawFrameTime, 0.1f);
    EXPECT_FLOAT_EQ(framework->frame.frameTime, 0.05f);
    EXPECT_EQ(framework->frame.frameCount, 2u);
    EXPECT_FLOAT_EQ(framework->frame.totalTime, 0.1f);
    // Begun after the first clock read and again after the second.
    EXPECT_EQ(recorder.BegunFrames(), 2);
    EXPECT_EQ(RyInFrameCount, 1) << "the frame after it stands begun";

    // Pausing does not stop the clock: frameCount goes from 2 to 4 while unpausedFrameCount stays
    // at 2.
    framework->frame.paused = 1;
    framework->RunFrame();
    EXPECT_EQ(framework->frame.frameCount, 4u);
    EXPECT_EQ(framework->frame.unpausedFrameCount, 2u);

    // No frame begun: the first read waits, the frame is begun once, and the
    // clock is read after the render only.
    RyInFrameCount = 0;
    // Restarted so that the count below covers the next frame alone. That frame advances the clock
    // once, taking frameCount from 4 to 5.
    recorder.RestartBegunCount();
    framework->RunFrame();
    EXPECT_EQ(framework->frame.frameCount, 5u);
    EXPECT_EQ(recorder.BegunFrames(), 1);
}

TEST_F(FrameLoop, ATimerResetRequestIsPassedOnAndCleared)
{
    framework->frame.timerResetRequest = 1;
    framework->RunFrame();
    // The request is taken here, before the second frame, so the 0 read after that frame shows
    // that it raised no new one.
    EXPECT_TRUE(RyTakeTimerResetRequest()) << "the engine is asked to reset its timer";
    EXPECT_EQ(framework->frame.timerResetRequest, 0);
    framework->RunFrame();
    EXPECT_EQ(RyGetTimerResetRequest(), 0u) << "once only";
}

TEST_F(FrameLoop, ACountdownRestoresTheUpdateSwitchOnceTheRawTimesAddUp)
{
    RecordingThing thing;
    AddThing(&thing, 10);
    // 0.125 is exact in binary, so four of them make exactly 0.5 and rounding cannot move the end
    // of the countdown to another frame. One raw time is taken off per frame although the clock
    // advances twice; after three frames 0.125 is left.
    recorder.frameTime = 0.125f;
    framework->frame.updateEnabled = 0;
    framework->frame.countdown = 0.5f;
    framework->frame.countdownRestore = 1;
    for (int frame = 0; frame < 3; ++frame)
        framework->RunFrame();
    EXPECT_EQ(thing.updates, 0);
    EXPECT_EQ(framework->frame.updateEnabled, 0);
    // The switch is back before the process pass of this same frame, which is why the thing
    // already has one update.
    framework->RunFrame(); // 4 x 0.125 = 0.5
    EXPECT_EQ(framework->frame.updateEnabled, 1);
    EXPECT_FLOAT_EQ(framework->frame.countdown, 0.0f);
    EXPECT_EQ(thing.updates, 1);
}

TEST_F(FrameLoop, WithUpdateAndRenderOffTheClockScenesAndItemsStillAdvance)
{
    RecordingThing thing;
    AddThing(&thing, 10);
    FrameScene scene;
    SceneInSlot(3, scene.Scene(), kSceneSlotActive | kSceneSlotVisible);
    LevelContainerItem item;
    item.active = 1;
    item.update = RecordItemUpdate;
    global->animatedItems.Append(&item);

    // Both switches are turned off, yet the clock, the scene and the item are still expected to
    // move. The thing's update and the view render are the parts that stop.
    framework->frame.updateEnabled = 0;
    framework->frame.renderEnabled = 0;
    // 5 is a marker value: a frame that wrote the nesting count would replace it.
    framework->frameNesting = 5;
    RySetLevelStep(0.25f);
    framework->RunFrame();
    EXPECT_EQ(framework->frame.frameCount, 2u);
    // The scene gains one frame time although the clock advanced twice, so the scene step belongs
    // to one of the two advances.
    EXPECT_FLOAT_EQ(scene.Time(), framework->frame.frameTime) << "updated once";
    EXPECT_EQ(recorder.itemUpdates.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.itemUpdates[0].second, 0.25f); // the engine's level step
    EXPECT_EQ(thing.updates, 0);
    EXPECT_EQ(ryViewsRecorded, 0) << "no render";
    // The visible byte still holds the helper's marker, so the code that writes it was skipped
    // along with the render.
    EXPECT_EQ(scene.Visible(), FrameScene::kUntouched);
    EXPECT_EQ(framework->frameNesting, 5); // untouched when either is off
    // The item is a local, and the container's list would otherwise keep a pointer to it after the
    // test returns.
    global->animatedItems.Unlink(&item);
}

TEST_F(FrameLoop, SceneSlotsUpdateOnlyWithSceneFlagActiveContainerAndNoLock)
{
    FrameScene a, b, c;
    SceneInSlot(0, a.Scene(), kSceneSlotActive | kSceneSlotVisible);
    SceneInSlot(1, b.Scene(), kSceneSlotVisible); // no update flag
    LevelContainer inactive("Level", nullptr);
    // Slot 2 has the active flag, but its container is one this test does not activate, which
    // keeps the scene from updating. It lacks the visible flag too and ends up hidden.
    SceneInSlot(2, c.Scene(), kSceneSlotActive).container = &inactive;

    framework->RunFrame();
    // Kept in a local because later frames write frameTime again.
    const float step = framework->frame.frameTime;
    EXPECT_FLOAT_EQ(a.Time(), step);
    EXPECT_EQ(b.Time(), 0.0f);
    EXPECT_EQ(c.Time(), 0.0f);
    // Visible bytes: a and b visible in an active container, c hidden.
    EXPECT_EQ(a.Visible(), 1);
    EXPECT_EQ(b.Visible(), 1);
    EXPECT_EQ(c.Visible(), 0);
    EXPECT_FALSE(RySceneShown(&c.scene));
    EXPECT_EQ(ryViewsRecorded, 1) << "the engine's views were rendered";

    // A nonzero lock word holds the scenes even though nothing is paused. Setting runWhilePaused
    // lifts the hold, so over three frames scene a gains one step, none, then one, which makes 2 *
    // step.
    gLevelEditor.lockWord = 1;
    framework->RunFrame();
    EXPECT_FLOAT_EQ(a.Time(), step) << "the lock holds the scenes";
    framework->frame.runWhilePaused = 1;
    framework->RunFrame();
    EXPECT_FLOAT_EQ(a.Time(), 2 * step);
}

TEST_F(FrameLoop, WhileAPageIsImposedOnlyThingsThatRunUnderPagesUpdate)
{
    RecordingThing underPages, normal;
    AddThing(&underPages, 10, kThingRunsUnderPages);
    AddThing(&normal, 20);
    FrameScene scene;
    SceneInSlot(0, scene.Scene(), kSceneSlotActive);
    LevelContainerItem item;
    item.active = 1;
    item.update = RecordItemUpdate;
    global->animatedItems.Append(&item);
    RecordingPage page(10);
    framework->impose.Impose(&page);
    ASSERT_EQ(framework->impose.current, nullptr); // the grab is pending
    // Put in place by hand, so the frames below see an imposed page without waiting for the grab
    // to finish.
    framework->impose.current = &page;

    GlobalEffects& effects = FrameworkTest_GlobalEffects();
    // The particle state and the engine frame counter are shared by the whole process. They are
    // saved here and written back at the end, or later tests would start from this one's numbers.
    const uint8_t savedUnderPages = effects.particlesUnderPages;
    const uint32_t savedCounter = RyFrameCounter.load();
    const uint8_t savedStepped = particleSystem.stepped;
    const uint32_t savedLast = particleSystem.lastFrame;
    const float savedStep = RyGetParticleTimeStep();
    effects.particlesUnderPages = 1;
    // Any number other than lastFrame would do; it makes the particles due for a step in the
    // coming frame.
    const uint32_t first = particleSystem.lastFrame + 5; // a frame the particles have not stepped in
    RyFrameCounter = first;
    framework->RunFrame();
    EXPECT_EQ(particleSystem.lastFrame, first);
    EXPECT_FLOAT_EQ(RyGetParticleTimeStep(), framework->frame.frameTime);
    // Zero serves as a marker. A second particle step in the same engine frame would write the
    // frame time over it.
    RySetParticleTimeStep(0.0f);
    framework->RunFrame(); // same engine frame: no second particle step
    EXPECT_EQ(RyGetParticleTimeStep(), 0.0f);
    EXPECT_EQ(underPages.updates, 2);
    EXPECT_EQ(normal.updates, 0);
    EXPECT_EQ(scene.Time(), 0.0f);
    EXPECT_TRUE(recorder.itemUpdates.empty());
    EXPECT_EQ(effects.lastEngineFrame, first);

    RyFrameCounter = first + 1;
    effects.particlesUnderPages = 0;
    framework->RunFrame();
    // The engine frame has moved on to first + 1, so a step was due, but the clear byte held it
    // back. lastEngineFrame follows the counter either way.
    EXPECT_EQ(particleSystem.lastFrame, first); // only with the byte set
    EXPECT_EQ(effects.lastEngineFrame, first + 1);
    effects.particlesUnderPages = savedUnderPages;
    RyFrameCounter = savedCounter;
    particleSystem.stepped = savedStepped;
    particleSystem.lastFrame = savedLast;
    RySetParticleTimeStep(savedStep);

    // Both the page and the item are locals, so the impose list and the container have to let go
    // of them before they are destroyed.
    framework->impose.Remove(&page, 0);
    global->animatedItems.Unlink(&item);
}

TEST_F(FrameLoop, PausedWithTheOverrideClearScenesAndContainersWaitThingsRunPaused)
{
    RecordingThing thing;
    AddThing(&thing, 10);
    FrameScene scene;
    SceneInSlot(0, scene.Scene(), kSceneSlotActive);
    LevelContainerItem item;
    item.active = 1;
    item.update = RecordItemUpdate;
    global->animatedItems.Append(&item);

    // A pause holds the scene and the container items but not the thing, which still updates and
    // is told about the pause through its paused value.
    framework->frame.paused = 1;
    framework->RunFrame();
    EXPECT_EQ(scene.Time(), 0.0f);
    EXPECT_TRUE(recorder.itemUpdates.empty());
    EXPECT_EQ(thing.updates, 1);
    EXPECT_EQ(thing.lastPaused, 1);

    // The override lets the container items step during the pause, while the scene still waits. It
    // is cleared again before the freeze byte is set, so the second item update can come from the
    // freeze alone.
    RySetVisibilityOverride(1);
    framework->RunFrame();
    EXPECT_EQ(recorder.itemUpdates.size(), 1u);
    EXPECT_EQ(scene.Time(), 0.0f);

    // The level-freeze byte steps the containers with a time of 0.
    RySetVisibilityOverride(0);
    RySetLevelFreeze(1);
    framework->RunFrame();
    ASSERT_EQ(recorder.itemUpdates.size(), 2u);
    EXPECT_FLOAT_EQ(recorder.itemUpdates[1].second, 0.0f);
    global->animatedItems.Unlink(&item);
}

TEST_F(FrameLoop, TheProcessPassRunsInIdOrderAndPublishesTheContainer)
{
    std::vector<std::string> log;
    RecordingThing a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d"), off(&log, "off");
    // The ids arrive as 30, 10, 20, 10 and run as 10, 10, 20, 30. The two things with id 10 keep
    // the order they were added in, b before d. The thing with id 5 would run first, but its flag
    // keeps it out of the pass.
    AddThing(&a, 30);
    AddThing(&b, 10);
    AddThing(&c, 20);
    AddThing(&d, 10);
    AddThing(&off, 5, kThingNoProcess);
    framework->RunFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "d", "c", "a"}));
    EXPECT_EQ(a.containerDuringUpdate, global);
    EXPECT_EQ(a.lastId, 30);
    // The container is published for the length of the pass and withdrawn afterwards.
    EXPECT_EQ(gCurrentLevelContainer, nullptr);
}

// One engine view draws the things' stage 6 through the containers' stage
// callback, as the frame's views do: the thing sees the frame's render data.
TEST_F(FrameLoop, TheRenderDataIsPublishedForTheEngineRender)
{
    // The test rewrites the engine's view table, render pass and selected view, so it copies them
    // first and restores them at the end.
    RYVIEW savedViews[RY_VIEW_COUNT];
    std::memcpy(savedViews, ryViewTable, sizeof savedViews);
    const RyRenderPassState savedPass = ryRenderPass;
    const int32_t savedSelected = rySelectedView;
    // With the other views off, the single view enabled below accounts for the whole of
    // ryViewsRecorded.
    for (RYVIEW& v : ryViewTable)
        v.enabled = 0;
    ryRenderPass = RyRenderPassState{};
    rySelectedView = -1;
    RyDListGlobalInit(0);
    RyDListFrameReset();
    ryViewTable[0].enabled = 1;
    std::memset(ryViewTable[0].callbacks, 0, sizeof ryViewTable[0].callbacks);
    // The callback sits at index 6, its user word is 6 and the thing is registered for stage 6.
    // The three have to agree for this view to reach the thing.
    ryViewTable[0].callbacks[6] = LevelContainerManager_RenderStageCallback;
    ryViewTable[0].userWords[6] = 6;
    RecordingThing drawn;
    drawn.thingFlags = 0;
    const int32_t stage = 6, id = 3;
    framework->levelContainers.AddRenderThing(&drawn, &stage, &id, 0);

    // The frame is paused, and the thing is drawn all the same: a pause does not stop the engine
    // render.
    framework->frame.paused = 1;
    framework->RunFrame();
    EXPECT_EQ(drawn.renders, 1);
    ASSERT_NE(drawn.publishedDuringRender, nullptr);
    EXPECT_EQ(drawn.lastRenderData, drawn.publishedDuringRender) << "the frame's own render data";
    EXPECT_EQ(gCurrentThingRenderData, nullptr);
    EXPECT_EQ(ryViewsRecorded, 1);
    // Set back by hand, so the 0 expected after the next frame cannot be confused with the count
    // of the frame before.
    ryViewsRecorded = 0;
    framework->frame.renderThings = 0;
    framework->RunFrame();
    EXPECT_EQ(drawn.renders, 1);
    EXPECT_EQ(ryViewsRecorded, 0) << "no render without the things";

    // The thing is a local and must leave the manager's render list before it goes out of scope.
    LevelContainerManager_RemoveThing(&framework->levelContainers, &drawn);
    ryFrameScenes = RyFrameSceneList{};
    RyDListFrameReset();
    std::memcpy(ryViewTable, savedViews, sizeof savedViews);
    ryRenderPass = savedPass;
    rySelectedView = savedSelected;
}

// A program's frame watch runs once a frame, after the engine frame has begun.
TEST_F(FrameLoop, TheFrameObserverRunsOnceAFrameAfterTheFrameBegins)
{
    // The observer below captures nothing, so it works through this static vector and the global
    // recorder. A static also survives a repeated run of the test in one process, hence the clear.
    static std::vector<int> begunAtWatch;
    begunAtWatch.clear();
    gFrameworkFrameObserver = [] { begunAtWatch.push_back(gRecorder->BegunFrames()); };
    framework->RunFrame();
    framework->RunFrame();
    gFrameworkFrameObserver = nullptr;
    // This frame runs with no observer set, so the list must still hold two entries.
    framework->RunFrame();
    // Each frame begins an engine frame before the watch (and one more after its clock advanced).
    EXPECT_EQ(begunAtWatch, (std::vector<int>{1, 3}));
}

TEST_F(FrameLoop, TheFrameReturnsFalseOnceTheQuitFlagIsSet)
{
    EXPECT_TRUE(framework->RunFrame());
    EXPECT_EQ(recorder.Count("quitIfRequested"), 1);
    // The flag shows in framework->quit at once, and the next frame reports it by returning false.
    GameFrameworkSetQuitFlag();
    EXPECT_EQ(framework->quit, 1);
    EXPECT_FALSE(framework->RunFrame());
}

// Writes its id into a shared list when it is destroyed, which reveals both that an asset was
// deleted and in what order. The list must outlive the assets.
class Asset : public ISerialise {
public:
    explicit Asset(std::vector<int>* deleted, int id) : deleted(deleted), id(id) {}
    ~Asset() override { deleted->push_back(id); }
    std::vector<int>* deleted;
    int id;
};

// The shutdown ends the process's background thread for good: it runs in a process of its own.
TEST_F(FrameLoop, ShutdownEndsTheBackgroundJobsHidesTheWindowSetsQuitAndEmptiesTheAssetLists)
{
    ry::test::ExpectInFreshProcess([this] {
        ry::test::EnsureMainThread();
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        ASSERT_FALSE(RyBgProcGlobal()->stop.load());
        std::vector<int> deleted;
        ISerialiseList* fonts = FrameworkGUIFontAssets();
        ISerialiseList* bitmaps = FrameworkGUIBitmapAssets();
        // The assets come from the heap because the shutdown deletes them. The lists are linked by
        // hand, so first, last and count have to be kept in agreement here.
        auto* f1 = new Asset(&deleted, 1);
        auto* f2 = new Asset(&deleted, 2);
        auto* b1 = new Asset(&deleted, 3);
        f1->next = f2;
        fonts->first = f1;
        fonts->last = f2;
        fonts->count = 2;
        bitmaps->first = bitmaps->last = b1;
        bitmaps->count = 1;

        framework->Shutdown();
        EXPECT_TRUE(RyBgProcGlobal()->stop.load()) << "the background jobs are told to end";
        EXPECT_EQ(RyBgProcGetState(), nullptr) << "no job left running";
        EXPECT_EQ(recorder.hides, 1);
        EXPECT_EQ(framework->quit, 1);
        // Fonts go before bitmaps and each list runs from first to last, which gives 1, 2, 3.
        EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
        for (ISerialiseList* list : {fonts, bitmaps}) {
            EXPECT_EQ(list->first, nullptr);
            EXPECT_EQ(list->last, nullptr);
            EXPECT_EQ(list->count, 0u);
        }
        EXPECT_FALSE(framework->RunFrame());
    });
}

TEST_F(FrameworkTest, ConstructionPublishesTheGlobalsAndSetsTheDefaults)
{
    EXPECT_EQ(gGameFramework, framework);
    EXPECT_EQ(gFrameworkImpose, &framework->impose);
    EXPECT_EQ(gFrameworkScreenGrab, &framework->screenGrab);
    EXPECT_EQ(gLevelContainerManager, &framework->levelContainers);
    EXPECT_EQ(gFrameworkSave, &framework->save);
    EXPECT_EQ(gFrameworkStartRequest, framework->startRequest);
    EXPECT_EQ(gFrameworkThing.startupState.load(), -1);
    // This is the save's mask 0x1041000 with 0x4000 added, the bit that brought
    // kEventStartupFinished to the listener in the first frame test.
    EXPECT_EQ(framework->eventMask, 0x1045000u);
    EXPECT_FLOAT_EQ(framework->views[0].centreX, 320.0f);
    EXPECT_FLOAT_EQ(framework->views[3].height, 448.0f);
    EXPECT_EQ(framework->views[0].flags, 0x6u | 0xFF00u);
    EXPECT_EQ(framework->frame.overlay.colour, 0x8c8c8c8cu);
    EXPECT_EQ(framework->frame.postEffects.word1007, 1007u);
    EXPECT_EQ(framework->argumentCursor, -1);
    EXPECT_EQ(framework->options.mainMemorySize, 0x8000000u);
    EXPECT_EQ(framework->impose.padChecker.eventMask, 0x1040000u);
    EXPECT_EQ(framework->impose.padChecker.lostPort, -1);
    EXPECT_EQ(framework->save.eventMask, 0x1041000u);
    EXPECT_EQ(framework->save.pendingRequest, -1);
    EXPECT_FLOAT_EQ(framework->save.progress, -1.0f);
    EXPECT_STREQ(framework->languageSelect.pageName, "LanguageSelect");
    EXPECT_TRUE(Framework_HasPendingItems() == false);
}

// The framework holds the two players' split-screen state: published, with
// no split and no views until the game's start-up turns on its two-player
// mode, after which a player added takes a view of its own.
TEST_F(FrameworkTest, ConstructionBuildsTheSplitScreenWithoutSplitUntilTheTwoPlayerModeIsSet)
{
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    ASSERT_EQ(split, &framework->splitScreen);
    EXPECT_EQ(split->mode, kSplitModeNoSplit);
    EXPECT_EQ(split->viewCount, 0);
    EXPECT_EQ(VirtualSplitScreen_WantsSplitViews(split), 0) << "one view of the level's camera";
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(split, 0, 0, 1), 0) << "no slot is taken without the split mode";
    EXPECT_EQ(split->activeSlots, 0);

    // Drops any mode remembered from earlier in the process, so the result of the next call does
    // not depend on which tests ran before. The same call at the end keeps the mode from carrying
    // over.
    Framework_ForgetSplitScreenMode2();
    ASSERT_TRUE(Framework_SetSplitScreenMode2(split));
    EXPECT_EQ(split->mode, 2);
    EXPECT_EQ(split->viewCount, 2);
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(split, 0, 0, 1), 1);
    EXPECT_EQ(VirtualSplitScreen_AddPlayer(split, 1, 1, 1), 2);
    EXPECT_NE(VirtualSplitScreen_GetSlotView(split, 0), nullptr);
    EXPECT_NE(VirtualSplitScreen_GetSlotView(split, 1), nullptr);
    // Two players must not be given one shared view, so comparing each with null is not enough.
    EXPECT_NE(VirtualSplitScreen_GetSlotView(split, 0), VirtualSplitScreen_GetSlotView(split, 1));
    Framework_ForgetSplitScreenMode2();
}

TEST_F(FrameworkTest, TheDefaultSlotsAnswerAsTheFrameworkDoes)
{
    EXPECT_EQ(framework->CanPlayerJoinByte(), 1);
    EXPECT_EQ(framework->QueryGameMode(), 0);
    EXPECT_EQ(framework->QueryPlayerFlag(0), 0);
    EXPECT_EQ(framework->IsPlayerPresent(1), 0);
    EXPECT_EQ(framework->CanPlayerJoin(), 1);
    // Out-of-range and empty slots do nothing.
    framework->UpdateSceneSlot(120, 1.0f);
    framework->UpdateSceneSlot(-1, 1.0f);
    // Slot 4 is in range but has no scene yet, so this covers the empty case rather than the range
    // check.
    framework->UpdateSceneSlot(4, 1.0f);
    framework->AdvanceSceneSlot(200);
    FrameScene scene;
    gLevelEditor.slots[4].scene = scene.Scene();
    // Half a second at sixty steps a second moves the scene by 30. The slot pass inside RunFrame
    // differs: there the scene gains the plain frame time.
    framework->frame.frameTime = 0.5f;
    framework->AdvanceSceneSlot(4);
    EXPECT_FLOAT_EQ(scene.Time(), 30.0f) << "sixty steps a second";
}

TEST_F(FrameworkTest, HandleEventSetsTheLanguageChosenStateAndAnswersOne)
{
    ThingEventData event;
    EXPECT_EQ(FrameworkListenerList_Dispatch(&framework->listeners, kEventLanguageChosen, &event), 1);
    // The dispatch answers 1 even though the framework has not joined the list, so the unchanged
    // state is what shows that it was not called.
    EXPECT_EQ(gFrameworkThing.startupState.load(), -1); // not registered yet
    EXPECT_EQ(framework->HandleEvent(kEventLanguageChosen, &event), 1);
    EXPECT_EQ(gFrameworkThing.startupState.load(), 2);
    // The answer is 1 for this type as well, so a caller cannot tell from it whether the state was
    // changed.
    EXPECT_EQ(framework->HandleEvent(0x8001, &event), 1);
}

// The platform's online service says whether its overlay shows; this
// platform's never does, so the test's own service answers.
struct OverlayService : VeZiVeze {
    int IsSystemOverlayShowing() override { return showing ? 1 : 0; }
    bool showing = false;
};

TEST_F(FrameworkTest, TheSystemOverlayEventPushesAndRemovesTheBaseImposedState)
{
    OverlayService service;
    VeZiVeze* const savedService = RyOnlineService;
    // The global now points at a local, so the saved service has to be put back before the test
    // returns.
    RyOnlineService = &service;
    service.showing = true;
    framework->HandleEvent(kEventSystemOverlay, &gFrameworkEventData);
    const ImposedState* made = framework->baseImposedState;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->priority, 1000);
    EXPECT_EQ(made->pauseFlag, 1);
    EXPECT_EQ(framework->impose.states.count, 1u);
    EXPECT_TRUE(Framework_HasPendingItems());
    framework->HandleEvent(kEventSystemOverlay, &gFrameworkEventData);
    EXPECT_EQ(framework->baseImposedState, made) << "one base state while the overlay shows";
    EXPECT_EQ(framework->impose.states.count, 1u);
    // The same event covers showing and hiding; the handler asks the service which one applies and
    // then adds or removes the base state.
    service.showing = false;
    framework->HandleEvent(kEventSystemOverlay, &gFrameworkEventData);
    EXPECT_EQ(framework->baseImposedState, nullptr);
    EXPECT_EQ(framework->impose.states.count, 0u); // removed and deleted
    RyOnlineService = savedService;
}

} // namespace
