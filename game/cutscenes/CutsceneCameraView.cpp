/*
 * Lends a playing cutscene's camera to the game camera. A call that finds a tracked, animating
 * camera writes out its matrix, position and field of view; a call that finds none gives the
 * borrowed fields of view back. The file-level variables carry the saved values from one call to
 * the next, so calls have to go on after the cutscene ends, or the game's lens stays replaced.
 */
#include "game/cutscenes/CutsceneCameraView.h"

#include "game/app/PlayFrame.h"
#include "game/camera/CameraUtilities.h"
#include "game/cutscenes/CutscenePlay.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>

namespace {

bool gDriving = false;
float gGameFov = 0.0f;
float gEngineFov = 0.0f;

void StopDriving(RYCAMERA* view)
{
    // Without this test a stop with no drive before it would write the initial zeros as fields of
    // view.
    if (gDriving && view)
        view->fov = gGameFov;
    if (gDriving)
        engineCameraBlock.lens.fov = gEngineFov;
    gDriving = false;
    gPlayFrame.cutsceneOwnsCamera = 0;
}

} // namespace

int32_t Cutscene_CameraView(float* matrix)
{
    RYCAMERA* view = GameFramework_GetViewCamera(gGameFramework, 0);
    const SceneAnimInstance* inst = gCutscenes.currentCamera;
    if (!matrix || !inst || !(inst->state & kSceneAnimAnimating) || !inst->cameraLens.tracked) {
        StopDriving(view);
        return 0;
    }
    std::memcpy(matrix, inst->cameraLens.matrix, 16 * sizeof(float));
    if (inst->state & kSceneAnimPlaced)
        RyMtxMul(matrix, matrix, inst->origin);
    std::memcpy(gCutscenes.cameraPosition, matrix + 12, sizeof gCutscenes.cameraPosition);
    gCutscenes.cameraPositionValid = 1;
    // Saved on the first driving call only; later ones would read back the cutscene's own lens.
    if (!gDriving)
        gEngineFov = engineCameraBlock.lens.fov;
    if (view) {
        if (!gDriving)
            gGameFov = view->fov;
        CameraLens lens{inst->cameraLens.focalLength, kCutsceneFilmWidth, kCutsceneFilmHeight, 0};
        // The engine camera the frame projects through takes the same lens.
        if (const float fov = Camera_FovFromLens(&lens, view); fov > 0.0f)
            view->fov = engineCameraBlock.lens.fov = fov;
    }
    gDriving = true;
    // The main pass leaves out the world's own draws while the cutscene's camera shows the scene.
    gPlayFrame.cutsceneOwnsCamera = 1;
    return 1;
}
