/*
 * Chooses the camera for one view of the split-screen world. World_SetViewCamera decides whether
 * the view gets its own camera and who picks it. World_SelectViewCamera starts from a copy of the
 * main camera, follows the current view to its player and adaptor, adjusts the copy and makes it
 * current. The result stays in gWorldViewCamera.
 */
#include "gameapi/charsys/WorldViewCamera.h"

#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/splitview/VirtualSplitScreenCharacter.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

#include <cstring>

uint32_t gSceneTableViewCameraWord = 0;
uint32_t gViewCameraBlockWord = 0;
RYCAMERA gWorldViewCamera{};

namespace {
constexpr int32_t kAdaptors = 8;
constexpr float kBehind = 2.5f;
constexpr float kRaise = 0.25f;

int32_t ViewsOn()
{
    int32_t on = 0;
    for (const RYVIEW& v : ryViewTable)
        on += v.enabled ? 1 : 0;
    return on;
}
} // namespace

void World_SetViewCamera(WorldViewRecord* world, VirtualSplitScreenCharacter* const* adaptors, const float* matrix)
{
    if (!world)
        return;
    const bool own = world->viewMode == 1 || (world->viewMode == 2 && world->viewCount > 0) ||
                     (world->viewMode == 0 && world->viewCount > 1);
    if (!own)
        return;
    if (world->customCamera)
        world->customCamera(world, adaptors, matrix);
    else
        World_SelectViewCamera(world, adaptors, matrix);
}

void World_SelectViewCamera(WorldViewRecord* world, VirtualSplitScreenCharacter* const* adaptors, const float* matrix)
{
    // View numbers count from 0: number 1 needs two enabled views.
    if (!world || world->viewNumber + 1 > ViewsOn() || gSceneTableViewCameraWord || gViewCameraBlockWord)
        return;
    // The main game camera is the framework's first view camera, which the
    // game camera fills every frame.
    const RYCAMERA* main = GameFramework_GetViewCamera(gGameFramework, 0);
    VirtualSplitScreen* split = Framework_GetSplitScreen();
    if (!main || !split || !adaptors)
        return;
    // Copied before the checks below, so an early return leaves the main camera in the global
    // without making it current.
    gWorldViewCamera = *main;

    // The current view's slot, its player's adaptor and camera slot.
    const int32_t slot = ryCurrentView;
    if (slot < 0 || slot >= split->viewCount || slot >= kSplitSlots)
        return;
    // The signed cast turns a player byte of 0xFF into -1, which the next test rejects as no
    // player.
    const int8_t adaptorIndex = int8_t(split->slots[slot].player);
    // The index is used on both the adaptor table and the split slots, so both limits apply.
    if (adaptorIndex < 0 || adaptorIndex >= kAdaptors || adaptorIndex >= kSplitSlots)
        return;
    VirtualSplitScreenCharacter* adaptor = adaptors[adaptorIndex];
    if (!adaptor || adaptor->HasCharacter() != 1)
        return;
    const int16_t cameraIndex = split->slots[adaptorIndex].playerSlot;
    if (cameraIndex < 0)
        return;

    if (split->mode == 2) {
        // The player's split view: its camera and its viewport corner.
        if (SplitScreenView* view = VirtualSplitScreen_GetSlotView(split, cameraIndex)) {
            gWorldViewCamera = view->camera;
            RyViewportSet(view->screenPoints[0][0], view->screenPoints[0][1], 1.0f, 1.0f, 0);
        }
    } else {
        float m[16];
        if (matrix) {
            std::memcpy(m, matrix, sizeof m);
        } else {
            std::memcpy(m, gWorldViewCamera.world, sizeof m);
            float forward[3];
            // The forward axis may be scaled, so it is normalised to keep the distance at 2.5. The
            // axes in the matrix keep their length.
            RyVecNormalise(forward, m + 8);
            const float* focus = adaptor->GetFocusPoint();
            if (focus) {
                // With the focus at z 4 and forward along +z, the camera stands at 4 - 2.5 = 1.5.
                // Without a focus point it keeps the main camera's place.
                for (int c = 0; c < 3; ++c)
                    m[12 + c] = focus[c] - kBehind * forward[c];
                m[13] += kRaise;
            }
        }
        // An inactive character changes nothing in the copy, but the main camera is still made
        // current below.
        if (adaptor->IsActive())
            std::memcpy(gWorldViewCamera.world, m, sizeof m);
    }
    RyCameraSet(&ryFrameState, &gWorldViewCamera, 0);
}
