/*
 * Checks the framework start-up by logging what it does and comparing the log with the expected
 * order. Recording services and an overriding framework append to the shared gCalls, and newly
 * registered classes and posted background jobs are picked up between those entries.
 * StartUpFixture saves the globals that a start-up changes, holds the background thread, and puts
 * everything back afterwards. The plain tests further down need no full start-up: they build small
 * registries, schedules, containers and resource contexts by hand and check object creation,
 * ordering and removal on them.
 */
#include "gameapi/framework/GameFrameworkRun.h"

#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/editor/ClassEditor.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkFade.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/StartUpEngineStateKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/HalfLifeFactors.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/gui/GUIStartup.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/GUIObject.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/kine/PhysicsEffects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/sound/SoundInterface.h"
#include "physics/KineSolver.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/ryfile/ryplayerprofile.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryscopetree.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "gameapi/framework/GameFrameworkGameThing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <cmath>
#include <cstdarg>
#include <optional>
#include <set>
#include <string>
#include <vector>

using ed::test::RegistryScope;

namespace {

// The log shared by the recorders below, in order of arrival. SetUp empties it, so a test sees
// only its own entries.
std::vector<std::string> gCalls;
// Index of the first registry class that is not yet in gCalls.
int32_t gClassesSeen = 0;

// The classes the running registry gained since the last look, in order.
void NoteNewClasses()
{
    // A registry that was freed starts counting its classes from zero again, so the index has to
    // follow or the first new classes would be skipped.
    if (!gEdClassRegistry.initialised)
        gClassesSeen = 0;
    // With 3 classes seen and 5 registered, indexes 3 and 4 are logged and the index ends at 5.
    for (; gClassesSeen < gEdClassRegistry.classCount; ++gClassesSeen)
        gCalls.push_back(std::string("class ") + EdClassRegistry_GetClass(&gEdClassRegistry, gClassesSeen)->name);
}

// The background thread is held by a job of the test's own while the start-up
// runs: a job the start-up posts waits behind it, and is noted as
// "startupJob" at the next call seen after its post.
std::atomic<int> gHeld{0};
// The pending count at the last look. Only growth beyond it is logged, so the test's own holding
// job does not show up.
int32_t gPendingSeen = 0;
// A handshake over gHeld: 0 while the job is queued, 1 once it occupies the thread, 2 when it may
// end. On return the thread is spinning in the job, and jobs posted later cannot start.
void HoldBackgroundThread()
{
    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    // Reset before the post, so the wait below ends on the value this job writes and not on a 1
    // left by an earlier one.
    gHeld = 0;
    RyBgProcPost(
        [](RyBgProcMessage*) {
            gHeld = 1;
            while (gHeld != 2)
                std::this_thread::yield();
        },
        nullptr, nullptr, 0);
    // The baseline is read only after the job has started, so a later rise comes from jobs queued
    // behind it.
    while (gHeld != 1)
        std::this_thread::yield();
    gPendingSeen = RyBgProcGlobal()->pending.load();
}
// Turns growth of the pending count into a log entry: one more job gives "startupJob", three more
// give "jobs 3". This counts only while the thread is held, since otherwise jobs could finish
// between two looks and hide a post.
void NotePostedJobs()
{
    const int32_t pending = RyBgProcGlobal()->pending.load();
    if (gHeld == 1 && pending > gPendingSeen)
        gCalls.push_back(pending - gPendingSeen == 1 ? "startupJob" : "jobs " + std::to_string(pending - gPendingSeen));
    // Updated even when nothing was logged, so one post is not reported twice.
    gPendingSeen = pending;
}
// Lets the held thread go on: the jobs posted behind it run.
void LetGoBackgroundThread()
{
    // The exchange returns the earlier state, so the flush happens only if the thread was really
    // held. A second call is therefore harmless, which matters because a test may let go before
    // TearDown does.
    if (gHeld.exchange(2) == 1)
        RyBgProcFlush();
}
// The jobs posted so far run to their end; the thread is held again.
void RunPostedJobs()
{
    // Holding again takes a new baseline, so jobs that have already run do not count as growth
    // later.
    LetGoBackgroundThread();
    HoldBackgroundThread();
}

// Classes and jobs are not intercepted themselves; they are found by looking. Looking before the
// new entry is added places them ahead of it, so the log keeps the true order between two recorded
// calls.
void Record(const std::string& what)
{
    NoteNewClasses();
    NotePostedJobs();
    gCalls.push_back(what);
}

// Whether the listener is on the framework's list.
bool Listens(const GameFramework& framework, const IFrameworkEventListener* listener)
{
    // A null listener counts as not listed, so a caller may pass an instance that was not created.
    for (CMListNode* node = framework.listeners.first; node; node = node->next)
        if (listener && node->item == listener)
            return true;
    return false;
}

// The framework's members are destroyed while listeners still look it up
// through the global pointer; a test lets go of the global first.
void ReleaseFramework() { gGameFramework = nullptr; }

// The framework with its frame loop and shutdown recorded.
class RecordingFramework : public GameFramework {
public:
    int32_t ParseCommandLine() override
    {
        // The engine holds the program's arguments by the time they are parsed.
        int32_t* argc = nullptr;
        // The engine hands back a pointer to the count. It stays null here if nothing was stored,
        // and that case gets a log entry of its own.
        RyGetArguments(&argc, nullptr);
        Record(argc ? "engine arguments " + std::to_string(*argc) : std::string("no engine arguments"));
        Record("ParseCommandLine");
        return 1;
    }
    bool RunFrame() override
    {
        Record("RunFrame");
        // Returns true for the first and second call and false for the third, so a run logs
        // exactly three frames.
        return ++frames < 3;
    }
    // Only logs; the framework's real shutdown does not run in these tests.
    void Shutdown() override { Record("Shutdown"); }
    // Start-up calls this as the game's own step, after the classes are registered and the first
    // view is set up.
    void SelectVariant() override { Record("StartGame"); }
    // The level containers' start-up makes "Global" through the framework.
    LevelContainer* CreateGlobalContainer() override
    {
        // Logged before the base class does the work, so classes registered up to this point land
        // ahead of the entry.
        Record("levelContainers");
        return GameFramework::CreateGlobalContainer();
    }
    // What the start-up made goes with the test's framework.
    ~RecordingFramework() override { LevelContainerManager_TakeDown(&levelContainers); }
    // Logs the data root as it stands at this moment, which shows that the root was set before the
    // sound step. Null is enough as a result, because start-up does not use the return value.
    SoundInterface* CreateSoundInterface() override
    {
        Record(std::string("data root ") + RyFileGetRootDir());
        Record("soundThing");
        return nullptr;
    }

    // Number of RunFrame calls so far; it decides when the loop ends.
    int frames = 0;
};

// Restores the framework globals and services a test points elsewhere.
class StartUpFixture : public testing::Test {
protected:
    void SetUp() override
    {
        RyMemInit();
        gCalls.clear();
        // Goes back to zero together with the log, so the classes of this test's registry are
        // noted from the first one.
        gClassesSeen = 0;
        savedServices_ = gGameFrameworkStartUpServices;
        // The start-up makes the GUI thing; one made here goes with the test.
        guiBefore_ = GameGUIThing::Instance();
        savedSwitches_ = gGameFrameworkStartUpSwitches;
        savedEngine_ = gFrameworkEngine;
        // Start-up keeps a sample heap and cameras it finds in this state. A fresh state makes it
        // create them, whatever an earlier test left.
        gGameFrameworkStartUpState = GameFrameworkStartUpState{};
        // Kept in an optional so that its life runs from here to the reset in TearDown and not
        // over the whole life of the fixture.
        startUpEngine_.emplace();
        savedEditor_ = gCurrentEditor;
        // Remembers whether the class editor was watching already, so TearDown unlinks it only if
        // the test's start-up added it.
        for (BaseEditor* e = gLevelEditor.watchers.First(); e; e = gLevelEditor.watchers.Next(e))
            classEditorListed_ = classEditorListed_ || e == &gClassEditor;
        RyGetArguments(&savedArgc_, &savedArgv_);
        // With the arguments cleared, the count logged by ParseCommandLine can only come from the
        // run under test.
        RySetArguments(nullptr, nullptr);
        Install();
        // A non-zero switch overrides the options' main memory size, so each start-up takes an
        // arena of 64 KiB here and not the default 128 MiB.
        gGameFrameworkStartUpSwitches.gameArenaSize = 64 * 1024;
        keptStartupState_ = gFrameworkThing.startupState.load();
        // Comes last, so the thread is held from here until the test or TearDown lets it go.
        HoldBackgroundThread();
    }
    void TearDown() override
    {
        // The GUI's start-up job runs now, before the GUI thing the start-up made goes.
        LetGoBackgroundThread();
        // Put back only after the held jobs have run, because the GUI's start-up job changes this
        // state.
        gFrameworkThing.startupState.store(keptStartupState_);
        gGameFrameworkStartUpServices = savedServices_;
        gGameFrameworkStartUpSwitches = savedSwitches_;
        gFrameworkEngine = savedEngine_;
        // Only a GUI thing that appeared during the test is destroyed. One that existed before
        // stays, and the global is pointed back at it.
        if (GameGUIThing::Instance() && GameGUIThing::Instance() != guiBefore_) {
            GUI_DestroyThing();
            PlayEngine::Reset();
            gGameGUIThing = guiBefore_;
        }
        RySetArguments(savedArgc_, savedArgv_);
        ed::test::FreeRegistryAndProperties();
        // The sample heap sits at the start of its block.
        if (RyMemHeap* heap = gGameFrameworkStartUpState.sfxSampleHeap) {
            // The heap is released first, because the next call frees the memory it lives in.
            RyMemHeapRelease(heap);
            RyMemFree(0, heap);
            gGameFrameworkStartUpState.sfxSampleHeap = nullptr;
        }
        // Switched off and emptied, so that scopes opened in one test do not turn up in the
        // Scopes() result of the next.
        RyScopeTree.enabled = 0;
        RyScopeTree.current = nullptr;
        RyScopeTree.root = nullptr;
        // Start-up pointed the counters at the frame memory fields of a framework that is gone by
        // now.
        RyScopeTreeSetCounters(&RyScopeTree, nullptr, nullptr, nullptr, nullptr);
        globals_.Restore();
        startUpEngine_.reset();
        // Unlinking an editor that was listed before the test would change the state the fixture
        // promises to keep.
        if (!classEditorListed_)
            gLevelEditor.watchers.Unlink(&gClassEditor);
        gCurrentEditor = savedEditor_;
    }

    // Replaces both services with recorders and clears what they collect. The collecting vectors
    // are static, so they would otherwise carry values over from the previous test.
    static void Install()
    {
        GameFrameworkStartUpServices& s = gGameFrameworkStartUpServices;
        s.initHardware = RecordInitHardware;
        s.startUpHook = [](GameFramework*) { Record("startUpHook"); };
        options.clear();
        values6.clear();
    }

    // Walks the (code, value) list as the engine would. Each va_arg type must match what start-up
    // passes for that code: pointers for 10 to 13 and 40 to 44, a double for 94, four values for
    // 6, and an int for the rest. One wrong type would misread everything after it, so a new
    // option with another kind of value needs a branch here.
    static int32_t RecordInitHardware(int32_t code, ...)
    {
        va_list args;
        va_start(args, code);
        while (code != 0) {
            options.push_back(code);
            if (code == 6) {
                // Two words, the live parameter array's address, its count.
                values6.push_back(va_arg(args, int32_t));
                values6.push_back(va_arg(args, int32_t));
                // Only whether the pointer is null is kept: 0 for null, 1 otherwise.
                values6.push_back(va_arg(args, const int16_t*) == nullptr ? 0 : 1);
                values6.push_back(va_arg(args, int32_t));
            } else if (code == 94) {
                // Read as a double, since a float passed through an ellipsis is promoted to one.
                dof = va_arg(args, double);
            } else if ((code >= 10 && code <= 13) || (code >= 40 && code <= 44)) {
                (void)va_arg(args, void*);
            } else {
                (void)va_arg(args, int32_t);
            }
            // Fetches the next code; the closing 0 ends the loop and is not added to the options.
            code = va_arg(args, int32_t);
        }
        va_end(args);
        Record("initHardware");
        return 1;
    }

    static std::vector<std::string> Scopes()
    {
        // Pre-order: each scope, then the scopes opened inside it.
        std::vector<std::string> names;
        // A lambda cannot name itself, so it receives itself as a parameter to recurse.
        auto walk = [&](auto&& self, RyScopeNode* node) -> void {
            // Siblings are followed by the loop and children by the recursion. "ResourceLoader",
            // opened inside "GameFrameWork", therefore comes right after it and before any scope
            // opened later.
            for (RyScopeNode* n = node; n; n = n->nextSibling) {
                names.push_back(n->name);
                self(self, n->firstChild);
            }
        };
        walk(walk, RyScopeTree.root);
        return names;
    }

    // Static, because the service entry is a plain function pointer and its recorder has no
    // fixture object to write to.
    static inline std::vector<int32_t> options;
    static inline std::vector<int32_t> values6;
    static inline double dof = 0.0;
    // The GUI thing from before the test. It is open to the tests, since the one without a GUI
    // checks that it has not changed.
    GameGUIThing* guiBefore_ = nullptr;
    int32_t keptStartupState_ = -1;

private:
    GameFrameworkStartUpServices savedServices_{};
    ry::test::FrameworkGlobalsKept globals_;
    GameFrameworkStartUpSwitches savedSwitches_{};
    FrameworkEngine savedEngine_{};
    std::optional<ry::test::StartUpEngineStateKept> startUpEngine_;
    BaseEditor* savedEditor_ = nullptr;
    // True if the class editor was among the level editor's watchers before the test.
    bool classEditorListed_ = false;
    // RyGetArguments hands out pointers to the count and the vector, so pointers are what is saved
    // and put back.
    int32_t* savedArgc_ = nullptr;
    char*** savedArgv_ = nullptr;
    // The engine's data root, put back when the test ends.
    ry::test::FileLayerRoot files_;
};

// The expected factors follow 1 - 2^(-t/h) for frame time t and half-life h. With t = 0.1 a
// half-life of 0.1 gives 0.5, one of 0.2 gives about 0.29289, and one of 9 gives about 0.0077.
TEST(HalfLifeFactors, FactorsForTheFrameTime)
{
    HalfLifeFactors_Update(0.1f);
    // The first entry is expected to be exactly zero.
    EXPECT_FLOAT_EQ(gHalfLifeFactors[0], 0.0f);
    EXPECT_NEAR(gHalfLifeFactors[5], 0.5f, 1e-6f);
    EXPECT_NEAR(gHalfLifeFactors[6], 0.29289f, 1e-4f);
    EXPECT_NEAR(gHalfLifeFactors[18], 1.0f - std::pow(2.0f, -0.1f / 9.0f), 1e-6f);
}

// Runs the whole path from the arguments to the shutdown with two arguments and a framework that
// stops after its third frame.
TEST_F(StartUpFixture, RunStoresTheArgumentsAndRunsFramesUntilTheLoopEnds)
{
    {
        // Lives in an inner block, so the framework is destroyed before TearDown restores the
        // globals.
        RecordingFramework framework;
        char arg0[] = "game";
        char arg1[] = "-window";
        char* argv[] = {arg0, arg1, nullptr};
        EXPECT_EQ(GameFramework_Run(&framework, 2, argv), 0);
        EXPECT_EQ(framework.options.argc, 2);
        // Compares the pointer itself: the options refer to the caller's vector.
        EXPECT_EQ(framework.options.argv, argv);
        // The calls the framework sees, in order (start-up's own calls in between).
        std::vector<std::string> seen;
        // Keeps only the milestones; class entries and the other start-up steps are left to the
        // next test.
        for (const std::string& c : gCalls)
            if (c.rfind("engine arguments", 0) == 0 || c == "ParseCommandLine" || c == "initHardware" || c == "RunFrame" ||
                c == "Shutdown" || c == "startupJob")
                seen.push_back(c);
        // The job is posted near the end of start-up, and the first RunFrame entry is the next
        // look at the queue, so "startupJob" appears just before it.
        EXPECT_EQ(seen, (std::vector<std::string>{"engine arguments 2", "ParseCommandLine", "initHardware", "startupJob",
                                                  "RunFrame", "RunFrame", "RunFrame", "Shutdown"}));
        ReleaseFramework();
    }
}

// Turns on the optional parts of start-up and checks both the state it leaves behind and the order
// of its steps.
TEST_F(StartUpFixture, StartUpRunsItsStepsInOrder)
{
    // Scope names are compared further down, so the tree is switched on before start-up opens its
    // first scope.
    RyScopeTree.enabled = 1;
    // This switch and the three after it are off by default; without them their steps would be
    // missing from the expected list.
    gGameFrameworkStartUpSwitches.charSys = 1;
    gGameFrameworkStartUpSwitches.aiClasses = 1;
    gGameFrameworkStartUpSwitches.startUpHook = 1;
    gGameFrameworkStartUpSwitches.resourceLoaderBudget = 100;
    // 3 and 5 are set, 40 is outside 0 to 22 and is skipped, and 23 ends the list.
    static const int32_t kFeatures[] = {3, 5, 40, 23};
    gGameFrameworkStartUpState.featureList = kFeatures;
    {
        RecordingFramework framework;
        framework.options.dataPath = "Data";
        framework.options.soundSampleMemorySize = 64 * 1024;
        // The options list no selectable languages, so no choice is made from the system language
        // and this code is set directly.
        framework.options.language = 4;
        // Replaces the default of 8000 entries and is checked below as the loader's slot count.
        framework.options.resourceLoaderEntries = 4;
        GameFramework_StartUp(&framework);

        const GameFrameworkStartUpState& state = gGameFrameworkStartUpState;
        EXPECT_NE(state.sfxSampleHeap, nullptr);
        // The option codes in the order they are passed. A code added to start-up, or moved there,
        // has to be changed here too.
        EXPECT_EQ(options, (std::vector<int32_t>{40, 1, 4, 27, 10, 11, 12, 13, 41, 42, 43, 44, 48, 54, 46, 85, 62, 90,
                                                 91, 64, 65, 66, 68, 69, 76, 74, 72, 73, 71, 75, 89, 94, 63, 6, 88, 70,
                                                 93}));
        // The four values after code 6: zero, the sound word, 0 for the null pointer, and the
        // sample memory size of 65536.
        EXPECT_EQ(values6, (std::vector<int32_t>{0, framework.options.soundWord, 0, 64 * 1024}));
        EXPECT_DOUBLE_EQ(dof, 1.0);
        // Once the GUI is made, the system menu's pages find their handlers by name.
        bool composite = false, mainMenu = false;
        // Handlers are recognised by address, so the pages found must be the ones inside this
        // framework.
        for (GUIPageHandler* h = gGUIPageHandlers.First(); h; h = CSListHeader<GUIPageHandler>::Next(h)) {
            composite |= h == &framework.apiMenuFlow.compositePage;
            mainMenu |= h == &framework.apiMenuFlow.mainMenuScreen;
        }
        EXPECT_TRUE(composite);
        EXPECT_TRUE(mainMenu);
        // The GUI thing is made and published, waiting its first frames.
        GameGUIThing* gui = GameGUIThing::Instance();
        // An assertion and not an expectation, because the pointer is dereferenced below.
        ASSERT_NE(gui, nullptr);
        EXPECT_EQ(gGameGUIThing, gui);
        EXPECT_EQ(gui->skipCounter, 6);
        // The character globals are made, the anim sets' checksum fields named after the packed-file kinds.
        ASSERT_NE(gCharSysGlobals, nullptr);
        EXPECT_STREQ(gCharSysGlobals->animSetIntNames[0], "RUV AN3 Pak File Checksum");
        EXPECT_NE(GUIEventFunctions_Find("OnGUIEventSystemPage"), nullptr);
        for (const char* name : {"GUIOkayContinue", "OnSaveOptionsMenu", "OnGUIEventBigMessage",
                                 "OnGUIEventVideoMenu", "OnGUIEventEffectsMenu"})
            EXPECT_NE(GUIEventFunctions_Find(name), nullptr) << name;
        // The play engine's fade and system pages get their functions.
        EXPECT_EQ(PlayEngine::fadePageFunction, &OnGUIEventFrameworkFade);
        EXPECT_EQ(PlayEngine::systemPageFunction, &OnGUIEventSystemPage);
        // These pointers are static and outlive the framework of this test, so they are cleared by
        // hand.
        PlayEngine::fadePageFunction = PlayEngine::systemPageFunction = nullptr;

        // Four distinct records of the engine's camera pool, the first made current.
        for (int i = 0; i < 4; ++i) {
            RYCAMERA* camera = state.cameras[i];
            ASSERT_NE(camera, nullptr);
            // Both bounds together show that the camera is an element of the pool's own array and
            // not a separate allocation.
            EXPECT_GE(camera, &ryCameraPool.records[0]);
            EXPECT_LT(camera, &ryCameraPool.records[RY_CAMERA_POOL_SIZE]);
            // Comparing each camera with the earlier ones covers all six pairs of the four.
            for (int j = 0; j < i; ++j)
                EXPECT_NE(camera, state.cameras[j]);
            EXPECT_FLOAT_EQ(camera->fov, 0.75f);
            EXPECT_FLOAT_EQ(camera->nearDist, 0.15f);
            EXPECT_FLOAT_EQ(camera->farDist, 10000.0f);
            // Start-up zeroes the matrix and then sets elements 0, 5, 10 and 15 to one; element 12
            // stands for those that stay zero.
            EXPECT_FLOAT_EQ(camera->world[0], 1.0f);
            EXPECT_FLOAT_EQ(camera->world[12], 0.0f);
        }
        // The frame state's current camera has to carry the values given to camera 0.
        EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 0.75f);
        EXPECT_FLOAT_EQ(ryFrameState.currentCamera.farDist, 10000.0f);
        // Start-up writes an aspect of 0 into every camera, so a non-zero value here can only have
        // come from making camera 0 current.
        EXPECT_NE(state.cameras[0]->aspect, 0.0f) << "made current, it takes the default aspect";
        // The render core's first view clears colour, depth and stencil.
        EXPECT_EQ(ryViewTable[0].enabled, 1);
        EXPECT_EQ(ryViewTable[0].clearFlags, 0xB00u);
        EXPECT_EQ(ryViewTable[0].clearColour, 0u);
        EXPECT_FLOAT_EQ(ryViewTable[0].clearDepth, 1.0f);
        EXPECT_EQ(RyLangGetCurrent(), 4);
        EXPECT_NE(RyPlayerProfileManagerInstance, nullptr);
        EXPECT_EQ(std::vector<int32_t>(state.orderList, state.orderList + 21),
                  (std::vector<int32_t>{1, 4, 8, 9, 11, 16, 17, 18, 2, 1, 21, 22, 2, 1, 19, 2, 1, 7, 20, 2, 26}));
        EXPECT_EQ(state.orderListPair[0], 21);
        EXPECT_EQ(state.orderListPair[1], 2);
        EXPECT_EQ(state.classesRegistered, 1);
        EXPECT_EQ(state.frameworkReady, 1);
        // Features 3 and 5 were listed. Feature 4 was not, which shows that the bytes between
        // listed ones stay clear.
        EXPECT_EQ(state.features[3], 1);
        EXPECT_EQ(state.features[5], 1);
        EXPECT_EQ(state.features[4], 0);
        EXPECT_EQ(state.featureByte, 1) << "the engine here refuses no feature";
        // The class editor watches the level editor and is the current editor.
        EXPECT_EQ(gCurrentEditor, &gClassEditor);
        EXPECT_EQ(gClassEditor.registry, &gEdClassRegistry);
        // Counted rather than just searched for, so being listed twice would fail as well.
        int listed = 0;
        for (BaseEditor* e = gLevelEditor.watchers.First(); e; e = gLevelEditor.watchers.Next(e))
            listed += e == &gClassEditor ? 1 : 0;
        EXPECT_EQ(listed, 1);
        // The lights' and post effects' helpers, each with its manager's slot; the AI's path search reserve.
        ASSERT_NE(framework.rtlHelper, nullptr);
        // Calling the creating function again is expected to return the helper that exists
        // already, so it serves as a lookup here.
        EXPECT_EQ(framework.rtlHelper, RTLHelper_Create());
        EXPECT_EQ(framework.rtlHelper->managedSlot, 6);
        ASSERT_NE(framework.postEffectHelper, nullptr);
        EXPECT_EQ(framework.postEffectHelper, PostEffectHelper_Create());
        EXPECT_EQ(framework.postEffectHelper->managedSlot, 5);
        // The path search buffer is created along with the AI classes, so this depends on the
        // aiClasses switch.
        EXPECT_EQ(AI_PathSearchReserve(), 256);
        // Physics: the solver is up and the contact sounds hear the framework's events.
        EXPECT_NE(KineSolver::instance, nullptr);
        ASSERT_NE(PhysicsContactSound_Instance(), nullptr);
        EXPECT_TRUE(Listens(framework, PhysicsContactSound_Instance()));
        ASSERT_NE(framework.frame.memoryStart, nullptr);
        // 64 KiB is a multiple of 16, so rounding the arena's end down to 16 bytes takes nothing
        // off.
        EXPECT_EQ(framework.frame.memoryEnd - framework.frame.memoryStart, 64 * 1024);
        ASSERT_NE(gResourceLoader, nullptr);
        EXPECT_EQ(gResourceLoader->slotCount, 4);
        EXPECT_STREQ(gResourceLoader->current->name, "Global");

        // "RyInitHardware" is closed before "GameFrameWork" opens, so the two are siblings; the
        // names after them are children of the second, in opening order.
        EXPECT_EQ(Scopes(), (std::vector<std::string>{"RyInitHardware", "GameFrameWork", "ResourceLoader",
                                                      "LevelEditor", "KineSDK", "theSceneObjectHelper", "GameGUI",
                                                      "CharSys"}));

        // Class entries use the registered names, which can differ from the names in the start-up
        // rows: the row "RigidObject" registers "Rigid", and "RTLLight" registers "Light".
        // "KeyframeSub" stands twice because two definitions register that name.
        const std::vector<std::string> expected = {
            "initHardware", "data root Data\\", "soundThing", "startUpHook",
            "class Placeable", "class Knot", "class Spline", "class SoundObject", "class Camera", "class Rigid", "class WaterParams", "class Water", "class Controller", "class SceneObject",
            "class Anim Project Files", "class Character Anim Set",
            "class Character Definition", "class Animation Trigger Layers Data",
            "class Animation Trigger SFX Data", "class Animation Trigger VFX Data",
            "class Animation Trigger PTL Data", "class CharAnimTriggerAttachmentData", "class Light",
            "class DeferredLight", "class PostEffect", "class Locator",
            "class ConvexEdge", "class ConvexLink", "class ConvexDynamicLink", "class ConvexNode",
            "class ConvexGraph", "class Grouper", "class Area", "class AI Creature App Data", "class CreatureAI",
            "class Link", "class LocatorRef", "class Locator Set", "class AISplinePoint", "class Wander", "class AIProperties",
            "class Keyframe", "class KeyframeSub", "class KeyframeSubList", "class KeyframeList",
            "class KeyframeEvent", "class Animation", "class KeyframeSub", "class Keyframe 2.0",
            "class KeyframeVector 2.0", "class KeyframeTrack 2.0", "class KeyframeEvent 2.0",
            "class KeyframeTrackRotation 2.0", "class KeyframeMatrixTrack 2.0", "class KeyframeColourTrack 2.0",
            "class Animation 2.0", "class Animation Instance 2.0", "class InstanceObject", "class ParticlesHolder",
            "class PartsHolder", "class Fog", "levelContainers", "class SceneNode", "StartGame",
            "startupJob"};
        // The steps and each row's class in order; a definition's helper
        // classes (its parameter blocks) come in between.
        const std::set<std::string> named(expected.begin(), expected.end());
        // The GUI job is posted after the last recorded call, so one more look is needed for it to
        // enter the log.
        NotePostedJobs();
        std::vector<std::string> seen;
        for (const std::string& c : gCalls)
            if (named.count(c))
                seen.push_back(c);
        EXPECT_EQ(seen, expected);

        // The registry holds the classes in registration order, water among them.
        EXPECT_EQ(EdClassRegistry_FindClassIndex(&gEdClassRegistry, "Placeable"), 0);
        EdClassRecord* water = EdClassRegistry_FindClass(&gEdClassRegistry, "Water");
        ASSERT_NE(water, nullptr);
        // Both bits of the mask have to be set; other bits are not checked.
        EXPECT_EQ(water->classFlags & 0x80001u, 0x80001u);
        EXPECT_EQ(water->helper, Water_GetHelper());
        // Searches the separate list of placeable helpers, which start-up fills for water in a
        // step of its own after adding the class.
        bool placeable = false;
        for (int32_t i = 0; i < gEdClassRegistry.placeableHelperCount; ++i)
            placeable |= gEdClassRegistry.placeableHelpers[i] == Water_GetHelper();
        EXPECT_TRUE(placeable) << "water is a placeable class";
        EXPECT_STREQ(water->menuPath, "Level Editor.Kine");
        EXPECT_NE(EdClassRegistry_FindClass(&gEdClassRegistry, "WaterParams"), nullptr);
        ReleaseFramework();
    }
    // The resource loader is global and TearDown does not remove it, so it is destroyed here,
    // after the framework.
    ResLoader_Destroy();
}

// The framework's own sound thing is made at start-up when the options ask for
// it: the game's sound calls find it as the sound system and it hears the
// framework's events. A framework started again keeps the one it has.
TEST_F(StartUpFixture, StartUpMakesTheFrameworkSoundThingWhenTheOptionsAskForIt)
{
    // The checks below mean something only if no sound system exists at the start.
    ASSERT_EQ(gSoundSystem, nullptr);
    {
        // The plain framework is used, because the recording one overrides the creation and makes
        // no sound thing.
        GameFramework framework;
        // This is the flag SoundThingFlag() reads. It is on by default, so the case without sound
        // has to switch it off.
        framework.options.flags12[7] = 0;
        GameFramework_StartUp(&framework);
        EXPECT_EQ(framework.soundInterface, nullptr);
        EXPECT_EQ(gSoundSystem, nullptr);

        framework.options.flags12[7] = 1;
        // The same framework starts again with no sound thing yet, so this time one is made.
        GameFramework_StartUp(&framework);
        SoundInterface* sound = framework.soundInterface;
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(gSoundSystem, sound);
        bool listening = false;
        // The list holds listener pointers, so the sound thing is compared through that base.
        for (CMListNode* node = framework.listeners.first; node; node = node->next)
            listening |= node->item == static_cast<IFrameworkEventListener*>(sound);
        EXPECT_TRUE(listening);
        // A third start-up finds the sound thing in place and must not replace it.
        GameFramework_StartUp(&framework);
        EXPECT_EQ(framework.soundInterface, sound);

        // Taken off the list before it is destroyed, so the framework is not left with a pointer
        // to freed memory.
        FrameworkListenerList_Remove(&framework.listeners, sound);
        // The destructor is called by hand and the memory goes back through RyMemFree, so a plain
        // delete would not fit here.
        sound->~SoundInterface();
        RyMemFree(0, sound);
        framework.soundInterface = nullptr;
        EXPECT_EQ(gSoundSystem, nullptr);
        // The recording framework does this in its destructor; with the plain one the test has to
        // do it.
        LevelContainerManager_TakeDown(&framework.levelContainers);
        ReleaseFramework();
    }
    ResLoader_Destroy();
}

TEST_F(StartUpFixture, EachFrameworkGivesItsCriticalSectionBack)
{
    // Runs more rounds than there are critical sections. If a framework kept its section after
    // destruction, a late round could not get one.
    for (int i = 0; i < RY_CRITICAL_SECTION_COUNT + 4; ++i) {
        RecordingFramework framework;
        framework.options.soundSampleMemorySize = 16 * 1024;
        GameFramework_StartUp(&framework);
        RunPostedJobs(); // the thread's ring holds fewer jobs than the start-ups here post
        const int section = framework.criticalSection;
        ASSERT_GT(section, 1) << "framework " << i;
        // The start-up state is global and outlives each framework, so from the second round on
        // start-up finds the heap and cameras of the first.
        RyMemHeap* samples = gGameFrameworkStartUpState.sfxSampleHeap;
        ASSERT_NE(samples, nullptr);
        // Started again, it keeps its own section, its cameras and the one sample heap.
        RYCAMERA* const cameras[4] = {gGameFrameworkStartUpState.cameras[0], gGameFrameworkStartUpState.cameras[1],
                                      gGameFrameworkStartUpState.cameras[2], gGameFrameworkStartUpState.cameras[3]};
        // The second start-up on the same framework has to reuse the section, the cameras and the
        // heap recorded just above.
        GameFramework_StartUp(&framework);
        RunPostedJobs();
        EXPECT_EQ(framework.criticalSection, section);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(gGameFrameworkStartUpState.cameras[c], cameras[c]) << "framework " << i;
        EXPECT_EQ(gGameFrameworkStartUpState.sfxSampleHeap, samples);
        // Each start-up opened the memory context "Game".
        RyMemPopContext();
        RyMemPopContext();
        ReleaseFramework();
        // The registry is global as well; freeing it makes the next framework's start-up
        // initialise it and define the classes afresh.
        ed::test::FreeRegistryAndProperties();
    }
    // After all rounds a section can still be created, and it is given back at once.
    const int fresh = RyCriticalSectionCreate();
    EXPECT_NE(fresh, 1);
    RyCriticalSectionDestroy(fresh);
    ResLoader_Destroy();
}

// Switches physics and the GUI off and checks that only their own steps disappear while the later
// classes are still registered.
TEST_F(StartUpFixture, WithoutPhysicsTheLaterClassesStillRegister)
{
    // Without recording, the scope list would be empty and the loop below would pass without
    // checking anything.
    RyScopeTree.enabled = 1;
    gGameFrameworkStartUpSwitches.physics = 0;
    gGameFrameworkStartUpSwitches.gameGUI = 0;
    {
        RecordingFramework framework;
        GameFramework_StartUp(&framework);
        for (const std::string& name : Scopes())
            EXPECT_NE(name, "KineSDK");
        // The contact sound may not exist at all here; Listens answers false for null, so the
        // check covers that case too.
        EXPECT_FALSE(Listens(framework, PhysicsContactSound_Instance())) << "no contact sounds without physics";
        for (const std::string& c : gCalls)
            EXPECT_NE(c, "class Rigid");
        EXPECT_EQ(GameGUIThing::Instance(), guiBefore_) << "no GUI thing with the GUI switched off";
        EXPECT_EQ(EdClassRegistry_FindClass(&gEdClassRegistry, "Water"), nullptr);
        EXPECT_EQ(EdClassRegistry_FindClass(&gEdClassRegistry, "WaterParams"), nullptr);
        EXPECT_NE(EdClassRegistry_FindClass(&gEdClassRegistry, "SceneObject"), nullptr);
        EXPECT_NE(EdClassRegistry_FindClass(&gEdClassRegistry, "SceneNode"), nullptr);
        // Posting the GUI's file job follows every recorded call, and it happens even with the GUI
        // switched off, so it must be the last entry.
        NotePostedJobs();
        EXPECT_EQ(gCalls.back(), "startupJob");
        // Letting go also flushes the queue, so the job has finished before the state is read on
        // the next line.
        LetGoBackgroundThread();
        EXPECT_EQ(gFrameworkThing.startupState.load(), 7) << "the GUI's start-up job ran to its end";
        EXPECT_NE(RyPlayerProfileManagerInstance, nullptr);
        // No sample heap without a size.
        EXPECT_EQ(gGameFrameworkStartUpState.sfxSampleHeap, nullptr);
        ReleaseFramework();
    }
}

// ---- object creation -----------------------------------------------------

struct Made {
    int32_t id;
    // The member that the tests register as a property, once with the flag and once without it.
    uint32_t marked;
};

// Hands out its own member instead of allocating, so the tests can compare addresses and have
// nothing to free.
class MakingHelper : public EdClassInterface {
public:
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        // A known start value, so a bit added later is visible: 0x5 becomes 0x10000005.
        made.marked = 0x5;
        return &made;
    }
    void AfterCreate(void* object, uint32_t id) override
    {
        // Kept so a test can see that the second step ran and which object and id it was given.
        afterCreate = object;
        afterId = id;
    }
    Made made{};
    void* afterCreate = nullptr;
    uint32_t afterId = 0;
};

class EventRecorder : public IFrameworkEventListener {
public:
    EventRecorder() : IFrameworkEventListener(0xFFFFFFFFu, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        // The cast below is valid only for this event type, so other events are passed over.
        if (type == 0x8001) {
            ++creates;
            // Copied by value, so the test can read the contents after the creating call has
            // returned.
            last = *static_cast<FrameworkEventCreateData*>(event);
        }
        return 1;
    }
    int creates = 0;
    FrameworkEventCreateData last;
};

// Creates objects with different flag values. Flag 2 holds back the creation event, and flag 8
// sets a bit in the member whose property carries the value 1.
TEST(EdClassCreate, FlagsMarkTheFlaggedMemberAndSuppressTheEvent)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    {
        // Declared before the framework and therefore destroyed after it, so the globals are put
        // back once the framework is gone.
        ry::test::FrameworkGlobalsKept kept;
        GameFramework framework;
        EventRecorder events;
        CMListBase::PushBack(&framework.listeners, static_cast<IFrameworkEventListener*>(&events));

        MakingHelper flagged;
        EdClassRecord* record = EdClassRegistry_AddClass(r, "Flagged", &flagged, 0, nullptr, nullptr, 1.0f);
        // Serves only to work out the member's offset; no object is created in it.
        Made probe{};
        EdClass_AddProperty(record, new EdRef(r, "Int", "Id", 0, 0, 0));
        // The closing 1 is what sets this property apart from "Id" and from the same member in the
        // plain class below.
        EdClass_AddProperty(record, new EdRef(r, "Int", "Marked", EdMemberOffset(probe, probe.marked), 0, 1));

        EdCreationContext context{};
        // With flag 2 alone the object is returned and AfterCreate receives id 9, but no event
        // goes out and the member keeps 0x5.
        EXPECT_EQ(EdClass_CreateObject(r, &flagged, nullptr, 0, 9, 2, 0, &context), &flagged.made);
        EXPECT_EQ(events.creates, 0);
        EXPECT_EQ(flagged.made.marked, 0x5u);
        EXPECT_EQ(flagged.afterCreate, &flagged.made);
        EXPECT_EQ(flagged.afterId, 9u);

        const int32_t block[3] = {1, 2, 3};
        // Flag 8 without flag 2: the member is marked and the event is sent.
        EXPECT_EQ(EdClass_CreateObject(r, &flagged, block, int32_t(sizeof block), 9, 8, 77, &context),
                  &flagged.made);
        // The mark is added to the value that CreateObject wrote, so the 0x5 is still in it.
        EXPECT_EQ(flagged.made.marked, 0x10000005u);
        EXPECT_EQ(events.creates, 1);
        // The notice carries the creating call's words, the parameter block among them.
        EXPECT_EQ(events.last.object, &flagged.made);
        EXPECT_EQ(events.last.parameters, block);
        EXPECT_EQ(events.last.parameterSize, int32_t(sizeof block));
        EXPECT_EQ(events.last.objectId, 9);
        EXPECT_EQ(events.last.flags, 8u);
        EXPECT_EQ(events.last.eighth, 77);
        EXPECT_EQ(events.last.context, &context);

        // A class without a flag-1 member is left unchanged.
        MakingHelper plain;
        EdClassRecord* other = EdClassRegistry_AddClass(r, "Plain", &plain, 0, nullptr, nullptr, 1.0f);
        EdClass_AddProperty(other, new EdRef(r, "Int", "Marked", EdMemberOffset(probe, probe.marked), 0, 0));
        // Flag 8 asks for the mark, but no property here carries the 1. Flag 2 keeps the event
        // count at one for the check further down.
        EdClass_CreateObject(r, &plain, nullptr, 0, 0, 8 | 2, 0, &context);
        EXPECT_EQ(plain.made.marked, 0x5u);

        // Placeable helpers create only in a container that exists.
        EdPlaceableHelper placeable(kManagerSceneObject);
        // None of these slots names an existing container: two lie above the range in use and one
        // is negative.
        for (int32_t slot : {120, 500, -2}) {
            EdCreationContext far{1, slot, 0};
            EXPECT_EQ(EdClass_CreateObject(r, &placeable, nullptr, 0, 0, 0, 0, &far), nullptr) << slot;
        }
        // The refused creations, like the one with flag 2, must not have sent an event.
        EXPECT_EQ(events.creates, 1);

        for (EdClassRecord* rec : {record, other}) {
            for (EdRef* p = rec->firstProperty; p;) {
                // The next pointer is read before the node that holds it is deleted.
                EdRef* next = p->next;
                delete p;
                p = next;
            }
        }
        ReleaseFramework();
    }
}

// ---- the schedule and the containers -------------------------------------

class NamedThing : public BaseThing {
public:
    // Keeps the pointer and not a copy, so the text has to outlive the thing; the tests pass
    // literals.
    explicit NamedThing(const char* n) : name(n) {}
    const char* GetName() const override { return name; }
    const char* name;
};

class NamedManager : public EdClassManager {
public:
    explicit NamedManager(int32_t i) : index(i) {}
    int32_t index;
};

// Collects the registration ids in list order, so a test can compare contents and order at once.
std::vector<int32_t> Ids(const ThingRegistrationList& list)
{
    std::vector<int32_t> ids;
    for (ThingRegistrationNode* n = list.first; n; n = n->next)
        ids.push_back(n->registration->id);
    return ids;
}

// Gives one name for each registration, so a thing registered twice appears twice.
std::vector<std::string> Names(const ThingRegistrationList& list)
{
    std::vector<std::string> names;
    for (ThingRegistrationNode* n = list.first; n; n = n->next)
        names.push_back(n->registration->thing->GetName());
    return names;
}

// Checks the sorting of registrations first, then the moves of a container between the manager's
// lists, then the removal.
TEST(LevelSchedule, PrioritiesKeepTheOrderOfEntry)
{
    RyMemInit();
    LevelContainerManager manager;
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    ASSERT_NE(container, nullptr);
    const char* names[] = {"a", "b", "c"};
    for (const char* n : names) {
        // Made with new, because unloading the container destroys its things.
        auto* thing = new NamedThing(n);
        LevelContainer::AddThing(container, thing);
        // Equal for all three things, so their order can come only from the order in which they
        // were added.
        const int32_t priority = 100;
        manager.AddUpdate(thing, &priority, 0);
    }
    auto* early = new NamedThing("early");
    LevelContainer::AddThing(container, early);
    const int32_t fifty = 50;
    manager.AddUpdate(early, &fifty, 0);
    // Priority 50 goes ahead of the three with 100, although it was added last.
    EXPECT_EQ(Names(manager.process), (std::vector<std::string>{"early", "a", "b", "c"}));

    auto* twice = new NamedThing("twice");
    LevelContainer::AddThing(container, twice);
    const int32_t list0 = 0;
    // Added in falling order on purpose; the list has to come out as 1800, 1850.
    for (int32_t stage : {1850, 1800})
        manager.AddRenderStage(twice, &list0, &stage, 0);
    EXPECT_EQ(Ids(manager.render[0]), (std::vector<int32_t>{1800, 1850}));

    // Containers move between the lists; their things pause and run.
    LevelContainerManager_Activate(&manager, container);
    EXPECT_EQ(manager.active.count, 1u);
    EXPECT_EQ(early->thingFlags & (kThingNoProcess | kThingNoRender), 0u);
    // Activating a container that is already active must not list it a second time.
    LevelContainerManager_Activate(&manager, container);
    EXPECT_EQ(manager.active.count, 1u);
    // The container moves to the other list, and its things get both blocking flags back.
    LevelContainerManager_Deactivate(&manager, container);
    EXPECT_EQ(manager.active.count, 0u);
    EXPECT_EQ(manager.others.count, 1u);
    EXPECT_EQ(early->thingFlags & (kThingNoProcess | kThingNoRender), kThingNoProcess | kThingNoRender);

    // Destroying the things takes every registration with them.
    LevelContainerManager_Unload(&manager, container);
    EXPECT_EQ(manager.process.count, 0u);
    EXPECT_EQ(manager.render[0].count, 0u);
    EXPECT_EQ(container->things.count, 0u);
    EXPECT_EQ(manager.others.count, 0u);
    // The container is already empty, so this checks that a repeated destruction has no effect.
    LevelContainer_DestroyThings(container);

    LevelContainerManager_Destroy(&manager, &container);
    EXPECT_EQ(container, nullptr);
    // The first call set the pointer to null; the second shows that null is accepted.
    LevelContainerManager_Destroy(&manager, &container);
}

// Sets one game thing, replaces it, then clears it, and checks the schedule and the container
// after each step.
TEST(LevelSchedule, TheGameThingsFixedRegistrations)
{
    RyMemInit();
    LevelContainerManager manager;
    manager.globalContainer = LevelContainer_Create("Global", nullptr);
    {
        // With a null framework the function falls back on gLevelContainerManager, which is
        // pointed at the local manager below.
        GameFramework* none = nullptr;
        NamedThing first("first"), second("second");
        gLevelContainerManager = &manager;
        GameFramework_SetGameThing(none, &first);
        EXPECT_EQ(Ids(manager.process), (std::vector<int32_t>{11, 34}));
        // The expected draw stage for each render list; -1 marks a list that has to stay empty.
        const int32_t stages[9] = {800, -1, -1, -1, 2500, 2600, 3000, 4100, 5300};
        for (int list = 0; list < 9; ++list)
            EXPECT_EQ(Ids(manager.render[list]),
                      stages[list] < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{stages[list]})
                << list;
        EXPECT_EQ(first.owner, manager.globalContainer);
        EXPECT_EQ(first.thingFlags & (kThingNoProcess | kThingNoRender), 0u);
        GameFramework_SetGameThing(none, &second);
        // Two entries, because the thing is registered for both updates; none of the first thing's
        // may remain.
        EXPECT_EQ(Names(manager.process), (std::vector<std::string>{"second", "second"}));
        EXPECT_EQ(first.owner, nullptr);
        EXPECT_EQ(manager.globalContainer->things.count, 1u);
        // Clears the game thing before the two local things leave scope, so neither the schedule
        // nor the container keeps a pointer to them.
        GameFramework_SetGameThing(none, nullptr);
        EXPECT_EQ(manager.process.count, 0u);
    }
    delete manager.globalContainer;
    manager.globalContainer = nullptr;
}

// The global container's systems are the framework's own things and managers, each in its
// update and draw order.
TEST(LevelSchedule, GlobalSystemsAndClassManagersUpdateInTheirOrder)
{
    RyMemInit();
    // Saved because the test puts a framework of its own in the global.
    GameFramework* const savedFramework = gGameFramework;
    auto framework = std::make_unique<GameFramework>();
    gGameFramework = framework.get();
    {
        LevelContainerManager manager;
        manager.globalContainer = LevelContainer_Create("Global", nullptr);
        LevelContainer_CreateGlobalSystems(&manager);

        std::vector<BaseThing*> things;
        std::vector<int32_t> managerIds;
        for (ThingRegistrationNode* n = manager.process.first; n; n = n->next) {
            // Separates class managers from other things; each group keeps its order from the
            // update list.
            if (dynamic_cast<EdClassManager*>(n->registration->thing))
                managerIds.push_back(n->registration->id);
            else
                things.push_back(n->registration->thing);
        }
        EXPECT_EQ(things, (std::vector<BaseThing*>{CutSceneThing_Instance(), &gFrameworkThing,
                                                   GlobalEffects_Instance(), &framework->frame.overlay}));
        EXPECT_EQ(managerIds, (std::vector<int32_t>{13, 16, 17, 18, 19, 20, 25}));
        // The global container holds a manager of each kind it makes, the physics one too.
        for (int32_t index : {kManagerKine, kManagerSoundObject, kManagerSceneObject, kManagerSceneNode,
                              kManagerDynamicLight, kManagerAnimation, kManagerParticles, kManagerParts, kManagerRTL})
            EXPECT_NE(LevelContainer_GetManager(manager.globalContainer, index), nullptr) << "manager " << index;
        EXPECT_EQ(Ids(manager.render[8]), (std::vector<int32_t>{5000, 5050}));
        EXPECT_EQ(Ids(manager.render[3]), (std::vector<int32_t>{5400}));
        EXPECT_EQ(Ids(manager.render[0]), (std::vector<int32_t>{900, 1450, 1500, 1525}));

        // The framework-wide things are not the container's to delete.
        for (BaseThing* t : std::vector<BaseThing*>{CutSceneThing_Instance(), &gFrameworkThing, GlobalEffects_Instance(),
                                                    &framework->frame.overlay}) {
            // A thing is known to both the schedule and the container, so it has to be taken out
            // of each one.
            LevelContainerManager_RemoveThing(&manager, t);
            manager.globalContainer->things.Unlink(t);
        }
        LevelContainerManager* const savedManager = gLevelContainerManager;
        // While the things are destroyed the global points at the local manager, so code that goes
        // through it reaches the one holding their registrations.
        gLevelContainerManager = &manager;
        LevelContainer_DestroyThings(manager.globalContainer);
        EXPECT_EQ(manager.process.count, 0u);
        gLevelContainerManager = savedManager;
        delete manager.globalContainer;
        manager.globalContainer = nullptr;
    }
    // Put back before the framework itself is destroyed at the end of the test, for the same
    // reason as in ReleaseFramework.
    gGameFramework = savedFramework;
}

TEST(ResourceContexts, ContextsHangUnderTheCurrentOne)
{
    RyMemInit();
    // The last argument is the number of slots: three are free at first, and index 2 is the last
    // of them.
    ResourceLoader* loader = ResLoader_Create(1, 2, 3);
    ASSERT_NE(loader, nullptr);
    ResContext* global = loader->current;
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(loader->freeSlots.count, 3);
    EXPECT_EQ(loader->slots[2].resourceId, -1);
    // Without a parent the new context goes under the loader's current one.
    ResContext* level = ResContext_Create(loader, "Level", nullptr, 0, 0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->parent, global);
    EXPECT_EQ(global->childCount, 1);
    // Here the parent is named, which puts the context two levels below the global one.
    ResContext* character = ResContext_Create(loader, "Character", level, 0, 0);
    // The test reaches through more than one level, and the reversed question on the next line has
    // to be answered with no.
    EXPECT_EQ(ResContext_IsWithin(global, character), 1);
    EXPECT_EQ(ResContext_IsWithin(character, global), 0);
    // The global context counts too, which makes three together with the two created here.
    EXPECT_EQ(loader->contexts.count, 3);
    ResLoader_Destroy();
    EXPECT_EQ(gResourceLoader, nullptr);
}

} // namespace
