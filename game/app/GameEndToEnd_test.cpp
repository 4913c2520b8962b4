// The game's framework object run by the framework's own run protocol: with
// the engine's frame services recorded and the permanent load on a private
// background-process thread, and on the real engine headless; the front end
// and level loading are doubled in both.
#include "game/basics/GameRandom.h"
#include "game/app/GameCoreTestSupport_test.h"

#include "game/camera/NetWorkGameCamera.h"
#include "game/app/GameRules.h"
#include "game/front-end/LegalPageTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/framework/StartUpEngineStateKept_test.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIClipNotice.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rystring.h"
#include "tools/testmain/FreshProcess.h"
#include "tools/testmain/TestSupport.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <functional>
#include <optional>
#include <thread>

namespace {

using game_test::GameCoreTest;


bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}
std::function<void(uint32_t)> gEachFrame;
uint32_t gFrame = 0;

class GameEndToEnd : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        RyMemInit();
        savedStartUp_ = gGameFrameworkStartUpServices;
        savedSwitches_ = gGameFrameworkStartUpSwitches;
        savedEngine_ = gFrameworkEngine;
        ::gRecorder = &frameRecorder_;
        gFrameworkEngine = RecordingEngine();
        // An engine frame stands begun; the clock closes it and the engine
        // begins the next, right after each clock read, where the scenario steps.
        savedInFrame_ = RyInFrameCount;
        RyInFrameCount = 1;
        frameRecorder_.RestartBegunCount();
        gFrameworkEngine.updateSystem = [] {
            if (RyInFrameCount > 0) {
                --RyInFrameCount;
                ++::gRecorder->framesClosed;
            }
            if (gEachFrame)
                gEachFrame(++gFrame);
            return ::gRecorder->frameTime;
        };
        InstallStartUp();
        // The permanent load runs on the engine's background thread.
        ry::test::EnsureMainThread();
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        rec_.real = {"Game_Configure", "LevelHackData", "OldLevelHackData", "NoiseTable"};
        root_.Write("stuff\\game.txt", "die_air auto\nhearts max 7\n");
        GameRules_ResetDefaults();
        gFrame = 0;
        gFrameworkThing.startupState.store(-1);
        savedSaveCore_ = RySave.core;
        startUpEngine_.emplace();
    }
    void TearDown() override
    {
        // The game's start-up made its save core; it goes with the test.
        if (RySaveCore* core = RySave.core; core && core != savedSaveCore_) {
            RySaveCoreStop(core);
            delete core;
            RySave.core = savedSaveCore_;
        }
        RyBgProcFlush();
        // The containers and global systems the start-up made go with the test.
        LevelContainerManager_TakeDown(&gKuboGameFramework.levelContainers);
        startUpEngine_.reset();
        gEachFrame = nullptr;
        CMListBase::RemoveItem(&gKuboGameFramework.listeners, static_cast<IFrameworkEventListener*>(KuboGameThing_Instance()));
        gGameFrameworkStartUpServices = savedStartUp_;
        gGameFrameworkStartUpSwitches = savedSwitches_;
        gFrameworkEngine = savedEngine_;
        RyInFrameCount = savedInFrame_;
        ::gRecorder = nullptr;
        gKuboGameFramework.quit = 0;
        gFrameworkThing.startupState.store(-1);
        GameRules_ResetDefaults();
        GameCoreTest::TearDown();
    }

    RySaveCore* savedSaveCore_ = nullptr;
    std::optional<ry::test::StartUpEngineStateKept> startUpEngine_;
    static int32_t InitHardware(int32_t, ...) { return 1; }
    static void InstallStartUp()
    {
        GameFrameworkStartUpServices& s = gGameFrameworkStartUpServices;
        s.initHardware = InitHardware;
        s.startUpHook = [](GameFramework*) {};
    }

    ry::test::FileLayerRoot root_;
    // The permanent load reads the legal page through a GUI thing of the test's own.
    game::test::LegalPageGui legalGui_{root_};
    FrameworkRecorder frameRecorder_;
    GameFrameworkStartUpServices savedStartUp_{};
    GameFrameworkStartUpSwitches savedSwitches_{};
    FrameworkEngine savedEngine_{};
    int32_t savedInFrame_ = 0;
};

TEST_F(GameEndToEnd, FromTheLegalScreenThroughALevelAndBack)
{
    // The start-up defines every class once per process and the class helpers keep
    // their records: a fresh process keeps that from the other tests.
    ry::test::ExpectInFreshProcess([&] {
        KuboGameThing* thing = KuboGameThing_Instance();
        ASSERT_NE(thing, nullptr);
        int initOnceBefore = gKuboGameFramework.initOnceRuns;
        // The one-time start-up puts the game's random state back to its start.
        Game_RandomFloatState = 1u;
        uint32_t floatStateAtInit = 0;
        cNetWorkGameCameraMgr* netCameraAtInit = nullptr;
        uint32_t initFrame = 0;
        uint32_t loadedFrame = 0;
        bool modeZeroWhileLoading = false;
        bool frontEndGo = false;
        std::vector<std::pair<int32_t, uint32_t>> seen;
        std::vector<int32_t> startHistory;
        bool startFramesEqual = false;
        uint32_t goFrame = 0;
        uint32_t changeFrame = 0;

        // The area load and its loading screen are kept out: the front end goes on when the test says,
        // and the loading screen goes straight to its target mode.
        rec_.onStep = [&](const std::string& step) {
            if (step == "Area_StartLoad" && frontEndGo) {
                frontEndGo = false;
                Game_SetMode(thing, kModeLoadingLevel);
            } else if (step == "AreaTransition_Update") {
                Game_SetMode(thing, thing->mode == kModeLoadingThen ? thing->modeParameter : kModeLevelLoaded);
            }
        };
        uint32_t framesBeforeInit = 0;
        gEachFrame = [&](uint32_t engineFrame) {
            // The GUI's start-up job runs on the background thread: the frames
            // before the one that starts the game wait for its end and count not.
            if (gKuboGameFramework.initOnceRuns == initOnceBefore) {
                ++framesBeforeInit;
                ASSERT_TRUE(WaitFor([] { return gFrameworkThing.startupState.load() >= 7; }));
                return;
            }
            const uint32_t frame = engineFrame - framesBeforeInit;
            if (seen.empty() || seen.back().first != thing->mode)
                seen.emplace_back(thing->mode, frame);
            if (gKuboGameFramework.initOnceRuns > initOnceBefore && !initFrame) {
                initFrame = frame;
                modeZeroWhileLoading = thing->mode == kModeLegal;
                netCameraAtInit = gNetWorkGameCamera;
                floatStateAtInit = Game_RandomFloatState;
            }
            if (frame == 4) {
                // The loader runs on its own thread; the legal page comes first.
                ASSERT_TRUE(WaitFor([] { return PermData_IsLoaded(); }));
                loadedFrame = frame;
                GUIClip legal;
                GUIString_Assign(&legal.name, "Legal", 5);
                FrameworkEventGUIData page;
                GUIClip_FillNotice(&page, &legal);
                thing->HandleEvent(0x20001, &page);
            }
            if (thing->mode == kModePrepareArea && startHistory.empty()) {
                // The update after the page event's: 0 -> 4 -> 5 -> 7 in one update.
                startHistory = {thing->history[2].mode, thing->history[1].mode, thing->history[0].mode, thing->mode};
                startFramesEqual = thing->history[1].frame == thing->history[0].frame &&
                                   thing->history[0].frame == thing->modeFrame &&
                                   thing->history[2].frame < thing->history[1].frame;
                goFrame = frame + 4;
            }
            if (frame == goFrame)
                frontEndGo = true;
            if (thing->mode == kModePlay && !changeFrame) {
                static LevelRecord next;
                next.index = 3;
                gPendingLevel = &next;
                gDoorDestination = 3;
                gPlayFrame.doorChangeLatch = 1;
                gLevelChangePending = 1;
                changeFrame = frame;
            }
            if ((changeFrame && thing->mode == kModePrepareArea && frame > changeFrame + 2) || frame >= 200)
                gKuboGameFramework.quit = 1;
        };

        char program[] = "game";
        char* argv[] = {program, nullptr};
        EXPECT_EQ(GameFramework_Run(&gKuboGameFramework, 1, argv), 0);

        EXPECT_EQ(gKuboGameFramework.initOnceRuns, initOnceBefore + 1);
        EXPECT_EQ(initFrame, 1u) << "the first frame after the GUI's start-up job ended";
        EXPECT_GE(framesBeforeInit, 1u);
        EXPECT_TRUE(modeZeroWhileLoading);
        // The one-time start-up made the network camera manager; the option
        // parsing configured the character system for the game.
        EXPECT_NE(netCameraAtInit, nullptr);
        EXPECT_EQ(floatStateAtInit, 523948671u);
        ASSERT_NE(gCharSysGlobals, nullptr);
        EXPECT_EQ(gCharSysGlobals->actionCount, 878);
        EXPECT_EQ(loadedFrame, 4u);
        EXPECT_EQ(gGameConfig.dieAirMode, 2);
        EXPECT_EQ(gGameConfig.heartsMax, 7);
        EXPECT_EQ(gLegalScreenState, 5);

        EXPECT_EQ(startHistory, (std::vector<int32_t>{kModeLegal, kModeStartGame, kModeGoToTitles, kModePrepareArea}));
        EXPECT_TRUE(startFramesEqual);
        std::vector<int32_t> order;
        for (const auto& s : seen)
            order.push_back(s.first);
        // No intro music plays here, so the intro waits out its length over frames of its own.
        const std::vector<int32_t> expected = {kModeLegal, kModePrepareArea, kModeLevelIntro, kModePlay, kModePrepareArea};
        EXPECT_EQ(order, expected);
        // The history, most recent first: 7 <- 3 <- 13 <- 12 <- 11 <- 9 <- 8 <- 10 <- 2 <- 7 <- ...
        const int32_t history[] = {3, 13, 12, 11, 9, 8, 10, 2, 7, 5};
        EXPECT_EQ(thing->mode, kModePrepareArea);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(thing->history[i].mode, history[i]) << i;
        // 2 to 9 run in one frame, 11 and 12 once the intro is over, 13 to 7 in a later one.
        EXPECT_EQ(thing->history[7].frame, thing->history[4].frame);
        EXPECT_LT(thing->history[4].frame, thing->history[3].frame);
        EXPECT_EQ(thing->history[3].frame, thing->history[2].frame);
        EXPECT_LT(thing->history[2].frame, thing->history[1].frame);
        EXPECT_EQ(thing->history[1].frame, thing->modeFrame);
    });
}

// The same framework object on the real engine, headless on Mesa with the
// dummy audio driver, in a fresh process: the default start-up services, the
// GUI's start-up job and the permanent load posted to the engine's own
// background-process thread, and the legal page played by the page runtime,
// whose clip end moves the legal screen on.
namespace engine_run {

std::function<void()> gBeforeUpdate;

// Runs in every frame after the clock and the pads, before the things update.
void BeforeTheThingsUpdate()
{
    if (gBeforeUpdate)
        gBeforeUpdate();
}

std::string ThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// Hears the page runtime's clip-end notices ahead of the game: how often the
// legal page's came, and what stood when it came.
struct LegalPageEnd : IFrameworkEventListener {
    static constexpr uint32_t kClipFinished = 0x20001;
    LegalPageEnd() : IFrameworkEventListener(kClipFinished) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        const GUIClip* clip = type == kClipFinished ? GUIClip_FromNotice(event) : nullptr;
        if (!clip || !clip->Name() || RyStrICmp(clip->Name(), "Legal") != 0)
            return 1;
        ++notices;
        pageUp = game::test::LegalPageGui::Shown();
        screenState = gLegalScreenState;
        return 1;
    }
    int notices = 0;
    bool pageUp = false;
    int32_t screenState = -1;
};

} // namespace engine_run

class GameEngineEndToEnd : public GameCoreTest {};

TEST_F(GameEngineEndToEnd, TheRealEngineLoadsThePermanentDataBehindTheLegalScreenAndReachesTheTitles)
{
    ry::test::ExpectInFreshProcess([this] {
        using namespace engine_run;
        ry::test::TempDir home;
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ry::test::FileLayerRoot root;
        root.Write("stuff\\game.txt", "die_air auto speed 3 no_gravity_chance 250\nhearts max 7\n");
        GameRules_ResetDefaults();

        gFrameworkFrameObserver = BeforeTheThingsUpdate;
        game::test::WriteLegalPages(root);
        rec_.real = {"Game_Configure", "LevelHackData", "OldLevelHackData", "NoiseTable"};

        // The loader holds before its last rows until the main thread has seen
        // mode 0 run its update with the data not yet loaded.
        const std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<bool> gate{false};
        std::atomic<bool> loaderHeld{false};
        std::string loaderThread;
        rec_.onStep = [&](const std::string& step) {
            if (step != "Game_Configure" || std::this_thread::get_id() == mainThread)
                return;
            loaderThread = ThreadName();
            loaderHeld.store(true);
            WaitFor([&] { return gate.load(); });
        };

        KuboGameThing* thing = KuboGameThing_Instance();
        ASSERT_NE(thing, nullptr);
        const int initOnceBefore = gKuboGameFramework.initOnceRuns;
        // Heard before the game, which takes the page down on the notice.
        LegalPageEnd legalEnd;
        CMListBase::PushBack(&gKuboGameFramework.listeners, static_cast<IFrameworkEventListener*>(&legalEnd));
        uint32_t frames = 0;
        uint32_t initFrame = 0;
        bool modeZeroWhileLoading = false;
        bool loaded = false;
        uint32_t startFrameCount = 0;
        std::vector<int32_t> startHistory;
        bool startFramesEqual = false;
        int restFrames = 0;
        bool frameLimit = false;
        std::vector<int32_t> modesSeen;
        gBeforeUpdate = [&] {
            // The frames before the one that starts the game wait for the GUI's
            // start-up job on the background thread, and count not.
            if (gKuboGameFramework.initOnceRuns == initOnceBefore) {
                ASSERT_TRUE(WaitFor([] { return gFrameworkThing.startupState.load() >= 7; }));
                return;
            }
            ++frames;
            const uint32_t frameCount = gKuboGameFramework.frame.frameCount;
            if (modesSeen.empty() || modesSeen.back() != thing->mode)
                modesSeen.push_back(thing->mode);
            if (!initFrame && gKuboGameFramework.initOnceRuns > initOnceBefore)
                initFrame = frames;
            if (!gate.load() && thing->mode == kModeLegal && gLegalScreenState >= 1 && loaderHeld.load()) {
                modeZeroWhileLoading = !PermData_IsLoaded();
                gate.store(true);
                loaded = WaitFor([] { return PermData_IsLoaded(); });
            }
            if (!startHistory.empty()) {
                if (thing->mode == kModePrepareArea && ++restFrames >= 5)
                    gKuboGameFramework.quit = 1;
            } else {
                // The previous frame's update: 0 -> 4 -> 5 -> 7.
                if (thing->mode == kModePrepareArea) {
                    startHistory = {thing->history[2].mode, thing->history[1].mode, thing->history[0].mode,
                                    thing->mode};
                    startFramesEqual = thing->history[1].frame == thing->history[0].frame &&
                                       thing->history[0].frame == thing->modeFrame &&
                                       thing->modeFrame == startFrameCount &&
                                       thing->history[2].frame < thing->history[1].frame;
                }
                startFrameCount = frameCount;
            }
            if (frames >= 3000) {
                frameLimit = true;
                gKuboGameFramework.quit = 1;
            }
        };

        char program[] = "game";
        char* argv[] = {program, nullptr};
        EXPECT_EQ(GameFramework_Run(&gKuboGameFramework, 1, argv), 0);
        gBeforeUpdate = nullptr;
        gate.store(true);

        EXPECT_FALSE(frameLimit) << "the run did not reach the titles within 3000 frames";
        // The engine's device came up on the offscreen display.
        EXPECT_GT(ryDeviceRecord.backBufferWidth, 0);
        // The start-up used the game's own containers and its variant.
        ASSERT_NE(gKuboGameFramework.levelContainers.systemContainer, nullptr);
        ASSERT_NE(gKuboGameFramework.levelContainers.globalContainer, nullptr);
        EXPECT_STREQ(gKuboGameFramework.levelContainers.systemContainer->name, "System");
        EXPECT_EQ(gKuboGameFramework.levelContainers.systemContainer->owner, nullptr);
        EXPECT_STREQ(gKuboGameFramework.levelContainers.globalContainer->name, "Global");
        EXPECT_NE(gKuboGameFramework.offeredLanguages, nullptr);
        // Init-once ran once, in the first frame after the GUI's start-up job
        // ended, and left mode 0 running while the engine's background thread loaded.
        EXPECT_EQ(gKuboGameFramework.initOnceRuns, initOnceBefore + 1);
        EXPECT_EQ(initFrame, 1u);
        EXPECT_EQ(loaderThread, "bgprocThread");
        EXPECT_TRUE(modeZeroWhileLoading);
        EXPECT_TRUE(loaded);
        // The page's own clip ended once, while it was up and the legal screen waited for it;
        // the game took the page on the notice.
        EXPECT_EQ(legalEnd.notices, 1);
        EXPECT_TRUE(legalEnd.pageUp);
        EXPECT_EQ(legalEnd.screenState, 2);
        EXPECT_EQ(thing->legalPage.load(), nullptr);
        EXPECT_FALSE(game::test::LegalPageGui::Shown());
        EXPECT_EQ(gLegalScreenState, 5);
        EXPECT_EQ(startHistory, (std::vector<int32_t>{kModeLegal, kModeStartGame, kModeGoToTitles, kModePrepareArea}));
        EXPECT_TRUE(startFramesEqual);
        EXPECT_EQ(modesSeen, (std::vector<int32_t>{kModeLegal, kModePrepareArea}));
        EXPECT_EQ(thing->mode, kModePrepareArea);
        // The rules hold the file's values.
        EXPECT_EQ(gGameConfig.dieAirMode, 2);
        EXPECT_FLOAT_EQ(gGameConfig.dieAirSpeed, 3.0f);
        EXPECT_EQ(gGameConfig.dieAirNoGravityChance, 100);
        EXPECT_EQ(gGameConfig.heartsMax, 7);
    });
}

} // namespace
