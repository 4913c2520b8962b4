// The sample hub's frame with a level door's info panel and the HUD shown:
// the walker is put down before the arena's door and stands there, and once
// the panel has faded in each frame's CPU time on the game thread is taken
// from one framework frame to the next, the median of 300 frames.
// Linked beside the game like the play probe; with no RY_DATA_ROOT it writes
// the set into a temporary folder first. Headless unless told otherwise.
#include "game/characters/CharacterBody.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/hub/HubState.h"
#include "game/hud/GameTimers.h"

#include "bench/BenchSampleLevel.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameBudget = 6000; // frames before giving up
constexpr uint32_t kTimedFrames = 300;
constexpr const char* kDoor = "door_to_arena";

uint32_t gFrames = 0;
bool gPlaced = false, gReported = false;
bench::LevelEntry gHubLevel("hub");
double gFrameFrom = -1.0;
std::vector<double> gFrameCpu;

void Report()
{
    static std::vector<double> samples = gFrameCpu;
    bench::RegisterFrames("HubFrame_InfoPanelAndHud_GameThreadCpu", samples);
    bench::RunRegistered("bench_hub_frame");
}

// The arena door's panel wholly faded in.
bool PanelShown()
{
    const HubFocus& f = gHub.focus[kHubFocusArea];
    const int32_t arena = bench::LevelNamed("arena");
    return arena >= 0 && f.index == int32_t(gLevels[arena].areaIndex) && f.fade >= 1.0f;
}

void Frame()
{
    if (gReported)
        return;
    ++gFrames;
    const double now = bench::ThreadCpuSeconds();
    gHubLevel.Step();
    if (gHubLevel.Playing() && !gPlaced) {
        if (const GizmoDoor* door = GizmoDoor_FindByName(0, gCurrentWorld, kDoor)) {
            const float before[3] = {door->position[0], 0.0f, door->position[2] - 1.5f};
            Character_PlaceAt(PlayerSlots[0], before, 0, 1);
            gPlaced = true;
        }
    }
    if (gPlaced && PanelShown()) {
        gGameHud.showTimer = 10.0f; // the panel shown, as after a hit
        if (gFrameFrom >= 0.0)
            gFrameCpu.push_back(now - gFrameFrom);
        gFrameFrom = now;
    } else {
        gFrameFrom = -1.0;
    }
    const bool timed = gFrameCpu.size() >= kTimedFrames;
    if (timed || gFrames >= kFrameBudget) {
        gReported = true;
        bench::EndRun(timed, Report,
                      "bench_hub_frame: the hub was not timed within " + std::to_string(kFrameBudget) + " frames (" +
                          gHubLevel.Stage() + ", " + (gPlaced ? "before the door" : "not placed") + ")");
    }
}

struct Install {
    Install()
    {
        bench::StartSampleApp("bench_hub_frame", Frame);
    }
} gInstall;

} // namespace
