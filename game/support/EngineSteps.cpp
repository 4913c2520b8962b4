#include "game/support/EngineSteps.h"

#include "platform/foundation/system/Pending.h"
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
void Camera_SetDefaultPerm() { PENDING("Camera_SetDefaultPerm"); }
void QuickFont_SetCoordinateMode3() { PENDING("QuickFont_SetCoordinateMode3"); }
void DynamicLights_Init() { PENDING("DynamicLights_Init"); }
void Transition_LevelChangeStep() { PENDING("Transition_LevelChangeStep"); }
void Transition_LevelStart() { PENDING("Transition_LevelStart"); }
void StateRecordTable_Reset() { PENDING("StateRecordTable_Reset"); }
void SystemMenuFlow_Open() { PENDING("SystemMenuFlow_Open"); }
void SaveIcon_LoadScene() { PENDING("SaveIcon_LoadScene"); }
