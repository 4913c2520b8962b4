/*
 * Hands cameras to the render core, either from the slot table by index or from the captured level
 * camera, which serves one call because applying it clears its flag.
 */
#include "gameapi/framework/FrameworkCamera.h"

#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"

RYCAMERA* g_frameworkCameras[FRAMEWORK_CAMERA_SLOTS] = {};
RYCAMERA g_levelCamera = {};
uint8_t g_levelCameraCaptured = 0;

void FrameworkCamera_ApplyFullScreen(const FrameworkCameraRef* record)
{
    // Set before the checks, so even a null record resets the viewport.
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
    if (!record || record->cameraSlot < 0 || record->cameraSlot >= FRAMEWORK_CAMERA_SLOTS)
        return;
    if (RYCAMERA* camera = g_frameworkCameras[record->cameraSlot])
        RyCameraSet(&ryFrameState, camera, 0);
}

void LevelCamera_ApplyCaptured()
{
    if (!g_levelCameraCaptured)
        return;
    // The copy is completed by RyCameraSet; the level camera stays as captured.
    RYCAMERA copy = g_levelCamera;
    RyCameraSet(&ryFrameState, &copy, 0);
    g_levelCameraCaptured = 0;
}
