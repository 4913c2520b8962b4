#pragma once

// The drifting camera of the menu scenes: instead of sitting exactly on its
// computed transform it eases toward randomly chosen points around a base
// transform, turning toward a target rotation, and snaps back on arrival.

#include <cstdint>

struct CameraDrift {
    alignas(16) float output[16] = {};
    alignas(16) float lastOutput[16] = {};
    alignas(16) float base[16] = {};
    int32_t drifting = 0;
    float nearDistance = 0.0f;
    float alignThreshold = 0.0f; // against |q.Q| of two unit quaternions
    float speedGrowth = 1.0f;
    float minimumSpeed = 0.0f;
    float currentSpeed = 0.0f;
    alignas(16) float target[4] = {};         // P
    alignas(16) float targetRotation[4] = {}; // Q {x, y, z, w}
    float rates[4] = {};
    const float* blendRate = nullptr; // one of the rates; null: no drift
    int32_t faceMotion = 0;
    float timer = 0.0f;
    alignas(16) float amplitude[4] = {};      // A
    alignas(16) float extraAmplitude[4] = {}; // B; drift re-arms while B.x > 0.0001
};

// The matrix the camera renders with for the computed matrix m; the result
// is in output and lastOutput. The frame time comes from the framework.
void Camera_SetTransformDrifting(CameraDrift* camera, const float* m);
// Picks a new drift target around the base translation, one of the four
// rates, and arms the drift for 20 seconds.
void Camera_PickDriftTarget(CameraDrift* camera);
// Places the camera by m times its base matrix (the fourth column made
// (0, 0, 0, 1)); the identity places it on its base.
void Camera_PlaceUnder(CameraDrift* camera, const float* m);
