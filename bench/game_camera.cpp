// One two-player frame of camera work (two reference cameras, the default
// camera and two split-screen cameras with stick look, then the view
// reference) against a recording sock evaluation, beside the engine's own
// camera-matrix build for the same five eyes and targets.
#include "game/camera/CameraUpdate.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rypad.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// The two players' characters, active in their slots, with their definitions
// and pads: the cameras read them.
CharacterInstance gCharacters[2];
CharListEntry gEntries[2];
CharacterParams gParams[2];
GamePadState gPads[2];
RyPadRecord gPadRecords[2];
// A level with socks: the evaluation below stands in for their framing.
std::vector<SockRecord> gSocks(SOCK_COUNT);
int32_t gEvaluations = 0;

void SetUpCameras(std::vector<uint8_t>& region, VirtualSplitScreen& split)
{
    uint8_t* cursor = region.data();
    GameCam_InitializePerm(&cursor, region.data() + region.size());
    for (int i = 0; i < 2; ++i) {
        CharacterInstance& c = gCharacters[i];
        c = CharacterInstance{};
        gEntries[i] = CharListEntry{};
        gEntries[i].params = &gParams[i];
        gEntries[i].top = 1.0f;
        c.entry = &gEntries[i];
        c.stateFlags = kCharActive | kCharPlayerControlled;
        c.position[0] = 4.0f * static_cast<float>(i);
        c.lifeScale = 1.0f;
        c.speed = 4.0f;
        c.canShowSilhouette = 1;
        // Right stick: player one a quarter to the left, player two half to the right.
        gPadRecords[i] = RyPadRecord{};
        gPadRecords[i].sticks[0] = gPadRecords[i].sticks[1] = gPadRecords[i].sticks[3] = 128;
        gPadRecords[i].sticks[2] = i ? 191 : 96;
        gPads[i] = GamePadState{};
        gPads[i].inputKind = 2;
        gPads[i].engineRecord = &gPadRecords[i];
        c.typeBlock.control = &gPads[i];
        PlayerSlots[i] = &c;
    }
    GameCamNeighbours& n = gGameCamNeighbours;
    gGameSocks = gSocks.data();
    n.evaluateSocks = [](SockCameraQuery* q) {
        ++gEvaluations;
        float mid[3] = {};
        for (int32_t i = 0; i < q->playerCount; ++i)
            RyVecAdd(mid, mid, q->focus[i]);
        RyVecScale(q->target, mid, 1.0f / static_cast<float>(q->playerCount));
        q->eye[0] = q->target[0], q->eye[1] = q->target[1] + 3.0f, q->eye[2] = q->target[2] - 7.0f;
        return 0;
    };
    VirtualSplitScreen_Init(&split);
    VirtualSplitScreen_AddPlayer(&split, 0, 0, 1);
    VirtualSplitScreen_AddPlayer(&split, 1, 1, 1);
    split.mode = 2;
    split.blend = 0.5f;
    Framework_SetSplitScreen(&split);
    engineCameraBlock.lens.fov = 1.0f;
    engineCameraBlock.lens.nearDist = 0.5f;
    engineCameraBlock.lens.farDist = 100.0f;
    Game_FrameTime = 1.0f / 60.0f;
}

void TearDownCameras(VirtualSplitScreen* saved)
{
    Framework_SetSplitScreen(saved);
    gGameCamNeighbours = GameCamNeighbours{};
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    gGameSocks = nullptr;
    GameCam_ReleasePerm();
}

void BM_TwoPlayerCameraFrame(benchmark::State& state)
{
    std::vector<uint8_t> region(64 * 1024);
    VirtualSplitScreen* saved = Framework_GetSplitScreen();
    static VirtualSplitScreen split;
    SetUpCameras(region, split);
    GameCam_WorldUpdate();
    gEvaluations = 0;
    for (auto _ : state) {
        GameCam_WorldUpdate();
        benchmark::DoNotOptimize(gGameCamDefault->output);
    }
    state.counters["evaluations/frame"] =
        benchmark::Counter(static_cast<double>(gEvaluations) / static_cast<double>(state.iterations()));
    TearDownCameras(saved);
}
BENCHMARK(BM_TwoPlayerCameraFrame)->Unit(benchmark::kMicrosecond);

// The engine's matrices of five cameras placed at the same eyes and targets.
void BM_EngineCameraMatricesFiveViews(benchmark::State& state)
{
    const float eyes[5][3] = {{0, 3.5f, -7}, {4, 3.5f, -7}, {2, 3.5f, -7}, {1, 3.4f, -7}, {3, 3.6f, -7}};
    const float targets[5][3] = {{0, 0.5f, 0}, {4, 0.5f, 0}, {2, 0.5f, 0}, {1, 0.5f, 0}, {3, 0.5f, 0}};
    RYCAMERA cameras[5] = {};
    for (RYCAMERA& c : cameras) {
        c.fov = 1.0f;
        c.aspect = 0.75f;
        c.nearDist = 0.5f;
        c.farDist = 100.0f;
    }
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            float* m = cameras[i].world;
            float f[3], r[3], u[3];
            const float up[3] = {0, 1, 0};
            RyVecSub(f, targets[i], eyes[i]);
            RyVecNormalise(f, f);
            RyVecCross(r, up, f);
            RyVecNormalise(r, r);
            RyVecCross(u, f, r);
            std::memcpy(m, r, sizeof r), m[3] = 0;
            std::memcpy(m + 4, u, sizeof u), m[7] = 0;
            std::memcpy(m + 8, f, sizeof f), m[11] = 0;
            std::memcpy(m + 12, eyes[i], sizeof f), m[15] = 1;
            RyCameraUpdateMatrices(&cameras[i]);
        }
        benchmark::DoNotOptimize(cameras);
    }
}
BENCHMARK(BM_EngineCameraMatricesFiveViews)->Unit(benchmark::kMicrosecond);

} // namespace
