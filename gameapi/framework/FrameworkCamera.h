#pragma once

// The framework's cameras made current in the render core: the camera of a
// view slot with a full-screen viewport, and the level camera game code
// captured earlier in the frame.

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

constexpr int FRAMEWORK_CAMERA_SLOTS = 8;

// The framework's camera for each camera slot (null: none).
extern RYCAMERA* g_frameworkCameras[FRAMEWORK_CAMERA_SLOTS];

// The level camera and whether game code captured one this frame.
extern RYCAMERA g_levelCamera;
extern uint8_t g_levelCameraCaptured;

// What names the camera slot of a view.
struct FrameworkCameraRef {
    int32_t cameraSlot;
};

// Full-screen viewport, then the slot's camera made current (frustum too).
// A slot outside the table or without a camera changes only the viewport.
void FrameworkCamera_ApplyFullScreen(const FrameworkCameraRef* record);
// With a captured level camera: a copy of it made current, and the capture
// cleared; otherwise nothing.
void LevelCamera_ApplyCaptured();
