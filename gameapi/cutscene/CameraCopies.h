#pragma once

// The camera module's cameras that the framework copies records into: the
// game camera with its position-and-target and up blocks, the secondary
// camera, the copies a blend starts from, and the engine camera block with
// the operation that makes it the render core's current camera.
// Main thread only.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

// The game camera and the secondary camera.
extern RYCAMERA gameCamera;
extern RYCAMERA secondaryCamera;

// The game camera's position-and-target block is the eight-word camera block
// a split-screen transition saves (gSplitScreenCameraBlock): the position in
// words 0-3, the target in words 4-7.
constexpr int32_t GAME_CAMERA_POSITION = 0;
constexpr int32_t GAME_CAMERA_TARGET = 4;
// The game camera's up block (four words).
extern float gameCameraUp[4];
// What a blend starts from: the position-and-target block and the up block.
extern float gameCameraSavedPositionTarget[8];
extern float gameCameraSavedUp[4];

// The state of a camera mode that may blend into the next.
struct GameCameraState {
    int32_t mode;
    float blendTime;    // seconds; 0 or less: no blend
    int32_t blendState; // 3 while a blend runs from the saved copy
};

constexpr int32_t GAME_CAMERA_MODE_BLEND_SAVED = 2;
constexpr int32_t GAME_CAMERA_BLEND_FROM_SAVED = 3;

// Mode 2; with a blend time above 0 also blend state 3, and the game camera's
// position-and-target and up blocks copied into the saved copies.
void GameCamera_SaveForBlend(GameCameraState* state);
// The whole record becomes the game camera, which is then refreshed
// (matrices and frustum); the target becomes (x, y, z, 1.0). A null target
// keeps the target as it was.
void GameCamera_SetFromRecord(const RYCAMERA* record, const float* target);
// The record becomes the secondary camera, which is then refreshed.
void GameCamera_SetSecondary(const RYCAMERA* record);

// The lens words of the engine camera block, in the order of the camera
// record's fields after its matrix: field of view, orthographic width,
// aspect (0: the screen's), near and far distances, then four spare words
// (the first three are the record's spare words).
struct EngineCameraLens {
    float fov;
    float orthoWidth;
    float aspect;
    float nearDist;
    float farDist;
    uint32_t spare[4];
};
static_assert(sizeof(EngineCameraLens) == 9 * 4, "the lens block is nine words");

// Eye, target and up (x, y, z, w) and the lens block. Records the game
// hands over carry the same four parts.
struct EngineCameraBlock {
    float eye[4];
    float target[4];
    float up[4];
    EngineCameraLens lens;
};

// The engine camera block and the camera record it is applied to.
extern EngineCameraBlock engineCameraBlock;
extern RYCAMERA engineCamera;

// Places the engine camera record at the block's eye looking at its target
// (rows right, up, forward, position; the up vector gives the roll), gives
// it the lens words and makes it current (RyCameraSet). An eye on its target
// or an up vector along the view keeps the record's previous orientation.
void EngineCamera_Apply();
// Copies the record's eye, target, up and lens block into the engine camera
// block and applies them.
void EngineCamera_SetFromRecord(const EngineCameraBlock* record);
