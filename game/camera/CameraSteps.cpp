#include "game/camera/CameraSteps.h"

#include "platform/foundation/system/Pending.h"

void Camera_WorldStep() { PENDING("Camera_WorldStep"); }
void GameCam_PositionPlayers() { PENDING("GameCam_PositionPlayers"); }
void GameCam_Update() { PENDING("GameCam_Update"); }
void GameCam_SecondPass() { PENDING("GameCam_SecondPass"); }
void GameCam_PostStep() { PENDING("GameCam_PostStep"); }
void GameCam_SplitStep() { PENDING("GameCam_SplitStep"); }
void GameCam_Reset() { PENDING("GameCam_Reset"); }
void GameCam_ResetStart() { PENDING("GameCam_ResetStart"); }
void Camera_CopyViewCamera() { PENDING("Camera_CopyViewCamera"); }
void GameCam_ResetForPlay() { PENDING("GameCam_ResetForPlay"); }
void GameCam_InitializePerm() { PENDING("GameCam_InitializePerm"); }
void NetCameraManager_Create() { PENDING("NetCameraManager_Create"); }
void GameCam_LateDraw() { PENDING("GameCam_LateDraw"); }
