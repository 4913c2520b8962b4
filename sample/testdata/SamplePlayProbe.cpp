// Linked into the application beside the game: plays the sample level from
// inside the frame, with a fixed frame time, and prints what it saw, one
// "saw:" line per outcome, then asks the game to quit. A frame budget ends
// the run when an outcome never comes.
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rymaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameModes.h"
#include "game/support/KuboGameFramework.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/support/LevelStart.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFrameBudget = 3000;

void (*gRealProfileFrame)() = nullptr;
uint32_t gFrames = 0;
uint32_t gStartedFrame = 0;
bool gPictureAsked = false;
bool gDone = false;
std::vector<int32_t> gModes;

void Saw(const char* what, const std::string& detail = {})
{
    std::printf("saw: %s%s%s\n", what, detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
}

// The floor of the sample level: y = 0, x and z within +-10.
constexpr float kFloorHalf = 10.0f;

// Where the pixel's ray meets the floor, through the inverse of the view's
// view-projection (row vectors); false when it meets it outside the floor
// or not in front of the eye.
bool PixelOnFloor(const float* inverse, float ndcX, float ndcY)
{
    float p[2][3];
    for (int k = 0; k < 2; ++k) {
        const float v[4] = {ndcX, ndcY, float(k), 1.0f};
        float out[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                out[j] += v[i] * inverse[i * 4 + j];
        if (!(std::fabs(out[3]) > 1e-12f))
            return false;
        for (int j = 0; j < 3; ++j)
            p[k][j] = out[j] / out[3];
    }
    const float dy = p[1][1] - p[0][1];
    if (!(std::fabs(dy) > 1e-9f))
        return false;
    const float t = -p[0][1] / dy;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    const float x = p[0][0] + t * (p[1][0] - p[0][0]), z = p[0][2] + t * (p[1][2] - p[0][2]);
    return std::fabs(x) <= kFloorHalf && std::fabs(z) <= kFloorHalf;
}

// The drawn frame, read from the device's back buffer before its present
// (render thread): how many pixels of the floor's projected area differ from
// the colour the drawing view was cleared to.
void ReadFrame()
{
    ryFrameEndCallback = nullptr;
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    Tevra::IDirect3DSurface9* back = nullptr;
    if (!device || device->GetBackBuffer(0, 0, 0, &back) != D3D_OK || !back)
        return;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    Tevra::IDirect3DSurface9* memory = nullptr;
    D3DLOCKED_RECT locked{};
    // The context whose first pass drew a layer (the player view).
    int number = 0;
    for (int n = 0; n < RY_RENDER_CONTEXTS; ++n)
        if (ryRenderContexts[n].active && ryPassSlots[n][0] && ryPassSlots[n][0]->layer != 255) {
            number = n;
            break;
        }
    const RyRenderContext& context = ryRenderContexts[number];
    const uint32_t clear = context.clearColour & 0xFFFFFFu;
    float inverse[16];
    RyMtxInvert(inverse, context.viewProjection);
    int floor = 0, differing = 0, anywhere = 0;
    if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                            nullptr) == D3D_OK &&
        device->GetRenderTargetData(back, memory) == D3D_OK && memory->LockRect(&locked, nullptr, 0) == D3D_OK) {
        const auto* rows = static_cast<const uint8_t*>(locked.pBits);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                const uint32_t rgb = reinterpret_cast<const uint32_t*>(rows + size_t(y) * size_t(locked.Pitch))[x] &
                                     0xFFFFFFu;
                const bool drawn = rgb != clear;
                anywhere += drawn;
                const float ndcX = (float(x) + 0.5f) / float(desc.Width) * 2.0f - 1.0f;
                const float ndcY = 1.0f - (float(y) + 0.5f) / float(desc.Height) * 2.0f;
                if (PixelOnFloor(inverse, ndcX, ndcY)) {
                    ++floor;
                    differing += drawn;
                }
            }
        memory->UnlockRect();
    }
    if (memory)
        memory->Release();
    back->Release();
    char text[128];
    std::snprintf(text, sizeof text, "%d of %d floor pixels, %d of %u in all, clear=%06x", differing, floor, anywhere,
                  desc.Width * desc.Height, clear);
    Saw("picture", text);
}

void Finish()
{
    if (gDone)
        return;
    gDone = true;
    std::string modes;
    for (int32_t m : gModes) modes += std::to_string(m) + " ";
    Saw("modes", modes);
    Saw("frames", std::to_string(gFrames));
    gKuboGameFramework.quit = 1;
}

std::string PositionText(const float* p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", p[0], p[1], p[2]);
    return text;
}

void Frame()
{
    if (gRealProfileFrame)
        gRealProfileFrame();
    if (gDone)
        return;
    ++gFrames;
    KuboGameThing* thing = KuboGameThing_Instance();
    const int32_t mode = thing ? thing->mode : -1;
    if (gModes.empty() || gModes.back() != mode)
        gModes.push_back(mode);

    WorldInfo* world = gCurrentWorld;
    if (!gStartedFrame && world && world->loaded == 1 && gLevelStart.worldStarted && mode == kModePlay) {
        gStartedFrame = gFrames;
        Saw("level", std::to_string(world->levelIndex));
        if (CharacterInstance* c = PlayerSlots[0])
            Saw("player", PositionText(c->position));
    }
    // What the standing walker plays, once its animations have run a while.
    if (gStartedFrame && gFrames == gStartedFrame + 30)
        if (CharacterInstance* c = PlayerSlots[0])
            Saw("animation", std::to_string(c->animation.current) + " " + CharAnim_GetActionName(c->animation.current));
    if (gStartedFrame && gFrames == gStartedFrame + 59) {
        // The view the frame is drawn from.
        const RYCAMERA& camera = ryFrameState.currentCamera;
        char text[128];
        std::snprintf(text, sizeof text, "%s facing %s", PositionText(camera.world + 12).c_str(),
                      PositionText(camera.world + 8).c_str());
        Saw("camera", text);
    }
    if (gStartedFrame && !gPictureAsked && gFrames >= gStartedFrame + 60) {
        gPictureAsked = true;
        ryFrameEndCallback = ReadFrame;
    }
    if ((gStartedFrame && gFrames >= gStartedFrame + 70) || gFrames >= kFrameBudget) {
        if (gFrames >= kFrameBudget)
            Saw("budget");
        Finish();
    }
}

struct Install {
    Install()
    {
        gRealProfileFrame = gFrameworkEngine.playerProfileFrame;
        gFrameworkEngine.playerProfileFrame = Frame;
    }
} gInstall;

} // namespace
