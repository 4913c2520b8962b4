/*
 * Draws two named scene objects as one spinning, tilted loading icon under a camera of its own.
 * Cauldron_FindSpecials must fill both handles first, since Cauldron_Draw gives up with 0 while
 * either is empty. Each draw adds the frame time to the timer and, until the started flag is set,
 * may hold the icon back while the screen is fully covered. Cauldron_Reset brings that wait back,
 * and Cauldron_Matrix places the objects.
 */
#include "game/front-end/LoadingCauldron.h"

#include "game/front-end/FrontEndView.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelTable.h"
#include "game/progress/SaveData.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

CauldronDisplay gLoadingCauldron;

namespace {

constexpr float kNormalPoint[3] = {0.45f, -0.4f, 1.5f};
constexpr float kWidePoint[3] = {0.75f, -0.4f, 1.5f};
// A tilt of 2500 units about X.
constexpr float kTilt[16] = {1.0f, 0.0f,       0.0f,        0.0f, 0.0f, 0.9714130f, -0.2373961f, 0.0f,
                             0.0f, 0.2373961f, 0.9714130f,  0.0f, 0.0f, 0.0f,       0.0f,        1.0f};
constexpr float kScale = 0.5f;
constexpr float kRaise = 0.025f;
constexpr float kCameraFov = 0.75f;
// 182.04445 angle units make a degree, so 65536 make a turn and this comes to about 6553.6 units a
// second.
constexpr float kSpinRate = 0.1f * 360.0f * 182.04445f; // a tenth of a turn per second
constexpr uint32_t kLevelQuickLoad = 0x400;

// While loading only the framework's clock runs.
float FrameTime() { return gGameFramework ? gGameFramework->frame.frameTime : 0.0f; }
bool Widescreen() { return gSaveData.options && gSaveData.options[kOptionsDisplayByte] == 1; }
// The level being left asked for a quick load.
bool QuickLevel()
{
    const int32_t last = gLevelFlow.lastLevel;
    return gLevels && last >= 0 && last < gLevelCount && (gLevels[last].flags & kLevelQuickLoad);
}

} // namespace

void Cauldron_FindSpecials(CauldronDisplay* display, RyGScene* scene)
{
    if (!display)
        return;
    // Cleared first so that a null scene does not leave handles from an earlier scene behind.
    RySpecialClear(&display->first);
    RySpecialClear(&display->second);
    if (!scene)
        return;
    if (!RySpecialFind(scene, &display->first, "CauldronBoil_nearlyFull"))
        RySpecialClear(&display->first);
    if (!RySpecialFind(scene, &display->second, "CauldronBoil_nearlyFull_LG"))
        RySpecialClear(&display->second);
}

void Cauldron_Reset(CauldronDisplay* display)
{
    if (!display)
        return;
    // The spin is kept, so the next showing carries on from the last angle.
    display->flags &= ~kCauldronStarted;
    display->timer = 0.0f;
}

void Cauldron_Matrix(int32_t spin, const float* point, float* out)
{
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    m[0] = m[5] = m[10] = kScale;
    RyMtxRotateY(m, spin);
    // Spin comes before tilt, so the object turns about its own axis and that axis keeps its lean.
    // The translation is written afterwards, over what the product left there.
    RyMtxMul(out, m, kTilt);
    // The point raised along the tilted up axis.
    for (int i = 0; i < 3; ++i)
        out[12 + i] = point[i] + kRaise * kTilt[4 + i];
}

int32_t Cauldron_Draw(CauldronDisplay* display)
{
    if (!display || !RySpecialIsValid(&display->first) || !RySpecialIsValid(&display->second))
        return 0;
    const float dt = FrameTime();
    display->timer += dt;
    if (!(display->flags & kCauldronStarted)) {
        // A covered screen stays plain black a while before the cauldron fades in.
        if (ScreenFade_GetLevel(&gScreenFadeTable) == 1.0f) {
            const float wait = QuickLevel() ? kCauldronQuickWait : kCauldronCoveredWait;
            if (display->timer <= wait)
                return 1;
            display->flags |= kCauldronStarted;
            ScreenFade_StartKind(kCauldronFadeType, 1, -1.0f);
        } else {
            // A partly covered screen also lands here, as only a level of exactly 1 waits, and no
            // fade is started.
            display->flags |= kCauldronStarted;
        }
    }
    // The game gives the cauldron no lighting or glow of its own: the two objects draw as they are lit.
    const float* point = Widescreen() ? kWidePoint : kNormalPoint;
    // The cast drops the fraction each frame: at 1/60 s the step is about 109.2 units and 109 are
    // added.
    display->spin += static_cast<int32_t>(dt * kSpinRate);

    const RYCAMERA saved = ryFrameState.currentCamera;
    RYCAMERA camera = saved;
    // An identity camera makes the object matrix camera-space, so the icon holds its place on
    // screen wherever the frame's camera stands.
    std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
    camera.fov = kCameraFov;
    RyCameraSet(&ryFrameState, &camera, 0);

    float m[16];
    Cauldron_Matrix(display->spin, point, m);
    const uint8_t flag = RyRenderSetFlagByte(0);
    RySpecialDrawFaded(&display->first, m, 1.0f, nullptr);
    RySpecialDrawFaded(&display->second, m, 1.0f, nullptr);
    RyRenderSetFlagByte(flag);

    RYCAMERA back = saved;
    RyCameraSet(&ryFrameState, &back, 0);
    return 1;
}
