#pragma once

// The hand-over of a cutscene camera's depth of field and lens to the
// post-processing settings, and what the game's own view asks of them while
// no cutscene camera applies.

#include "gameapi/cutscene/SceneAnimInstance.h"
#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

// Kept between frames; the blur amount is game-wide.
struct CutsceneDofState {
    bool created = false;
    RYDOFPARAMETERS dofParameters;
    RYLENSFILTERPARAMETERS lensParameters;
    int32_t framesLeft = 0;
    uint8_t lensOn = 0;
    float lensValue = 0.0f;
    uint8_t dofOn = 0;
    float focalValue = 64.0f;
    float focusDistance = 0.0f;
    float range = 0.0f;
    float cameraMatrix[16] = {};
    float blur = 0.75f;
};
extern CutsceneDofState gCutsceneDof;

// A view the camera's settings are handed to: its field of view (radians)
// is read; it receives the camera's matrix and blur amount.
struct CutsceneDofView {
    float fov = 0.0f;
    float matrix[16] = {};
    float blur = 0.0f;
};


// With the given camera, or the current cutscene camera (forgotten first when
// its instance no longer plays): 1 while a cutscene camera's settings apply
// (written to the post-processing settings and the view), else 0.
int32_t CutsceneCamera_SetupDepthOfField(SceneAnimInstance* camera, CutsceneDofView* view);

// Back to the start (tests, a new game).
void CutsceneDof_Reset();
