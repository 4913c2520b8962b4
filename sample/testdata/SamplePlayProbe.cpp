// Linked into the application beside the game: plays the sample level from
// inside the frame, with a fixed frame time, and prints what it saw, one
// "saw:" line per outcome, then asks the game to quit. A frame budget ends
// the run when an outcome never comes.
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "game/characters/CharacterInstance.h"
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
#include "platform/media/images/CImage.h"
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
bool gScreenshotAsked = false;
bool gDone = false;
std::vector<int32_t> gModes;

void Saw(const char* what, const std::string& detail = {})
{
    std::printf("saw: %s%s%s\n", what, detail.empty() ? "" : " ", detail.c_str());
    std::fflush(stdout);
}

// The presented picture against the colour the frame was cleared to: how
// many pixels of the lower half (where the floor lies) differ.
void OnScreenshot(CImage* image)
{
    const int width = image->GetWidth(), height = image->GetHeight();
    auto* pixels = static_cast<uint8_t*>(image->CopyPixels());
    if (!pixels)
        return;
    const uint32_t clear = ryRenderContexts[0].clearColour & 0xFFFFFFu;
    int differing = 0, total = 0;
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4; // B, G, R, A
            const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            ++total;
            if (rgb != clear)
                ++differing;
        }
    std::free(pixels);
    char text[96];
    std::snprintf(text, sizeof text, "%d of %d clear=%06x", differing, total, clear);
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
    if (gStartedFrame && gFrames == gStartedFrame + 59) {
        // The view the frame is drawn from.
        const RYCAMERA& camera = ryFrameState.currentCamera;
        char text[128];
        std::snprintf(text, sizeof text, "%s facing %s", PositionText(camera.world + 12).c_str(),
                      PositionText(camera.world + 8).c_str());
        Saw("camera", text);
    }
    if (gStartedFrame && !gScreenshotAsked && gFrames >= gStartedFrame + 60) {
        gScreenshotAsked = true;
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(OnScreenshot);
        Tevra::TvrDirect3DDevice::RequestScreenshot();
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
