// Owner: S4
#pragma once

// The current light set: ambient, three directional lights and the highlight
// that follows the camera. Ambient, directions and colours live in the render
// state (ryRenderState, ryLightSetCopy); the rest is kept here.

#include <cstdint>

struct RyCurrentLights {
    void* snapshot;                 // the render core's copy for this frame; cleared by every setter
    float ambient[3];
    float directions[3][3];         // view space
    float colours[3][3];
    float highlightMatrix[16];
    float highlightColour[3];
    float highlightViewDirection[3]; // negated, not normalised
    uint8_t flag;                   // RyLightSetFlag
};
extern RyCurrentLights ryCurrentLights;

// Stored outside the render state: the highlight direction (0, 0, 1 at start)
// and colour (1, 1, 1, 1 at start).
extern float ryHighlightDirection[3];
extern float ryHighlightColour[4];

// colour: 3 floats. Returns 1.
int32_t RyLightSetAmbient(const float* colour);
// Six 3-float vectors; the directions are turned into view space unnormalised.
int32_t RyLightSetDirectional(const float* direction0, const float* colour0, const float* direction1,
                              const float* colour1, const float* direction2, const float* colour2);
// Sets the highlight direction and colour (a null argument keeps the stored
// value) and rebuilds the camera-relative highlight; returns 1. The camera
// change calls it with two nulls so the highlight follows the camera.
int32_t RyLightSetPositional(const float* direction, const float* colour);

// Sets the light set's flag byte to (n > 0) and marks the set changed; returns n.
int32_t RyLightSetFlag(int32_t n);

// The light code's material set-up, run after a material was made current.
struct RYMTL;
void RyMtlSetupLighting(const RYMTL* material);
