/*
 * Times the shell's main loop, event pump and threads, the engine's start-up and frames, the
 * system report's checksums and listing, and full-screen mouse events, several of them beside a
 * plain SDL, zlib or nftw counterpart. Fixtures prepare a temporary home, files or a window before
 * the timed loop and remove them afterwards. The folder helpers build their data on first use and
 * keep it in function statics, so benchmarks in one process share it. Engine start-up is measured
 * in forked children, which inherit the environment and display module set up by the parent.
 * Environment variables, the display manager and the settings registry are process-wide, so each
 * benchmark sets what it needs before starting SDL or the engine.
 */
#include "host/events/EventLoop.h"
#include "platform/foundation/threads/CPThread.h"
#include "platform/foundation/threads/CThread.h"
#include "platform/foundation/threads/PumpEvents.h"
#include "platform/shell/MainEventLoop.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

void NoGame() {}

// From entering the main loop to its first timer running the (empty) game
// and the loop ending.
void BM_MainLoopStartToFirstTimer(benchmark::State& state)
{
    for (auto _ : state)
        RunMainEventLoop(&NoGame);
}
BENCHMARK(BM_MainLoopStartToFirstTimer);

// What every wait of the game pays when nothing is pending.
void BM_PumpEventsEmptyQueue(benchmark::State& state)
{
    // Events left by an earlier benchmark would otherwise be handled in the first pumps and
    // counted as the empty case.
    host::events::FlushEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(PumpEvents(kPumpAll, 0, 0, kNoThreadID, 0));
}
BENCHMARK(BM_PumpEventsEmptyQueue);

// Returns at once, so the thread benchmarks measure starting and ending a thread and no work in
// it.
UInt32 Nothing(void*)
{
    return 0;
}

// Asks the kernel for the process's thread count; -1 when the status file cannot be opened or has
// no such line.
long ThreadCount()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long threads = -1;
    // The literal has to match from the start of a line, so other lines convert nothing. The blank
    // in the format matches any white space: "Threads:", a tab and 5 give 5.
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "Threads: %ld", &threads) == 1)
            break;
    std::fclose(f);
    return threads;
}

// 1,000 POSIX-kind starts and finishes; the process must not keep threads.
void BM_CThreadStartFinish1000(benchmark::State& state)
{
    const long before = ThreadCount();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            CThread thread(kThreadKindPthread);
            thread.Start(&Nothing, nullptr, 0, 0);
            // Waits for the end before the object goes out of scope and the next one starts, so
            // the starts never overlap.
            while (thread.IsRunning())
                sched_yield();
        }
    }
    // The kernel can still count a thread for a moment after its function has returned. The pause
    // lies outside the timed loop.
    usleep(100000);
    const long after = ThreadCount();
    state.counters["threads_left"] = double(after - before);
    // Allows two extra threads: from 3 before, 5 after passes and 6 fails. One iteration makes
    // 1,000 threads, so keeping them would far exceed this.
    if (after > before + 2)
        state.SkipWithError("threads were left behind");
}
BENCHMARK(BM_CThreadStartFinish1000)->Unit(benchmark::kMillisecond);

// The Win32 layer's thread: created held back, released, awaited.
void BM_CPThreadCreateResumeWait(benchmark::State& state)
{
    for (auto _ : state) {
        CPThread thread(&Nothing, nullptr, true, 0);
        // Has to come before Wait: the thread is created held back, and an endless wait for it
        // would not return.
        thread.Resume();
        benchmark::DoNotOptimize(thread.Wait(CPThread::kWaitForever));
    }
}
BENCHMARK(BM_CPThreadCreateResumeWait);

} // namespace

// ---- The engine's start-up and frame beside SDL alone.

#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <SDL2/SDL.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The first call makes the folder; later calls reuse it and set the same variables again. Call it
// before SDL or the engine starts, as both are to find these values.
void UseTemporaryHome()
{
    static std::string home;
    if (home.empty()) {
        char folder[] = "/tmp/ry-bench-XXXXXX";
        if (mkdtemp(folder)) {
            home = folder;
            // Registered after home was constructed, so at exit it runs before the string is
            // destroyed.
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(home, ignored);
            });
        }
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    // The 0 keeps a driver the caller has named, whereas the home variables above are replaced in
    // any case.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The device needs a display module; the shell's start-up chain is not run here.
    if (!CDisplayManager::GetCurrentModule()) {
        // Added under the number that is selected next; the test above keeps later calls from
        // adding another module.
        CDisplayManager::AddModule(2, new CDMModuleCG());
        CDisplayManager::SetCurrentModule(2);
    }
}

// Headless engine start-up through its two warm-up frames; start-up runs
// once per process, so each iteration is a child process.
void BM_EngineStartupToFirstFrame(benchmark::State& state)
{
    // Done before the fork, so that each child inherits the home and the display module.
    UseTemporaryHome();
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            RyInitHardware(0);
            // Leaves without running the exit handlers. The child inherited the one that removes
            // the temporary home, which the parent and later children still use.
            std::_Exit(0);
        }
        int status = 0;
        // The wait is inside the timed loop, so an iteration covers the fork, the child's whole
        // run and its end.
        waitpid(child, &status, 0);
        // A child killed by a signal has no exit status, so WIFEXITED is tested first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("start-up failed");
    }
}
// Real time is needed because the work is done in the child, while the parent mostly waits.
BENCHMARK(BM_EngineStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// An SDL window and an OpenGL context alone, in a child process too.
void BM_SDLWindowAndGLContext(benchmark::State& state)
{
    UseTemporaryHome();
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            SDL_Init(SDL_INIT_VIDEO);
            SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
            SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
            // The exit status carries the result to the parent: 0 with a context, 1 without.
            std::_Exit(context ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("no window or context");
    }
}
BENCHMARK(BM_SDLWindowAndGLContext)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One engine frame with empty views.
void BM_EngineFrameEmptyViews(benchmark::State& state)
{
    UseTemporaryHome();
    // Started in this process and before the loop, so the frames are measured without the
    // start-up.
    RyInitHardware(0);
    for (auto _ : state) {
        RyBeginFrame();
        RyRenderViews();
        benchmark::DoNotOptimize(RyUpdateSystem());
    }
}
BENCHMARK(BM_EngineFrameEmptyViews)->UseRealTime();

// The bare SDL frame: drain the events and swap.
void BM_SDLPollAndSwap(benchmark::State& state)
{
    UseTemporaryHome();
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError("no window or context");
        return;
    }
    for (auto _ : state) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_GL_SwapWindow(window);
    }
    // The context goes before the window it was created for.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
// Real time also counts what the swap spends blocked.
BENCHMARK(BM_SDLPollAndSwap)->UseRealTime();

} // namespace

// ---- The system report's checksums and data-files listing

#include "platform/shell/CReportGenerator.h"

#include <ftw.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A folder under the temporary folder, removed with its contents at exit.
struct ReportBenchFolder {
    // Stays empty when the folder could not be made; the destructor then removes nothing.
    std::filesystem::path path;
    ReportBenchFolder()
    {
        char name[] = "/tmp/report_bench_XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~ReportBenchFolder()
    {
        // The error_code form of remove_all reports failure here instead of throwing out of a
        // destructor.
        std::error_code error;
        if (!path.empty())
            std::filesystem::remove_all(path, error);
    }
};

// Made on the first call and destroyed at exit, taking large.bin and the listing tree with it.
ReportBenchFolder& BenchFolder()
{
    static ReportBenchFolder folder;
    return folder;
}

// Makes 64 MiB (67,108,864 bytes) once, in memory and as large.bin, so the file checksum and
// zlib's sum work on the same bytes.
const std::vector<char>& LargeFileBytes()
{
    static const std::vector<char> bytes = [] {
        std::vector<char> b(size_t(64) << 20);
        // A fixed seed gives the same bytes in every run.
        UInt32 x = 12345;
        for (char& c : b) {
            x = x * 1103515245u + 12345u;
            // Takes the top byte, as the low bits of such a generator repeat after short periods.
            // The seed 12345 leads to x = 3554416254, whose top byte is 211.
            c = char(x >> 24);
        }
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a caller opens it.
        std::ofstream(BenchFolder().path / "large.bin", std::ios::binary).write(b.data(), std::streamsize(b.size()));
        return b;
    }();
    return bytes;
}

// The checksum as the report takes it: the whole file read into the shared buffer.
void BM_ReportChecksumDataFork(benchmark::State& state)
{
    // Called before the CFile is made because the first call also writes large.bin.
    const std::vector<char>& bytes = LargeFileBytes();
    CFile file(CString((BenchFolder().path / "large.bin").c_str()), kCFURLPOSIXPathStyle);
    // The checksum reads into this shared buffer, so it is allocated before the loop and released
    // after it, both untimed.
    AllocateChecksumBuffer();
    for (auto _ : state) {
        UInt32 sum = 0;
        benchmark::DoNotOptimize(ChecksumDataFork(file, sum));
        benchmark::DoNotOptimize(sum);
    }
    ReleaseChecksumBuffer();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReportChecksumDataFork)->Unit(benchmark::kMillisecond);

// The anchor: zlib's sums over the same bytes already in memory.
void BM_ZlibAdler32InMemory(benchmark::State& state)
{
    const std::vector<char>& bytes = LargeFileBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ZlibAdler32InMemory)->Unit(benchmark::kMillisecond);

// 10,000 small files in 200 folders.
const std::filesystem::path& ListingTree()
{
    // Built once and shared by the listing and the nftw walk; file 7 of folder 3 is "Data/Folder
    // 3/file7.dat" and holds "level 3:7".
    static const std::filesystem::path root = [] {
        const std::filesystem::path r = BenchFolder().path / "Data";
        for (int folder = 0; folder < 200; ++folder) {
            const std::filesystem::path dir = r / ("Folder " + std::to_string(folder));
            std::filesystem::create_directories(dir);
            for (int file = 0; file < 50; ++file)
                std::ofstream(dir / ("file" + std::to_string(file) + ".dat")) << "level " << folder << ':' << file;
        }
        return r;
    }();
    return root;
}

// Lists the generated tree with checksums, so each iteration reads the files' contents as well as
// their names.
void BM_ReportDataFilesListing(benchmark::State& state)
{
    const CFile root(CString(ListingTree().c_str()), kCFURLPOSIXPathStyle);
    AllocateChecksumBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFolderWithChecksums(root, 0, 0));
    ReleaseChecksumBuffer();
    // 10000 is the 200 folders times 50 files of ListingTree and has to change with those loops.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ReportDataFilesListing)->Unit(benchmark::kMillisecond);

// Returning 0 tells nftw to go on; any other value would end the walk.
int CountEntry(const char*, const struct stat*, int, struct FTW*)
{
    return 0;
}

// The anchor: a plain walk of the same tree.
void BM_NftwWalk(benchmark::State& state)
{
    const std::string root = ListingTree().string();
    for (auto _ : state)
        benchmark::DoNotOptimize(nftw(root.c_str(), CountEntry, 32, FTW_PHYS));
    // Counts the files alone, although the walk also visits 201 folders, so that the rate compares
    // with the listing's.
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_NftwWalk)->Unit(benchmark::kMillisecond);

} // namespace

// ---- Mouse events through the application handler in full screen

#include "Pellum/CWindowManager.h"
#include "Pellum/WinUser.h"
#include "host/fs/Process.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/shell/CKUBODovanBrenikGame.h"

#include <filesystem>
#include <memory>

namespace {

namespace ev = host::events;

// Leaves each message to the default handling, so the benchmark adds no work of its own on
// delivery.
LRESULT QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// The using declaration makes InstallEventHandlers public for FullScreenGame to call.
class BenchGame : public CKUBODovanBrenikGame {
public:
    using CMacGame::InstallEventHandlers;
    // Replaced by nothing, so that a call from the base class leaves the displays alone.
    void ReleaseDisplays() override {}
};

// A private home and settings store, a full-screen game window with the
// application handler installed; everything is removed at the end.
class FullScreenGame {
public:
    // Returns at the first step that fails, leaving game_ or sdl_ null. Ready() then reports
    // false, and the destructor copes with whatever was made.
    FullScreenGame()
    {
        char folder[] = "/tmp/ry-bench-mouse-XXXXXX";
        if (!mkdtemp(folder))
            return;
        home_ = folder;
        // The home is set before the registry file is opened, so that the settings land in the
        // private folder.
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::filesystem::create_directories(home_ / "Game.app" / "Contents" / "Resources");
        host::fs::SetProcessBundlePath((home_ / "Game.app").string());
        if (OpenRegistryFile("Orvex Interactive:KUBO Dovan Brenik:Registry.xml", host::fs::kUserDomain,
                             host::fs::FourCC("asup")) != 0 ||
            SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = QuietProc;
        wc.lpszClassName = "MouseBenchWindow";
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "MouseBenchWindow", "Game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                  nullptr, nullptr, nullptr, nullptr);
        if (!window_)
            return;
        game_ = std::make_unique<BenchGame>();
        game_->InstallEventHandlers();
        game_->SetFullScreen(true);
        game_->AttachMainWindow(Pellum_GetMacWindow(window_), false);
        sdl_ = Pellum_SDLWindow(Pellum_GetMacWindow(window_));
        // Removes the messages that creating and attaching the window left, which would otherwise
        // count in the first iteration.
        Drain();
    }
    ~FullScreenGame()
    {
        // The game goes first, while the window attached to it still exists.
        game_.reset();
        if (window_)
            DestroyWindow(window_);
        Drain();
        ev::FlushEvents();
        // With saving off, Close writes nothing to a folder about to be removed. Saving is turned
        // on again because the registry is shared by the process.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }
    bool Ready() const { return game_ && sdl_; }
    SDL_Window* Window() const { return sdl_; }
    // Takes the window's messages off the queue without dispatching them; does nothing when there
    // is no window.
    void Drain()
    {
        MSG message;
        while (window_ && PeekMessage(&message, window_, 0, 0, PM_REMOVE)) {
        }
    }

private:
    std::filesystem::path home_;
    HWND window_ = nullptr;
    SDL_Window* sdl_ = nullptr;
    std::unique_ptr<BenchGame> game_;
};

constexpr int kMouseBatch = 256;

// Each event is confined to the window (the right edge moved one pixel in,
// the cursor warped) and delivered to it as WM_MOUSEMOVE.
void BM_FullScreenMouseMovedThroughHandler(benchmark::State& state)
{
    FullScreenGame game;
    if (!game.Ready()) {
        state.SkipWithError("no game window");
        return;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(game.Window(), &width, &height);
    ev::LoopEvent event = ev::MakeEvent(ev::kEventClassMouse, ev::kEventMouseMoved);
    event.sdl.type = SDL_MOUSEMOTION;
    event.sdl.motion.windowID = SDL_GetWindowID(game.Window());
    // One past the last column: in a window 640 wide the columns end at 639, so each event has to
    // be confined.
    event.sdl.motion.x = width;
    for (auto _ : state) {
        for (int i = 0; i < kMouseBatch; ++i) {
            // Keeps y inside the window: at height 200, event 255 gets y = 55. A height of 0 is
            // replaced by 1 to avoid dividing by zero.
            event.sdl.motion.y = i % (height > 0 ? height : 1);
            benchmark::DoNotOptimize(ev::SendEvent(event));
        }
        // Inside the loop, so that undelivered moves do not pile up from one iteration to the
        // next; its cost is part of the result.
        game.Drain();
    }
    state.SetItemsProcessed(state.iterations() * kMouseBatch);
}
BENCHMARK(BM_FullScreenMouseMovedThroughHandler);

// The same number of motion events pushed to SDL's queue and polled back.
void BM_SDLPushAndPollMouseMoved(benchmark::State& state)
{
    // Uses the same fixture as the handler's benchmark, so both run with the same window and
    // application handler in place.
    FullScreenGame game;
    if (!game.Ready()) {
        state.SkipWithError("no game window");
        return;
    }
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(game.Window());
    for (auto _ : state) {
        for (int i = 0; i < kMouseBatch; ++i) {
            event.motion.y = i;
            SDL_PushEvent(&event);
        }
        SDL_Event out;
        // Polls until the queue is empty, so each iteration starts without events of the one
        // before.
        while (SDL_PollEvent(&out))
            benchmark::DoNotOptimize(out.motion.y);
    }
    state.SetItemsProcessed(state.iterations() * kMouseBatch);
}
BENCHMARK(BM_SDLPushAndPollMouseMoved);

} // namespace
