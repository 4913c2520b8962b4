#pragma once

// The game cameras' steps the game core runs. Each reads the game's globals
// (current world, frame time, players) itself.

#include <cstdint>

void Camera_WorldStep();
void GameCam_PositionPlayers();
void GameCam_Update();
void GameCam_SecondPass();
void GameCam_PostStep();
void GameCam_SplitStep();
void GameCam_Reset();
void GameCam_ResetStart();
void Camera_CopyViewCamera();
void GameCam_ResetForPlay();
void GameCam_InitializePerm();
void NetCameraManager_Create();
void GameCam_LateDraw();
// The camera the permanent load makes current: at the origin, until a level sets one.
struct RYCAMERA;
extern RYCAMERA gPermCamera;
void Camera_SetDefaultPerm();
// The main pass's scene camera: the framework's camera of the current view.
void Camera_SetSceneCamera();
