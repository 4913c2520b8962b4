/*
 * Reports most frame, level and transition steps by name through PENDING, and does its own work
 * for the profile timer, the default camera, the quick font mode, the light pool and the save icon
 * scene. The light pool and the scene both take memory from the perm buffer through its shared
 * cursor, so that buffer has to be set up first. The camera and the scene pointer are globals and
 * outlive the calls that fill them.
 */
#include "game/support/EngineSteps.h"

#include "game/support/PermBuffer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/DynamicLights.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryprofile.h"

void Engine_FrameStart() { PENDING("Engine_FrameStart"); }
// The frame timer's profile scope; the engine has no profiler here.
void Profile_StartFrameTimer() { RyProfileStart(); }
void Framework_TimerStep() { PENDING("Framework_TimerStep"); }
void Engine_SetPlayerPads() { PENDING("Engine_SetPlayerPads"); }
void Framework_WorldStep() { PENDING("Framework_WorldStep"); }
void Framework_ObjectSetStep() { PENDING("Framework_ObjectSetStep"); }
void Framework_PostFrameStep() { PENDING("Framework_PostFrameStep"); }
void Framework_ViewStep() { PENDING("Framework_ViewStep"); }
void Engine_StreamStep() { PENDING("Engine_StreamStep"); }
void Engine_PausedFlags() { PENDING("Engine_PausedFlags"); }
void Framework_DisplayStep() { PENDING("Framework_DisplayStep"); }
void Framework_GlobalSceneUpdate() { PENDING("Framework_GlobalSceneUpdate"); }
void Engine_EndOfFrame() { PENDING("Engine_EndOfFrame"); }
void Framework_ReleaseGlobalScene() { PENDING("Framework_ReleaseGlobalScene"); }
void Framework_EndOfLevel() { PENDING("Framework_EndOfLevel"); }
void Framework_SceneSlotStep() { PENDING("Framework_SceneSlotStep"); }
void Framework_EndOfFrame() { PENDING("Framework_EndOfFrame"); }
void SplitScreen_FrameStep() { PENDING("SplitScreen_FrameStep"); }
void Transition_LevelChangeStep() { PENDING("Transition_LevelChangeStep"); }
void StateRecordTable_Reset() { PENDING("StateRecordTable_Reset"); }
void SystemMenuFlow_Open() { PENDING("SystemMenuFlow_Open"); }

RYCAMERA gPermCamera;
RyGScene* gSaveIconScene = nullptr;

// The front end draws through a camera at the origin until a level sets one.
void Camera_SetDefaultPerm()
{
    // Resetting the whole struct first drops whatever an earlier camera left in the fields not set
    // below; it has to come before the matrix, which it would otherwise wipe.
    gPermCamera = RYCAMERA{};
    RyMtxSetIdentity(gPermCamera.world);
    // This is pi / 3, or 60 degrees in radians.
    gPermCamera.fov = 1.0471976f;
    gPermCamera.nearDist = 0.15f;
    gPermCamera.farDist = 10000.0f;
    RyCameraSet(&ryFrameState, &gPermCamera, 0);
}

void QuickFont_SetCoordinateMode3() { RyQFntSetMode(3); }

// The cursor is handed over by address and the end by value, so the pool can move the cursor on
// but not the limit.
void DynamicLights_Init() { DynamicLights_CreatePoolAt(PermBuffer_Cursor(), *PermBuffer_End(), 64); }

void SaveIcon_LoadScene()
{
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t* end = *PermBuffer_End();
    // Static storage keeps the path valid after the return, so the pointer put into the scene
    // request cannot dangle.
    static const char kPath[] = "stuff\\save_icon.gsc";
    // The condition covers both the cursor and the end: without a perm buffer nothing is loaded
    // and the scene is null.
    gSaveIconScene = *cursor && end ? RySceneLoad(cursor, end, kPath) : nullptr;
    // A null scene is never entered in the scene table.
    if (!gSaveIconScene)
        return;
    SceneAddRequest add;
    add.name = "Save_Icon";
    add.path = kPath;
    add.scene = reinterpret_cast<RYSCENE*>(gSaveIconScene);
    SceneTable_AddScene(&gLevelEditor, &add);
}
