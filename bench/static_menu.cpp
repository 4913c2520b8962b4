// The application on the sample set, sitting on its press-start page in a
// 1024 x 768 window on an X server (a private Xvfb unless DISPLAY names one):
// frames a second and processor cores used, with the device asking for one
// vertical blank a frame and with it forced to present immediately. CPU time
// is the whole process's (render thread and the software renderer's threads
// included), over the wall time of the measured frames.
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "host/ui/Toolkit.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"

#include "bench/BenchSampleHome.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrameBudget = 4000; // frames before giving up on the page
constexpr uint32_t kSettleFrames = 20;  // after each device reset
constexpr double kMeasureSeconds = 3.0;

struct Phase {
    const char* name;
    uint8_t verticalSync;
    uint32_t frames = 0;
    double seconds = 0;
    double cpuSeconds = 0;
};
Phase gPhases[] = {{"StaticMenu_Window1024x768/IntervalOne", 1}, {"StaticMenu_Window1024x768/IntervalImmediate", 0}};

uint32_t gFrames = 0;
int gPhase = -1;
uint32_t gPhaseFrame = 0;
Clock::time_point gPhaseStart{};
double gPhaseCpu = 0;
bool gDone = false;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void StartPhase(int phase)
{
    gPhase = phase;
    gPhaseFrame = 0;
    ryDisplayDevice.requested.verticalSync = gPhases[phase].verticalSync;
    RyDeviceSetMode(1024, 768, 60, 1, 0);
}

void Report()
{
    for (const Phase& phase : gPhases) {
        benchmark::RegisterBenchmark(phase.name, [&phase](benchmark::State& state) {
            for (auto _ : state)
                state.SetIterationTime(phase.seconds / double(phase.frames));
            state.counters["frames_per_second"] = double(phase.frames) / phase.seconds;
            state.counters["cpu_cores"] = phase.cpuSeconds / phase.seconds;
        })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    bench::RunRegistered("bench_static_menu");
}

void Frame()
{
    if (gDone)
        return;
    ++gFrames;
    const FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (gPhase < 0 && flow && flow->currentPage == 4)
        StartPhase(0);
    else if (gPhase >= 0 && ++gPhaseFrame == kSettleFrames) {
        gPhaseStart = Clock::now();
        gPhaseCpu = CpuSeconds();
    } else if (gPhase >= 0 && gPhaseFrame > kSettleFrames) {
        const double seconds = std::chrono::duration<double>(Clock::now() - gPhaseStart).count();
        if (seconds >= kMeasureSeconds) {
            Phase& phase = gPhases[gPhase];
            phase.frames = gPhaseFrame - kSettleFrames;
            phase.seconds = seconds;
            phase.cpuSeconds = CpuSeconds() - gPhaseCpu;
            if (gPhase + 1 < int(std::size(gPhases))) {
                StartPhase(gPhase + 1);
            } else {
                Report();
                gDone = true;
            }
        }
    }
    if (!gDone && gPhase < 0 && gFrames >= kFrameBudget) {
        std::fprintf(stderr, "bench_static_menu: the press-start page did not come within %u frames\n", kFrameBudget);
        gDone = true;
    }
    if (gDone)
        gKuboGameFramework.quit = 1;
}

// In a home of its own, on the sample set unless one is named. The toolkit
// is pointed at a display kind that is not there, so the options dialog is
// left out; the game's own window is SDL's, on the X server.
void Prepare()
{
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!host::ui::EnsureDisplay())
        std::fprintf(stderr, "bench_static_menu: no X server (Xvfb cannot be started)\n");
    setenv("GDK_BACKEND", "wayland", 1);
    bench::PrepareSampleHome("bench_static_menu");
}

struct Install {
    Install()
    {
        Prepare();
        gFrameworkFrameObserver = Frame;
    }
} gInstall;

} // namespace
