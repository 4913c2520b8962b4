// The single scripted camera cut. The cut plays as the default camera's
// scripted path: its camera position is the path's eye, its target the
// path's target, its times the path's; a cut that follows its target or its
// camera refreshes the path from them each update.

#include "game/camera/CameraCut.h"

#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"

#include <cstring>

CameraCutState gCameraCut;

namespace {

GameCamPath gCutPath;
const float* gFollowTarget = nullptr;
const float* gFollowCamera = nullptr;

void Cancel()
{
    if (gGameCamPath == &gCutPath)
        gGameCamPath = nullptr;
    gFollowTarget = gFollowCamera = nullptr;
    gCameraCut = CameraCutState{};
}

void PlayCut(const CameraCutRequest* r)
{
    // A cut without a target (the script's "Reset") cancels the running one.
    if (!r || !r->target) {
        Cancel();
        return;
    }
    gCutPath = GameCamPath{};
    // Without a camera position the cut looks from where the camera is.
    const float* eye = r->camera ? r->camera : gGameCamDefault ? gGameCamDefault->eye : nullptr;
    if (eye)
        std::memcpy(gCutPath.eye, eye, sizeof gCutPath.eye);
    std::memcpy(gCutPath.target, r->target, sizeof gCutPath.target);
    gCutPath.startTime = r->start;
    gCutPath.endTime = r->end;
    gCutPath.blendIn = r->blendIn;
    gCutPath.blendOut = r->blendOut;
    gFollowTarget = r->followTarget ? r->target : nullptr;
    gFollowCamera = r->followCamera ? r->camera : nullptr;
    gGameCamPath = &gCutPath;
    GameCam_ScriptedCamera = gGameCamDefault;
    gCameraCut = CameraCutState{1, 0.0f, r->end, r->blendOut};
}

} // namespace

DynamicCutRequest gDynamicCut;

void CameraCut_Start(const CameraCutRequest* request) { PlayCut(request); }

void DynamicCamCut_Start(const DynamicCutRequest* request)
{
    if (!request)
        return;
    DynamicCutRequest d = *request;
    // Without an end, a blend or a hold the cut blends at once.
    if (!(d.flags & (kDynCutEnd | kDynCutBlend | kDynCutHold)))
        d.flags |= kDynCutBlend, d.blend = 0.0f;
    gDynamicCut = d;
    // The dynamic cut plays as the single cut: from its camera position (the
    // row computed it from the target when none was given) at its target, a
    // follow cut tracking the target; without an end it runs its longest.
    CameraCutRequest cut;
    cut.camera = gDynamicCut.camera;
    cut.target = gDynamicCut.target;
    cut.start = gDynamicCut.start;
    cut.blendIn = gDynamicCut.blendIn;
    cut.end = (gDynamicCut.flags & kDynCutEnd) ? gDynamicCut.end : gDynamicCut.maxTime;
    cut.blendOut = gDynamicCut.blendOut;
    cut.followTarget = gDynamicCut.mode == 0 ? 1 : 0;
    cut.borders = gDynamicCut.borders;
    PlayCut(&cut);
}

void CameraCut_BeforeAdvance(GameCamPath* path)
{
    if (path != &gCutPath)
        return;
    // The script may have moved the end ("EndCameraCut").
    path->endTime = gCameraCut.end;
    path->blendOut = gCameraCut.blendOut;
    if (gFollowTarget)
        std::memcpy(path->target, gFollowTarget, sizeof path->target);
    if (gFollowCamera)
        std::memcpy(path->eye, gFollowCamera, sizeof path->eye);
}

void CameraCut_AfterAdvance(const GameCamPath* path, bool ended)
{
    if (path != &gCutPath)
        return;
    gCameraCut.time = path->currentTime;
    if (ended) {
        gCameraCut.running = 0;
        gFollowTarget = gFollowCamera = nullptr;
    }
}
