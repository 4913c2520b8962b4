#include "game/camera/CameraSteps.h"

#include "game/camera/CameraUpdate.h"
#include "game/camera/NetWorkGameCamera.h"
#include "game/support/PermBuffer.h"
#include "platform/foundation/system/Pending.h"

void Camera_WorldStep() { PENDING("Camera_WorldStep"); }
void GameCam_PositionPlayers() { PENDING("GameCam_PositionPlayers"); }
void GameCam_Update() { GameCam_WorldUpdate(); }
void GameCam_SecondPass() { GameCam_Stub(); }
void GameCam_PostStep() { PENDING("GameCam_PostStep"); }
void GameCam_SplitStep() { PENDING("GameCam_SplitStep"); }
void GameCam_Reset() { GameCam_Reset(nullptr); }
void GameCam_ResetStart() { PENDING("GameCam_ResetStart"); }
void Camera_CopyViewCamera() { PENDING("Camera_CopyViewCamera"); }
void GameCam_ResetForPlay() { PENDING("GameCam_ResetForPlay"); }
void GameCam_InitializePerm() { GameCam_InitializePerm(PermBuffer_Cursor(), *PermBuffer_End()); }
void NetCameraManager_Create() { NetWorkGameCamera_Create(); }
void GameCam_LateDraw() { PENDING("GameCam_LateDraw"); }
