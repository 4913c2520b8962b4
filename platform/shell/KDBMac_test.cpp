/*
 * Runs the platform hooks against recording doubles and temporary folders, and also checks how
 * ISerialiseList destroys its items. ShellDoubles logs the engine calls in order, so several tests
 * call a hook and compare that log, where an empty log means the hook returned early. The hooks
 * read process-wide state such as RyEngineSettings, FrameworkListenerCSIndex, the shared registry
 * and the path configuration. The fixtures and tests therefore prepare that state before the call
 * and reset it afterwards.
 */
#include "platform/shell/KDBMac.h"

#include "Pellum/Win32FileSystem.h"
#include "Pellum/Win32Registry.h"
#include "gameapi/gui/ISerialise.h"
#include "host/events/EventLoop.h"
#include "host/fs/SpecialFolders.h"
#include "host/fs/Volumes.h"
#include "Pellum/GamePath.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/CMacGameTestAccess.h"
#include "platform/shell/MainEventLoop.h"
#include "platform/shell/ShellDoubles.h"
#include "ry2api/rycore/rylistenercs.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/veziveze.h"
#include "tools/testmain/TestSupport.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>


namespace {

// The quit request is process-wide and never cleared: one test walks it.
TEST(KDBMacQuit, RequestFromAnotherThreadRunsTheSequenceOnceOnTheMainThread)
{
    ry::test::TempDir temp;
    // The variables are set before the folder lookup below, so that the settings file lands in the
    // temporary home.
    ry::test::ScopedEnv home("HOME", temp.path().string());
    ry::test::ScopedEnv data("XDG_DATA_HOME", (temp.path() / "data").string());
    ry::test::ScopedEnv config("XDG_CONFIG_HOME", (temp.path() / "config").string());
    // The engine writes its settings file in the user-data folder, named as the Win32 layer names it.
    char folder[1024];
    ASSERT_EQ(SHGetFolderPathA(nullptr, 26, nullptr, 0, folder), 0);
    RyEngineSettings = RySettings{};
    RySettingsDefaults(&RyEngineSettings);
    const std::string gamePath = std::string(folder) + "pcconfig.txt";
    // The copy includes the terminating zero, so the length must be strictly below the field's
    // size; a path exactly as long as the field would put the zero past its end.
    ASSERT_LT(gamePath.size(), sizeof RyEngineSettings.filePath);
    std::memcpy(RyEngineSettings.filePath, gamePath.c_str(), gamePath.size() + 1);
    std::string settingsFile;
    ASSERT_TRUE(Pellum::ResolveGamePath(CString(RyEngineSettings.filePath), settingsFile));
    // Removed first, so that finding the file later proves the quit sequence wrote it.
    std::filesystem::remove(settingsFile);
    ResetShellDoubles();

    // With no request pending, QuitIfRequested returns before it touches the run-once flag, so
    // this early call does not use up the single run.
    KDBMac::QuitIfRequested();
    EXPECT_TRUE(ShellDoubles().calls.empty());
    EXPECT_FALSE(KDBMac::IsQuitRequested());

    // Static because the loop's callback is a plain function pointer, and a lambda that captures
    // cannot become one.
    static int framesAfterRequest;
    framesAfterRequest = 0;
    // The game's frames run inside the main loop's timer; a frame's quit
    // check ends the loop once the entry returns.
    RunMainEventLoop([] {
        // The join makes sure the request is stored before the first frame looks for it.
        std::thread([] { KDBMac::RequestQuit(); }).join();
        // Frame 0 runs the sequence; frames 1 and 2 find it already run and return at once. All
        // three are counted, because quitting the loop does not cut the callback short.
        for (int frame = 0; frame < 3; ++frame) {
            KDBMac::QuitIfRequested();
            ++framesAfterRequest;
        }
    });
    EXPECT_EQ(framesAfterRequest, 3);
    EXPECT_FALSE(host::events::IsApplicationLoopRunning());
    EXPECT_TRUE(KDBMac::IsQuitRequested());

    // Saving the settings has no entry in this list; the file on disk is the evidence for it.
    const std::vector<std::string> expected = {
        "RyStopAllVoices", "RyRunPendingStreamJobs", "RyStreamLock", "RyWaitRenderHandle",
        "GameFrameworkSetQuitFlag", "RyStreamUnlock",
    };
    EXPECT_EQ(ShellDoubles().calls, expected);
    // The settings were saved between the render wait and the stop flag, once.
    EXPECT_TRUE(std::filesystem::exists(settingsFile));
    // Deleting the file turns the second request into a real check: a repeated sequence would
    // write it again and lengthen the call log.
    std::filesystem::remove(settingsFile);
    KDBMac::RequestQuitFromEngine();
    KDBMac::QuitIfRequested();
    EXPECT_FALSE(std::filesystem::exists(settingsFile));
    EXPECT_EQ(ShellDoubles().calls, expected);
    EXPECT_EQ(RyQuitting.load(), 1);

    // These globals are reset for later tests, while the quit request itself stays set.
    RyQuitting = 0;
    RyEngineSettings = RySettings{};
    RyEngineSettings.noFile = 1;
}

TEST(KDBMacGuards, ListenerGuardHoldsTheFrameworkSection)
{
    const int id = RyCriticalSectionCreate();
    ASSERT_GE(id, 1);
    // Tries the section from a new thread, as the guard is meant to keep other threads out. The 0
    // passed to enter asks for no waiting, so a held section answers 0 instead of blocking; a
    // successful try leaves again at once.
    auto tryFromOtherThread = [id] {
        return std::async(std::launch::async, [id] {
                   const int entered = RyCriticalSectionEnter(id, 0);
                   if (entered)
                       RyCriticalSectionLeave(id);
                   return entered;
               })
            .get();
    };
    // The guard reads this index once, in its constructor, so it has to be set before the guard is
    // built.
    FrameworkListenerCSIndex = id;
    {
        KDBMac::ScopedGameFrameworkListenerCS guard;
        EXPECT_EQ(guard.GetIndex(), id);
        EXPECT_EQ(tryFromOtherThread(), 0);
    }
    EXPECT_EQ(tryFromOtherThread(), 1);

    // A plain guard only leaves; it adopts a section its owner entered.
    RyCriticalSectionEnter(id, 1);
    {
        KDBMac::ScopedCriticalSection guard(id);
        EXPECT_EQ(tryFromOtherThread(), 0);
    }
    EXPECT_EQ(tryFromOtherThread(), 1);

    // No section: neither guard touches anything.
    for (int none : {0, -1}) {
        // Both 0 and -1 fail the "at least 1" check, which the listener guard's constructor and
        // the shared destructor each make.
        FrameworkListenerCSIndex = none;
        KDBMac::ScopedGameFrameworkListenerCS guard;
        EXPECT_EQ(guard.GetIndex(), none);
        KDBMac::ScopedCriticalSection plain(none);
    }
    // Cleared before the section is destroyed, so that no later listener guard enters a section
    // that is gone.
    FrameworkListenerCSIndex = 0;
    RyCriticalSectionDestroy(id);
}

// A private home with a freshly opened settings store.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment members are already built when SetUp runs, so the store opens inside the
        // private home.
        ASSERT_EQ(OpenRegistryFile("Shell Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
    }
    void TearDown() override
    {
        // Closing with saving off keeps the test's values from being written out; the switch is
        // restored because the registry is shared.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
    }
    // Declared first because the environment members below read its path while they are built, and
    // they are destroyed before it.
    ry::test::TempDir temp_;
    // The home points at temp_ for the test, then back where it was.
    ry::test::ScopedEnv home_{"HOME", temp_.path().string()};
    ry::test::ScopedEnv data_{"XDG_DATA_HOME", (temp_.path() / "data").string()};
    ry::test::ScopedEnv config_{"XDG_CONFIG_HOME", (temp_.path() / "config").string()};
};

TEST_F(StoreTest, BrightnessCorrectionDefaultsAndReadsTheStoredDouble)
{
    EXPECT_EQ(KDBMac::GetBrightnessCorrection(), KDBMac::kDefaultBrightnessCorrection); // no application
    CMacGame game;
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    // A game now supplies the settings key, but no value is stored under it, so the default still
    // stands.
    EXPECT_EQ(KDBMac::GetBrightnessCorrection(), 0.81818);
    struct Case {
        double stored;
    };
    for (const Case& c : {Case{1.0}, Case{0.5}, Case{2.25}}) {
        uint64_t bits;
        std::memcpy(&bits, &c.stored, sizeof bits);
        // The double goes in as its low half, then its high half. For 2.25 the bits are
        // 0x4002000000000000, so the halves are 0 and 0x40020000.
        ASSERT_EQ(RegWrite8Bytes(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection", DWORD(bits), DWORD(bits >> 32)),
                  0);
        EXPECT_EQ(KDBMac::GetBrightnessCorrection(), c.stored);
        EXPECT_EQ(RyGetBrightnessCorrection(), c.stored);
    }
    // A value of another size is no correction.
    ASSERT_EQ(RegWriteDWORD(HKEY_CURRENT_USER, key, "KDBBrightnessCorrection", 3), 0);
    // The four-byte number has replaced the stored 2.25, and since eight bytes are required the
    // answer falls back to the default rather than to the last good value.
    EXPECT_EQ(KDBMac::GetBrightnessCorrection(), 0.81818);
}

// A data root in a temporary folder: the Win32 layer's current directory.
class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(root());
        CMacFilePath::ResetConfiguration();
        CMacFilePath::SetTranslateByDefault(true);
        CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(root().string()).c_str(), -1, kCFStringEncodingUTF8),
                                    true, 0);
        // Paths resolved under an earlier root must not be reused, so the cache is flushed
        // whenever the root changes, here and in TearDown.
        Pellum::FlushGamePathCache();
        ResetShellDoubles();
    }
    void TearDown() override
    {
        CMacFilePath::ResetConfiguration();
        Pellum::FlushGamePathCache();
    }
    std::filesystem::path root() const { return temp_.path() / "game"; }
    ry::test::TempDir temp_;
};

TEST_F(MovieTest, PlaysTheNamedMovieOfTheMoviesFolderUnderTheRenderLock)
{
    ry::test::WriteFile(root() / "Movies" / "intro.m4v", "movie");
    CMacGame game;
    // Only its address is used, as a non-null window handle; this test does not look at the
    // movie's target rectangle.
    int window = 0;

    KDBMac::PlayMovie("intro"); // no main window yet
    EXPECT_TRUE(ShellDoubles().calls.empty());

    CMacGameTestAccess::SetMainWindow(game, reinterpret_cast<WindowRef>(&window));
    // The window is set by now, so the absent file is the sole reason to return, and that happens
    // before the render lock is taken.
    KDBMac::PlayMovie("missing");
    EXPECT_TRUE(ShellDoubles().calls.empty());

    KDBMac::PlayMovie("intro");
    EXPECT_EQ(ShellDoubles().calls, (std::vector<std::string>{"RyRenderLock", "PlayMovieFile", "RyRenderUnlock"}));
    ASSERT_EQ(ShellDoubles().moviesPlayed.size(), 1u);
    // Canonical form, since the temporary folder may itself be reached through a symbolic link.
    EXPECT_EQ(std::filesystem::path(ShellDoubles().moviesPlayed[0]),
              std::filesystem::canonical(root() / "Movies" / "intro.m4v"));
}

// The game's window is drawn through OpenGL and has no drawing port: the
// movie is played over its whole content.
TEST_F(MovieTest, AWindowWithoutAPortGivesItsContentAsTheMoviesTarget)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << "no video: " << SDL_GetError();
    // A real window is needed here, because without a port PlayMovie asks SDL for the window's
    // size.
    SDL_Window* sdl = SDL_CreateWindow("movie", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    ry::test::WriteFile(root() / "Movies" / "intro.m4v", "movie");
    {
        // The inner block ends the game before the window it points to is destroyed.
        CMacGame game;
        CMacGameTestAccess::SetMainWindow(game, reinterpret_cast<WindowRef>(sdl));
        KDBMac::PlayMovie("intro");
        ASSERT_EQ(ShellDoubles().movieTargets.size(), 1u);
        const Rect target = ShellDoubles().movieTargets[0];
        EXPECT_EQ(target.top, 0);
        EXPECT_EQ(target.left, 0);
        // Height goes to bottom and width to right: 320 by 200 gives the rectangle 0, 0, 200, 320.
        EXPECT_EQ(target.bottom, 200);
        EXPECT_EQ(target.right, 320);
    }
    SDL_DestroyWindow(sdl);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(MovieTest, NameThatDoesNotFitTheBufferPlaysNothing)
{
    CMacGame game;
    int window = 0;
    CMacGameTestAccess::SetMainWindow(game, reinterpret_cast<WindowRef>(&window));
    // At 1100 characters the name alone exceeds the 1024-byte path buffer. snprintf reports the
    // full length it needed, so PlayMovie returns instead of trying a cut path.
    const std::string name(1100, 'm');
    KDBMac::PlayMovie(name.c_str());
    KDBMac::PlayMovie(nullptr);
    EXPECT_TRUE(ShellDoubles().calls.empty());
}

TEST_F(MovieTest, CreateFolderHookMakesTheGamesFolder)
{
    // Non-zero is success, as with CreateDirectoryA. The relative name is resolved against the
    // root set in SetUp.
    EXPECT_NE(KDBMac::CreateFolderHook(nullptr, "Saves"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(root() / "Saves"));
}

// Reports its own deletion by id; the vector it points to must outlive it.
struct Item : ISerialise {
    int id;
    std::vector<int>* deleted;
    Item(int i, std::vector<int>* d) : id(i), deleted(d) {}
    ~Item() override { deleted->push_back(id); }
};

TEST(ISerialiseList, DestructorDeletesEachItemOnceInOrderAndClearsTheHeader)
{
    // Declared outside the block so that it is still alive when the list deletes its items.
    std::vector<int> deleted;
    {
        ISerialiseList list;
        for (int i = 1; i <= 4; ++i)
            list.Append(new Item(i, &deleted));
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3, 4}));

    alignas(ISerialiseList) unsigned char storage[sizeof(ISerialiseList)];
    ISerialiseList* list = new (storage) ISerialiseList;
    list->Append(new Item(9, &deleted));
    list->~ISerialiseList();
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(deleted.back(), 9);
}

TEST(KDBMacHooks, ConstantAnswers)
{
    EXPECT_EQ(KDBMac::GpuStatus(), -3);
    EXPECT_EQ(KDBMac::AtiGpuStatus(), -1);
    EXPECT_EQ(KDBMac::PlatformDescription(), nullptr);
    EXPECT_EQ(SetThreadExecutionState(0x80000003), 0u);
    KDBMac::SceneTextureHook();

    VeZiVeze service;
    EXPECT_EQ(service.Start(), 0);
    service.Idle();
    EXPECT_EQ(service.MustQuit(), 0);
    EXPECT_EQ(service.IsSystemOverlayShowing(), 0);
    service.Notify();
    service.Stop();
}

} // namespace
