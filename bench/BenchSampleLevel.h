#pragma once
// A benchmark of the whole application in one of the sample set's levels: the
// application headless in a sample home, stepping the benchmark once a
// framework frame at a fixed sixtieth of a second; the game started from the
// front end's start page, then the level asked for as a door asks for it;
// what a frame took, on the calling thread's clock, and the median of a run
// of such figures.
#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/rystring.h"

#include "bench/BenchSampleHome.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

// Before the application starts (from a static object's constructor).
inline void StartSampleApp(const char* program, void (*frame)())
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    PrepareSampleHome(program);
    gFrameworkFrameObserver = frame;
    // A sixtieth of a second of play a frame, however long it takes to run.
    RySetFixedFrameTime(1.0f / 60.0f);
}

// The run's end: its figures reported once timed, else why not; then the application quits.
inline void EndRun(bool timed, void (*report)(), const std::string& untimed)
{
    if (timed)
        report();
    else
        std::fprintf(stderr, "%s\n", untimed.c_str());
    gKuboGameFramework.quit = 1;
}

inline int32_t LevelNamed(const char* name)
{
    for (int32_t i = 0; i < gLevelCount; ++i)
        if (RyStrICmp(gLevels[i].name, name) == 0)
            return i;
    return -1;
}

// In play with the first player in, on the level of that index (any level for -1).
inline bool Playing(int32_t index)
{
    const WorldInfo* world = gCurrentWorld;
    const KuboGameThing* thing = KuboGameThing_Instance();
    return world && world->level && (index < 0 || world->level->index == index) && world->loaded == 1 && thing &&
           thing->mode == kModePlay && PlayerSlots[0];
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// A benchmark whose iterations replay the run's timed frames (seconds each),
// with their median, their count and the caller's own counters; the frames
// must outlive the run of the registered benchmarks.
inline void RegisterFrames(const char* name, const std::vector<double>& frames, benchmark::UserCounters extra = {})
{
    benchmark::RegisterBenchmark(name, [&frames, extra](benchmark::State& state) {
        size_t i = 0;
        for (auto _ : state)
            state.SetIterationTime(frames[i++ % frames.size()]);
        state.counters = extra;
        state.counters["median_ms"] = Median(frames) * 1e3;
        state.counters["frames"] = double(frames.size());
    })->UseManualTime()->Iterations(int64_t(frames.size()))->Unit(benchmark::kMillisecond);
}

// Stepped once a framework frame: starts the game, then asks for the level;
// Playing() answers once it plays.
class LevelEntry {
public:
    explicit LevelEntry(const char* level) : level_(level) {}

    void Step()
    {
        ++frames_;
        FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
        if (!started_ && flow && flow->currentPage == 4 && frames_ > 30) {
            started_ = true;
            flow->StartGame();
        }
        index_ = LevelNamed(level_);
        if (started_ && !requested_ && index_ >= 0 && bench::Playing(-1)) {
            requested_ = true;
            if (!bench::Playing(index_))
                Level_RequestChange(&gLevels[index_], -1, -1);
        }
    }
    bool Playing() const { return requested_ && bench::Playing(index_); }
    // Why the level is not playing yet, for a run that gave up.
    const char* Stage() const
    {
        return index_ < 0 ? "not in the level list" : requested_ ? "asked for" : started_ ? "started" : "at the front end";
    }

private:
    const char* level_;
    uint32_t frames_ = 0;
    int32_t index_ = -1;
    bool started_ = false, requested_ = false;
};

} // namespace bench
