/*
 * Draws the title's two logo objects twice over: as screen overlays timed by the game's free
 * clock, and the first one again in the world, timed by titleTime. TitleLogo_DrawOverlay
 * multiplies a common alpha by a factor per object and swaps in a fixed camera for the draws.
 * TitleLogo_DrawWorld advances titleTime and fades the world logo out. Both work on gTitleLogo.
 */
#include "game/hud/TitleLogo.h"

#include "game/hud/GameTimers.h"
#include "game/hud/PlayerHud.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameDrawing.h"
#include "game/transitions/FrameFx.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

TitleLogoState gTitleLogo;

namespace {

constexpr float kFixedLens = 0.75f;
RYCAMERA gTitleSavedCamera = {};

// The logo is drawn from the engine's identity view; the game's view comes back after.
void SetFixedCamera(int32_t on)
{
    // Calls come in pairs, 1 then 0. A second 1 before the 0 would save the fixed camera over the
    // game's own.
    RYCAMERA camera;
    if (on) {
        gTitleSavedCamera = ryFrameState.currentCamera;
        camera = gTitleSavedCamera;
        std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
        camera.fov = kFixedLens;
    } else {
        camera = gTitleSavedCamera;
    }
    RyCameraSet(&ryFrameState, &camera, 0);
}

// The two objects are the title level's scene specials.
void DrawOverlayObject(void* object, float x, float y, float depth, float scale, float alpha)
{
    Game_DrawScreenObjectAlpha(x, y, depth, scale, scale, scale, 0, 0, 0, static_cast<const RyHSpecial*>(object), 2,
                               alpha);
}
// x counts quarter turns, 16384 angle steps each, so 1.0 gives 1.
float Sin90(float x) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(x * 16384.0f))); }
float Cos90(float x) { return Angle_Cos16(static_cast<uint32_t>(static_cast<int32_t>(x * 16384.0f))); }
} // namespace

float TitleLogo_LogoFactor(float g)
{
    // At g 2.0 a third of the rise is over, and sin 30 degrees gives 0.5.
    if (g < 1.5f)
        return 0.0f;
    if (g < 3.0f)
        return Sin90((g - 1.5f) / 1.5f); // 1 - s with s = 1 - sin
    return 1.0f;
}

void TitleLogo_SecondPlacement(float g, float* x, float* factor)
{
    if (g < 2.25f) {
        *x = 2.5f;
        *factor = 0.0f;
    } else if (g < 3.0f) {
        // At g 2.5, s is 0.5: x is 1.25 and the factor 0.5.
        const float s = 1.0f - Sin90((g - 2.25f) / 0.75f);
        *x = 2.5f * s;
        *factor = 1.0f - s;
    } else {
        *x = 0.0f;
        *factor = 1.0f;
    }
}

float TitleLogo_WorldOpacity(float t)
{
    if (t <= 9.3f)
        return 1.0f;
    if (t >= 9.9f)
        return 0.0f;
    return Cos90((t - 9.3f) / 0.6f);
}

void TitleLogo_DrawOverlay()
{
    FrameFx_DrawLetterbox(PlayerHud_WideLayout());
    if (gTitleLogo.skipping)
        return;
    // introTime 0 gives 0 and 1 gives 1. logoScale acts on alpha alone; the drawn size stays 0.6.
    const float a = (1.0f - Cos90(gTitleLogo.introTime)) * gTitleLogo.logoFade * gTitleLogo.logoScale;
    if (a <= 0.0f)
        return;
    const float g = gGameTimers.free.time;
    SetFixedCamera(1);
    if (gTitleLogo.logo)
        DrawOverlayObject(gTitleLogo.logo, 0.0f, 0.5f, 1.0f, 0.6f, a * TitleLogo_LogoFactor(g));
    if (gTitleLogo.second) {
        float x, factor;
        TitleLogo_SecondPlacement(g, &x, &factor);
        DrawOverlayObject(gTitleLogo.second, x, 0.5f, 1.0f, 0.6f, a * factor);
    }
    SetFixedCamera(0);
}

void TitleLogo_DrawWorld(float frameTime)
{
    gTitleLogo.titleTime += frameTime;
    // Waiting at the title (the attract word 1) holds the title time until a level change is asked for.
    const bool waiting = gLevelFlow.demoFlag == 1;
    const bool changing = !Level_IsNoChangePending();
    // Set after the frame time is added, so the opacity stays exactly 1 while waiting; the 0.6 s
    // fade starts once a change is pending.
    if (waiting && !changing)
        gTitleLogo.titleTime = 9.3f;
    if (gTitleLogo.logo && gTitleLogo.titleTime < 9.9f) {
        const RyHSpecial* special = static_cast<const RyHSpecial*>(gTitleLogo.logo);
        RySpecialDrawFaded(special, RySpecialGetMatrix(special), TitleLogo_WorldOpacity(gTitleLogo.titleTime), nullptr);
    }
}
