#pragma once

// The single scripted camera cut: what starts it and the state its player
// keeps. The default camera's scripted path plays a cut; an empty entry
// starts nothing.

#include <cstdint>

struct RySceneSpline;
struct GameCamPath;

constexpr float kCameraCutUnset = 1.0e9f;

struct CameraCutRequest {
    const float* camera = nullptr; // null: none
    const float* target = nullptr; // may move while the cut follows it
    float start = 0.0f, end = 30.0f, blendIn = 0.0f, blendOut = 0.0f;
    int32_t followTarget = 0, followCamera = 0, borders = 1;
};

// Flag bits of a dynamic cut: which values were given.
constexpr uint32_t kDynCutRange = 0x1, kDynCutRotX = 0x2, kDynCutRotY = 0x4, kDynCutRotZ = 0x8,
                   kDynCutContRotX = 0x10, kDynCutContRotY = 0x20, kDynCutContRotZ = 0x40, kDynCutTarget = 0x80,
                   kDynCutCamera = 0x100, kDynCutStart = 0x200, kDynCutEnd = 0x400, kDynCutBlend = 0x800,
                   kDynCutHold = 0x1000, kDynCutSpline = 0x2000, kDynCutSplineOffset = 0x4000;

struct DynamicCutRequest {
    uint32_t flags = 0;
    float distance = 1.0f;
    int32_t rotation[3] = {}; // 16-bit angle units
    const float* target = nullptr;
    float camera[3] = {kCameraCutUnset, kCameraCutUnset, kCameraCutUnset};
    float start = 0.0f, blendIn = 0.0f, end = 1.0e9f, blendOut = 0.0f, blend = 0.0f, hold = 0.0f, maxTime = 30.0f;
    int32_t borders = 1;
    RySceneSpline* spline = nullptr;
    int32_t mode = 0;  // 0 follow, 1 static, 2 spline
    int32_t curve = -1; // "linear" 0 .. "fastslowfast" 4, -1 none
};

// The running cut as scripts may change it.
struct CameraCutState {
    int32_t running = 0;
    float time = 0.0f; // the cut's current time
    float end = 0.0f;
    float blendOut = 0.0f;
};
extern CameraCutState gCameraCut;

// The last dynamic cut started, as its player took it (its given values and
// the defaults it filled in).
extern DynamicCutRequest gDynamicCut;

// request null: the running cut is cancelled.
void CameraCut_Start(const CameraCutRequest* request);
void DynamicCamCut_Start(const DynamicCutRequest* request);
// Around each advance of a scripted path: a cut's path takes the script's
// end and follows its target and camera, and the cut's state takes the
// path's time (ended: the cut no longer runs).
void CameraCut_BeforeAdvance(GameCamPath* path);
void CameraCut_AfterAdvance(const GameCamPath* path, bool ended);
