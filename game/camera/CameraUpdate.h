#pragma once

// The per-frame camera updates: the default camera with its modes, the sock
// camera that frames the players, and the reference and split-screen
// cameras of a two-player screen. Main thread, inside the world update.

#include "game/camera/AreaSplitSettings.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"

#include <cstdint>

void GameCam_Update(int32_t viewIndex);

// One update of the scripted path's timeline. Held: at its end with the
// hold flag, for a camera that keeps held paths.
struct GameCamPathTick {
    enum State { Idle, Running, Ended, Held } state;
    bool cut; // the path starts this update without a blend-in
};
GameCamPathTick GameCam_AdvancePath(GameCamPath* path, float dt, int32_t holdAtEnd);
// The transition state a camera in a path or door mode, or blending out of one, sets.
void GameCam_UpdateTransitionState(const GameCamera* camera, const GameCamPath* path);
void GameCam_Snap();
void GameCam_Stub();

void GameCam_SetFreeCamera(int32_t on, int32_t pad);
int32_t GameCam_IsFreeCameraOn();
int32_t GameCam_GetFreeCameraPad(); // -1 none

// Frames until a delayed 0.7 s blend starts (it starts when the count is 1).
extern int32_t gGameCamDelayedBlend;
// Sock handed to the sock code for one update (-1 none).
extern int32_t gGameCamSockOverride;
// -1 frames every player; otherwise only that player slot.
extern int32_t gGameCamPlayerFilter;
constexpr float kGameCamRadius = 1.25f;

// Per-player visibility the character code reads.
struct GameCamVisibility {
    uint8_t occluded;
    uint8_t silhouette;
    float holdTimer;
    float silhouetteFade;
};
extern GameCamVisibility gGameCamVisibility[8];

// ---- sock camera --------------------------------------------------------------

void GameCam_CharacterFocusPoint(const CamPlayer& character, float* out, const float* referenceEye);
void GameCam_ClearFocusTargets();
// The shake a player's state asks for (0 none).
float GameCam_ShakeBaseFor(const CamPlayer& player);
void GameCam_ApplyArenaBounds(float* eye, float* eyeSeekRate);
// player: the character's slot, or -1 for any present player.
void GameCam_PullEyeIn(float* eye, const float* target, int32_t player);

// What a sock camera step produced.
struct SockStepResult {
    float eye[3];
    float target[3];
    float blendTime;
    float eyeSeekRate, aimSeekRate;
    float shakeBase;
    int32_t rollOverride;   // -1 none
    int32_t hasRollSource;
    uint16_t rollSource;
    int32_t framed;         // players framed
};
// The default camera's sock mode; result holds the defaults on entry.
void GameCam_SockStep(GameCamera* camera, int32_t previousMode, SockStepResult* result);
// A reference camera's sock step for one player; 0 when the player is not framed.
int32_t GameCam_SockStepForPlayer(GameCamera* camera, int32_t previousMode, int32_t player,
                                  const AreaSplitEntry* entry, SockStepResult* result);
// Hands a matrix to the engine camera (eye, view direction and up from its rows).
void GameCam_HandToEngine(const float* matrix);

// ---- split screen ---------------------------------------------------------------

void GameCam_UpdateReference(GameCamera* reference, int32_t player);
void GameCam_UpdateSplit(GameCamera* split, int32_t player, GameCamera* defaultCamera, GameCamera* reference);
// The reference views handed to the framework.
struct GameCamViewReference {
    float matrix[16];
    float focus[3];
    float pulledBack[3];
    int32_t hasPulledBack;
};
extern GameCamViewReference gGameCamViewReference;
void GameCam_PublishViewReference();
// The world update's camera work of one frame, in its fixed order: the
// reference cameras, the default camera, the split cameras, then the view
// reference and the split orientation. The three outer steps run alone as
// the game core's steps around its GameCam_Update (0).
void GameCam_UpdateReferences();
void GameCam_UpdateSplits();
void GameCam_FinishFrame();
void GameCam_WorldUpdate();
// The split orientation of a two-player screen: the level's override, else
// 1 for the first player in a splitcoop_vertical sock, 2 for
// splitcoop_horizontal, else 0. The last pick is kept for the layout step.
int32_t GameCam_PickSplitOrientation();
extern int32_t gGameCamSplitOrientation;

// Settling of a scripted path on a split-screen camera.
extern uint8_t gGameCamSplitSettling;
extern float gGameCamSplitSettleTimer;
