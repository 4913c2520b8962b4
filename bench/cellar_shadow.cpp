// The sample cellar's frame with its lamp's shadows beside the same frame
// with the shadows switched off: the walker stands at the start under the
// lamp, and each frame is timed from one framework frame to the next (the
// game and render threads together), the median of 300 frames each way.
// Linked beside the game like the play probe; with no RY_DATA_ROOT it writes
// the set into a temporary folder first. Headless unless told otherwise.
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/rylightrender.h"

#include "bench/BenchSampleLevel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrameBudget = 6000; // frames before giving up
constexpr uint32_t kSettleFrames = 120; // cellar frames before the first timed one, and after each switch
constexpr uint32_t kTimedFrames = 300;

uint32_t gFrames = 0, gCellarFrames = 0;
bool gReported = false;
bench::LevelEntry gCellar("cellar");
Clock::time_point gLastFrame{};
// The frames with the shadows, then those without.
std::vector<double> gShadowed, gUnshadowed;

void Register(const char* name, const std::vector<double>& frames, bool shadowed)
{
    bench::RegisterFrames(name, frames,
                          {{"shadowed", shadowed ? 1.0 : 0.0},
                           {"method", double(RyEngineSettings.shadowMethod)},
                           {"quality", double(RyEngineSettings.dynamicLightQuality)}});
}

void Report()
{
    Register("CellarFrame_Shadowed_Wall", gShadowed, true);
    Register("CellarFrame_Unshadowed_Wall", gUnshadowed, false);
    bench::RunRegistered("bench_cellar_shadow");
}

void Frame()
{
    if (gReported)
        return;
    ++gFrames;
    const Clock::time_point now = Clock::now();
    gCellar.Step();
    if (gCellar.Playing()) {
        ++gCellarFrames;
        const uint32_t second = 2 * kSettleFrames + kTimedFrames;
        if (gCellarFrames > kSettleFrames && gShadowed.size() < kTimedFrames) {
            gShadowed.push_back(std::chrono::duration<double>(now - gLastFrame).count());
            if (gShadowed.size() == kTimedFrames)
                ryShadowsOffWord = 1;
        } else if (gCellarFrames > second && gUnshadowed.size() < kTimedFrames) {
            gUnshadowed.push_back(std::chrono::duration<double>(now - gLastFrame).count());
        }
    }
    gLastFrame = now;
    const bool timed = gUnshadowed.size() >= kTimedFrames;
    if (timed || gFrames >= kFrameBudget) {
        ryShadowsOffWord = 0;
        gReported = true;
        bench::EndRun(timed, Report,
                      "bench_cellar_shadow: the cellar was not timed within " + std::to_string(kFrameBudget) +
                          " frames (" + gCellar.Stage() + ")");
    }
}

struct Install {
    Install()
    {
        bench::StartSampleApp("bench_cellar_shadow", Frame);
    }
} gInstall;

} // namespace
