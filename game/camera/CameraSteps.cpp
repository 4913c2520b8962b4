#include "game/camera/CameraSteps.h"

#include "game/camera/CameraUpdate.h"
#include "game/camera/CameraUtilities.h"
#include "game/camera/NetWorkGameCamera.h"
#include "game/camera/SockRules.h"
#include "game/cutscenes/CutsceneDepthOfField.h"
#include "game/app/NeighbourSteps.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

namespace {

// A fresh start of the cameras: every record cut, nothing followed.
void ResetCameras()
{
    GameCam_ClearFocusTargets();
    GameCam_Reset(nullptr);
}

} // namespace

// Before the characters move: the sock switches that depend on the player count.
void Camera_WorldStep()
{
    Socks_ApplyPlayerCountFlags();
    Players_UpdateAverageSpeed();
}
void GameCam_PositionPlayers() { GameCam_UpdateReferences(); }
void GameCam_Update()
{
    GameCam_Update(0);
    // A cutscene camera's lens, else the game view's own depth of field.
    CutsceneCamera_SetupDepthOfField(nullptr, nullptr);
}
void GameCam_SecondPass() { GameCam_UpdateSplits(); }
void GameCam_PostStep()
{
    GameCam_FinishFrame();
    GameCam_RefreshLighting();
}
// The split cameras all move in the second pass; the play frame's split step
// has nothing left to do for them.
void GameCam_SplitStep() {}
void GameCam_Reset() { GameCam_Reset(nullptr); }
void GameCam_ResetStart()
{
    GameCam_SetFreeCamera(0, -1);
    ResetCameras();
}
// Paused: the engine keeps the default camera's last view.
void Camera_CopyViewCamera()
{
    if (gGameCamDefault)
        GameCam_HandToEngine(gGameCamDefault->output);
}
void GameCam_ResetForPlay()
{
    ResetCameras();
    Sock_EnableNarrowSocks();
}
void GameCam_InitializePerm() { GameCam_InitializePerm(PermBuffer_Cursor(), *PermBuffer_End()); }

void NetCameraManager_Create()
{
    cNetWorkGameCameraMgr* m = NetWorkGameCamera_Create();
    LevelContainer* global = gLevelContainerManager ? gLevelContainerManager->globalContainer : nullptr;
    if (!m || !global)
        return;
    LevelContainer::AddThing(global, m);
    const int32_t update = 28, stage = 0, order = 1550;
    LevelContainer_ScheduleUpdate(global, m, &update, 0);
    LevelContainer_ScheduleRender(global, m, &stage, &order, 0);
}
// The cameras draw nothing of their own in the late stage.
void GameCam_LateDraw() {}

RYCAMERA gPermCamera;

// The front end draws through a camera at the origin until a level sets one.
void Camera_SetDefaultPerm()
{
    gPermCamera = RYCAMERA{};
    RyMtxSetIdentity(gPermCamera.world);
    gPermCamera.fov = 1.0471976f;
    gPermCamera.nearDist = 0.15f;
    gPermCamera.farDist = 10000.0f;
    RyCameraSet(&ryFrameState, &gPermCamera, 0);
}

// The scene's camera is the framework's camera of the current view; an
// engine view cut off for one player of a split screen is the framework's,
// and draws through that player's view camera, as its level scene does.
void Camera_SetSceneCamera()
{
    GameFramework* framework = gGameFramework;
    if (!framework)
        return;
    bool perView = false;
    if (SplitScreenView* view = FrameworkThings_FindSceneView(Framework_GetSplitScreen(), ryCurrentView, &perView)) {
        PlayerViews_DrawCamera(&view->camera);
        return;
    }
    PlayerViews_DrawCamera(GameFramework_GetViewCamera(framework, framework->currentView));
}
