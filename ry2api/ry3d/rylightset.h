// Owner: S4
#pragma once

// The current light set's setters.

#include <cstdint>

// Sets the highlight direction and colour (a null argument keeps the stored
// value) and rebuilds the camera-relative highlight; returns 1. The camera
// change calls it with two nulls so the highlight follows the camera.
int32_t RyLightSetPositional(const float* direction, const float* colour);

// The light code's material set-up, run after a material was made current.
struct RYMTL;
void RyMtlSetupLighting(const RYMTL* material);
