// One level's gizmo system updating 500 gizmos of mixed types (switches,
// lifts, platforms, timers and ledges, a hundred of each, every lift and
// timer running) through the system's two passes of a game frame (the update
// and the second pass); CPU per frame, with the median of 300 frames as a counter.
#include "bench/BenchGizmoLevel.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoSwitch.h"
#include "game/gizmos/GizmoTimer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int kEachType = 100;
constexpr int kFrames = 300;
constexpr float kFrameTime = 1.0f / 30.0f;

// The five types over empty hooks: the gizmos' own per-frame work only.
class Level : public benchgizmo::GizmoLevel {
public:
    Level()
    {
        static const GizmoTypeTableRow table[] = {{GizSwitch_Register, nullptr}, {Lift_Register, nullptr},
                                                  {Platform_Register, nullptr},  {GizTimer_Register, nullptr},
                                                  {Ledge_Register, nullptr},     {nullptr, nullptr}};
        Register(table, 1 << 22);
        Create();
        for (int32_t type : {gGizSwitchType, GizmoLift_TypeId, GizmoPlatform_TypeId, gGizmoTimerType, GizmoLedge_TypeId})
            for (int i = 0; i < kEachType; ++i) {
                const float at[3] = {float(i % 10) * 2.0f, 0.0f, float(i / 10) * 2.0f + float(type) * 25.0f};
                GizmoBase* g = GizmoManager::CreateGizmo(Manager(type), &world, at, 0, 0);
                if (!g)
                    continue;
                if (auto* lift = dynamic_cast<GizmoLift*>(g))
                    lift->height = uint8_t(4 + i % 13);
                if (auto* platform = dynamic_cast<GizmoPlatform*>(g))
                    platform->height = uint8_t(1 + i % 16);
                g->Reset(&world);
                g->SetActive(1);
                ++made;
            }
    }
    ~Level() { Destroy(); }
    int made = 0;

private:
    benchgizmo::Saved<int32_t> switchId_{gGizSwitchType};
    benchgizmo::Saved<int32_t> liftId_{GizmoLift_TypeId};
    benchgizmo::Saved<int32_t> platformId_{GizmoPlatform_TypeId};
    benchgizmo::Saved<int32_t> timerId_{gGizmoTimerType};
    benchgizmo::Saved<int32_t> ledgeId_{GizmoLedge_TypeId};
};

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration: 300 frames of the level's gizmo update.
void BM_LevelGizmoFrames(benchmark::State& state)
{
    Level level;
    std::vector<double> frames(kFrames);
    double median = 0.0;
    for (auto _ : state) {
        for (double& f : frames) {
            const double from = ThreadSeconds();
            GizmoSys_Update(level.sys, &level.world, kFrameTime);
            GizmoSys_PostUpdate(level.sys, &level.world, kFrameTime);
            f = ThreadSeconds() - from;
        }
        std::nth_element(frames.begin(), frames.begin() + kFrames / 2, frames.end());
        median = frames[kFrames / 2];
    }
    state.counters["gizmos"] = level.made;
    state.counters["median_frame_us"] = median * 1e6;
    state.SetItemsProcessed(state.iterations() * kFrames * level.made);
}
BENCHMARK(BM_LevelGizmoFrames)->Unit(benchmark::kMillisecond);

} // namespace
