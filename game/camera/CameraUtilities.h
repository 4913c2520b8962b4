#pragma once

// Small camera services: projecting a world point with an apparent size,
// a lens's field of view, and whether a ground point is beside or behind a
// game camera.

#include "game/camera/GameCamera.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/rycamera.h"

#include <cstdint>

// A cutscene camera's lens.
struct CameraLens {
    float focalLength;          // millimetres; 0 means 35.0
    float horizontalAperture;   // inches
    float verticalAperture;
    int8_t fitMode;             // below 2 fits the vertical aperture
};

// 1 with the screen point (and size) written when the point is in front of
// the camera; 0, nothing written, otherwise. out and size may be null.
int32_t Camera_ProjectWorldPoint(const float* point, float radius, float* out, float* size, const RYCAMERA* camera);
// The full field of view in radians; a focal length of 0 becomes 35.0 in the record.
float Camera_FovFromLens(CameraLens* lens, const RYCAMERA* camera);
int32_t GameCam_IsPointOffScreenXZ(float x, float z, GameCamera* camera);
// The light set's camera-relative values after the cameras have moved.
void GameCam_RefreshLighting();

// The footprint ring the character code runs (gFootMarks), from the
// permanent region; "DefaultFootPrint" of the permanent scene, when it has
// one, becomes kind 0. Null when the region is too small.
struct FootMarkSystem;
FootMarkSystem* FootPrint_InitPerm(uint8_t** cursor, uint8_t* end, RyGScene* permanentScene);
