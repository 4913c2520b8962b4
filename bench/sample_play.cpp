// The application on the sample data set, timed from inside its own frame:
// start to the front end, the level request to the loaded level and one play
// frame, beside the floor under each: reading every byte of the set through
// the engine's file layer, and a device frame of only a clear and a present.
// The front end's main menu frame, the play frame and the clear-and-present
// frame are also measured as CPU time on the game and render threads (the
// median of 300 frames each, at one size), the play frame beside its raw
// OpenGL peer: the OpenGL calls of one play frame recorded and made again on
// the same context. Start-up is timed to the front end's first frame
// presented: this run's own start, and the medians of child runs of this
// program that quit once that frame is presented: five first starts, each in a
// fresh home, and five later starts in the home the first of them left (its
// compiled shaders, its settings).
// Linked beside the game like the play probe; with no RY_DATA_ROOT it writes
// the set into a temporary folder first. Headless unless told otherwise.
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameModes.h"
#include "game/app/GameServices.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"

#include "bench/BenchSampleHome.h"
#include "bench/GLFrameReplay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The application's start: once the data set is in place (see Install).
Clock::time_point gStart = Clock::now();

constexpr uint32_t kFrameBudget = 3000;   // frames before giving up on the level
constexpr uint32_t kSettleFrames = 60;    // play frames before the timed ones
constexpr uint32_t kTimedFrames = 300;
constexpr int kClearPresentFrames = 300;
constexpr uint32_t kMenuSettleFrames = 30;

uint32_t gFrames = 0;
uint32_t gPlayFrames = 0;
Clock::time_point gFrontEnd{}, gLoaded{}, gLastFrame{};
std::vector<double> gFrameSeconds;
std::vector<double> gClearPresentSeconds;
std::atomic<bool> gClearPresentDone{false};
UINT gWidth = 0, gHeight = 0; // the back buffer the frames drew into
bool gReported = false;
// Set in a child run that times a start: the file it writes its
// figure to.
const char* gFirstStartFile = nullptr;
// The starts timed in child runs (TimeStarts).
std::vector<double> gFirstStarts, gLaterStarts;

bool gPeerStarted = false;

// CPU time a frame took on each thread: the game thread's own clock, the
// render thread's run time from the kernel's scheduler statistics.
struct ThreadTimes {
    std::vector<double> game, render;
};
ThreadTimes gMenuCpu, gPlayCpu;
std::vector<double> gClearPresentCpu;
std::atomic<long> gRenderTid{0};
double gGameCpuBefore = 0.0, gRenderCpuBefore = 0.0;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double RenderCpuSeconds()
{
    const long tid = gRenderTid.load(std::memory_order_acquire);
    if (!tid)
        return 0.0;
    FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/schedstat").c_str(), "r");
    unsigned long long ns = 0;
    if (f) {
        if (std::fscanf(f, "%llu", &ns) != 1)
            ns = 0;
        std::fclose(f);
    }
    return double(ns) * 1e-9;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Start to the end of the first frame that drew the front end, just before
// its present: the frame in flight when the page appeared is passed over.
Clock::time_point gFrontEndPresented{};
std::atomic<bool> gFrontEndWasPresented{false};
void FrontEndFrameEnd()
{
    static int seen = 0;
    if (++seen < 2)
        return;
    gFrontEndPresented = Clock::now();
    gFrontEndWasPresented.store(true, std::memory_order_release);
    ryFrameEndCallback = nullptr;
}

// The raw-OpenGL peer of a play frame: the calls of one whole frame (from one
// frame's end to the next) recorded, then made again and presented, each
// replay timed as CPU time on the render thread.
constexpr int kPeerFrames = 300;
std::vector<double> gPeerCpu, gPeerSeconds;
uint32_t gPeerCalls = 0, gPeerDraws = 0;
std::atomic<bool> gPeerDone{false};
void ClearPresentFrames();

void ReplayRecordedFrame()
{
    glreplay::Stop();
    gPeerCalls = uint32_t(glreplay::S().ops.size());
    gPeerDraws = glreplay::S().draws;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    for (int i = 0; i < kPeerFrames && window; ++i) {
        const Clock::time_point t = Clock::now();
        const double cpu = ThreadCpuSeconds();
        glreplay::Replay();
        SDL_GL_SwapWindow(window);
        gPeerCpu.push_back(ThreadCpuSeconds() - cpu);
        gPeerSeconds.push_back(Seconds(Clock::now() - t));
    }
    glreplay::Release();
    for (const auto& [name, count] : glreplay::S().skipped)
        std::fprintf(stderr, "bench_sample_play: peer frame left out %u calls of %s\n", count, name.c_str());
    gPeerDone.store(true, std::memory_order_release);
    ryFrameEndCallback = ClearPresentFrames;
}

void RecordFrame()
{
    glreplay::Start();
    ryFrameEndCallback = ReplayRecordedFrame;
}

// Render thread: who it is.
void CaptureRenderThread()
{
    ryFrameEndCallback = nullptr;
    gRenderTid.store(long(syscall(SYS_gettid)), std::memory_order_release);
}

// One frame's CPU times since the last call, into the samples when given.
void SampleCpu(ThreadTimes* into)
{
    const double game = ThreadCpuSeconds(), render = RenderCpuSeconds();
    if (into && into->game.size() < kTimedFrames) {
        into->game.push_back(game - gGameCpuBefore);
        into->render.push_back(render - gRenderCpuBefore);
    }
    gGameCpuBefore = game;
    gRenderCpuBefore = render;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}


// The front end is up once its press-start page shows; a few frames on, the
// game is started as the front end's start item ends, and that is the level's
// request.
constexpr uint32_t kFrontEndFrames = 10;
constexpr uint32_t kWidth = 1280, kHeight = 720;
uint32_t gFrontEndFrame = 0, gMenuFrame = 0;
Clock::time_point gRequested{};

// The press-start page, then the main menu for its timed frames, then the
// game's start from there.
void FrontEndStep()
{
    FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow || gRequested != Clock::time_point{})
        return;
    if (!gFrontEndFrame && flow->currentPage == 4) {
        gFrontEnd = Clock::now();
        gFrontEndFrame = gFrames;
        ryFrameEndCallback = FrontEndFrameEnd;
    }
    // The play is timed at 1280 x 720, in a window of that size; the mode
    // changes once the application's own first front-end frame is presented.
    static bool modeSet = false;
    if (!modeSet && gFrontEndWasPresented.load(std::memory_order_acquire)) {
        modeSet = true;
        RyDeviceSetMode(kWidth, kHeight, 60, 1, 0);
    }
    static bool menuAsked = false;
    if (!menuAsked && modeSet && gFrames >= gFrontEndFrame + kFrontEndFrames) {
        menuAsked = true;
        flow->SetSelection(5);
    }
    if (!gMenuFrame && gFrontEndFrame && flow->currentPage == 5)
        gMenuFrame = gFrames;
    if (gMenuFrame && gFrames > gMenuFrame + kMenuSettleFrames)
        SampleCpu(&gMenuCpu);
    const bool menuTimed = gMenuCpu.game.size() >= kTimedFrames;
    // A flow that never reaches its main menu still starts the game.
    const bool noMenu = !gMenuFrame && gFrontEndFrame && gFrames > gFrontEndFrame + kFrontEndFrames + 600;
    if (menuTimed || noMenu) {
        gRequested = Clock::now();
        flow->StartGame();
    }
}

// Render thread, at a frame's end before its present: frames of only a clear
// and a present on the same device the game draws with.
void ClearPresentFrames()
{
    ryFrameEndCallback = nullptr;
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    Tevra::IDirect3DSurface9* back = nullptr;
    if (device && device->GetBackBuffer(0, 0, 0, &back) == D3D_OK && back) {
        D3DSURFACE_DESC desc{};
        back->GetDesc(&desc);
        gWidth = desc.Width;
        gHeight = desc.Height;
        back->Release();
    }
    for (int i = 0; device && i < kClearPresentFrames; ++i) {
        const Clock::time_point t = Clock::now();
        const double cpu = ThreadCpuSeconds();
        if (device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0) !=
                D3D_OK ||
            device->Present(nullptr, nullptr, nullptr, nullptr) != D3D_OK)
            break;
        // The software renderer defers its work; the frame ends when it is done.
        GLCalls().Finish();
        gClearPresentSeconds.push_back(Seconds(Clock::now() - t));
        gClearPresentCpu.push_back(ThreadCpuSeconds() - cpu);
    }
    gClearPresentDone.store(true, std::memory_order_release);
}

// The data root's files, as paths below it.
std::vector<std::string> SetPaths()
{
    std::vector<std::string> paths;
    const fs::path root = std::getenv("RY_DATA_ROOT");
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file())
            paths.push_back(entry.path().lexically_relative(root).string());
    return paths;
}

// Every file of the set read whole through the engine's file layer.
int64_t ReadTheSet(const std::vector<std::string>& paths)
{
    int64_t bytes = 0;
    std::vector<char> buffer;
    for (const std::string& path : paths) {
        const uint32_t file = RyFileOpen(path.c_str(), 0);
        if (!file)
            continue;
        const int64_t size = RyFileGetSize(file);
        buffer.resize(size_t(size > 0 ? size : 0));
        if (size > 0)
            bytes += RyFileRead(file, buffer.data(), int32_t(size));
        RyFileClose(file);
    }
    return bytes;
}

void Recorded(benchmark::State& state, const std::vector<double>* samples)
{
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime((*samples)[i++ % samples->size()]);
    state.counters["width"] = double(gWidth);
    state.counters["height"] = double(gHeight);
}

// CPU times per frame, each sample one iteration; the median beside.
void CpuRecorded(benchmark::State& state, const std::vector<double>* samples)
{
    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime((*samples)[i++ % samples->size()]);
    state.counters["median_ms"] = Median(*samples) * 1e3;
    state.counters["frames"] = double(samples->size());
    state.counters["width"] = double(gWidth);
    state.counters["height"] = double(gHeight);
}

void Once(benchmark::State& state, double seconds)
{
    for (auto _ : state)
        state.SetIterationTime(seconds);
}

void Report()
{
    static std::vector<double> frames = gFrameSeconds, clears = gClearPresentSeconds;
    const double boot = Seconds(gFrontEnd - gStart), level = Seconds(gLoaded - gRequested);
    benchmark::RegisterBenchmark("SampleSet_StartToFrontEnd", Once, boot)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    // Medians over the child runs' starts.
    static std::vector<double> firsts = gFirstStarts, laters = gLaterStarts;
    if (!firsts.empty())
        benchmark::RegisterBenchmark("SampleSet_FirstStartToFirstFrontEndFramePresented", CpuRecorded, &firsts)
            ->UseManualTime()->Iterations(int64_t(firsts.size()))->Unit(benchmark::kMillisecond);
    if (!laters.empty())
        benchmark::RegisterBenchmark("SampleSet_LaterStartToFirstFrontEndFramePresented", CpuRecorded, &laters)
            ->UseManualTime()->Iterations(int64_t(laters.size()))->Unit(benchmark::kMillisecond);
    if (gFrontEndPresented != Clock::time_point{})
        benchmark::RegisterBenchmark("SampleSet_StartToFirstFrontEndFramePresented", Once,
                                     Seconds(gFrontEndPresented - gStart))
            ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SampleSet_LevelRequestToLoaded", Once, level)
        ->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SampleSet_ReadAllBytesThroughFileLayer", [](benchmark::State& state) {
        const std::vector<std::string> paths = SetPaths();
        int64_t bytes = 0;
        for (auto _ : state)
            bytes = ReadTheSet(paths);
        state.counters["files"] = double(paths.size());
        state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    })->Unit(benchmark::kMillisecond);
    if (!frames.empty())
        benchmark::RegisterBenchmark("SampleLevel_PlayFrame", Recorded, &frames)
            ->UseManualTime()->Iterations(int64_t(frames.size()))->Unit(benchmark::kMillisecond);
    static std::vector<double> peers = gPeerSeconds;
    if (!peers.empty())
        benchmark::RegisterBenchmark("SampleLevel_RawGLPeerFrame", [](benchmark::State& state) {
            Recorded(state, &peers);
            state.counters["gl_calls"] = double(gPeerCalls);
            state.counters["draws"] = double(gPeerDraws);
        })->UseManualTime()->Iterations(int64_t(peers.size()))->Unit(benchmark::kMillisecond);
    if (!clears.empty())
        benchmark::RegisterBenchmark("Device_ClearPresentFrame", Recorded, &clears)
            ->UseManualTime()->Iterations(int64_t(clears.size()))->Unit(benchmark::kMillisecond);
    const struct {
        const char* name;
        const std::vector<double>* samples;
    } cpu[] = {{"FrontEnd_MainMenuFrame_GameThreadCpu", &gMenuCpu.game},
               {"FrontEnd_MainMenuFrame_RenderThreadCpu", &gMenuCpu.render},
               {"SampleLevel_PlayFrame_GameThreadCpu", &gPlayCpu.game},
               {"SampleLevel_PlayFrame_RenderThreadCpu", &gPlayCpu.render},
               {"SampleLevel_RawGLPeerFrame_RenderThreadCpu", &gPeerCpu},
               {"Device_ClearPresentFrame_RenderThreadCpu", &gClearPresentCpu}};
    for (const auto& row : cpu)
        if (!row.samples->empty())
            benchmark::RegisterBenchmark(row.name, CpuRecorded, row.samples)
                ->UseManualTime()->Iterations(int64_t(row.samples->size()))->Unit(benchmark::kMillisecond);
    bench::RunRegistered("bench_sample_play");
}

void Frame()
{
    if (gReported)
        return;
    if (gFirstStartFile && (gFrontEndWasPresented.load(std::memory_order_acquire) || gFrames >= kFrameBudget)) {
        if (FILE* f = std::fopen(gFirstStartFile, "w")) {
            if (gFrontEndWasPresented.load())
                std::fprintf(f, "%.9f\n", Seconds(gFrontEndPresented - gStart));
            std::fclose(f);
        }
        gReported = true;
        gKuboGameFramework.quit = 1;
        return;
    }
    if (++gFrames == 1)
        ryFrameEndCallback = CaptureRenderThread;
    FrontEndStep();
    const KuboGameThing* thing = KuboGameThing_Instance();
    const bool playing = gCurrentWorld && gCurrentWorld->loaded == 1 && thing && thing->mode == kModePlay;
    const Clock::time_point now = Clock::now();
    if (playing && gLoaded == Clock::time_point{})
        gLoaded = now;
    if (playing && ++gPlayFrames > kSettleFrames && gFrameSeconds.size() < kTimedFrames) {
        gFrameSeconds.push_back(Seconds(now - gLastFrame));
        SampleCpu(&gPlayCpu);
    } else if (playing) {
        SampleCpu(nullptr);
    }
    gLastFrame = now;
    if (gFrameSeconds.size() == kTimedFrames && !ryFrameEndCallback && !gPeerDone.load() && !gPeerStarted) {
        gPeerStarted = true;
        ryFrameEndCallback = RecordFrame;
    }
    const bool measured = gClearPresentDone.load(std::memory_order_acquire);
    if (measured || gFrames >= kFrameBudget) {
        if (!measured || gRequested == Clock::time_point{})
            std::fprintf(stderr, "bench_sample_play: the sample level was not played within %u frames\n", kFrameBudget);
        else
            Report();
        gReported = true;
        gKuboGameFramework.quit = 1;
    }
}

// Headless, in a home of its own, on the sample set unless one is named.
void Prepare()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bench::PrepareSampleHome("bench_sample_play");
}

// A start of this program in the given home, timed by the child itself to
// its first front-end frame presented; 0 when it did not get there.
double ChildStartSeconds(const std::string& home)
{
    std::error_code ignored;
    std::filesystem::create_directories(home + "/config", ignored);
    const std::string file = home + "/../start.txt";
    std::filesystem::remove(file, ignored);
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("RY_BENCH_FIRST_START", file.c_str(), 1);
        execl("/proc/self/exe", "bench_sample_play", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 0.0;
    double seconds = 0.0;
    if (FILE* f = std::fopen(file.c_str(), "r")) {
        if (std::fscanf(f, "%lf", &seconds) != 1)
            seconds = 0.0;
        std::fclose(f);
    }
    return seconds;
}

// Starts timed in child runs: each first start in a fresh home of its own, then
// the starts after one, in the home the first of them left.
constexpr int kStartRuns = 5;
void TimeStarts()
{
    const std::string base = std::string(std::getenv("HOME")) + "/../starts";
    for (int i = 0; i < kStartRuns; ++i)
        if (const double s = ChildStartSeconds(base + "/first" + std::to_string(i) + "/home"); s > 0.0)
            gFirstStarts.push_back(s);
    for (int i = 0; i < kStartRuns; ++i)
        if (const double s = ChildStartSeconds(base + "/first0/home"); s > 0.0)
            gLaterStarts.push_back(s);
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
}

struct Install {
    Install()
    {
        gFirstStartFile = std::getenv("RY_BENCH_FIRST_START");
        if (!gFirstStartFile) {
            Prepare();
            TimeStarts();
        }
        // Writing the sample set is not the application's start-up.
        gStart = Clock::now();
        gFrameworkFrameObserver = Frame;
        // A sixtieth of a second of play a frame, however long it takes to run.
        RySetFixedFrameTime(1.0f / 60.0f);
    }
} gInstall;

} // namespace
