#pragma once

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

// The post-effect switches that the settings file sets and the renderer and
// options screens test.
struct RyPostEffectSwitches {
    uint8_t dofEnabled, bloomEnabled, exposureControlEnabled, motionBlurEnabled, speedBlurEnabled,
        processColourEnabled, waterDistortionEnabled, ssaoEnabled, edgeAAEnabled, ringEffectEnabled,
        lensFilterEnabled;
    uint16_t motionBlurMirror; // kept outside the block the filters copy
};

// The render core's frame-state values that the engine's camera code reads
// and the matrix code writes. The render core owns and sets them; they start
// at the values the render core gives them before its first frame.
struct RyFrameState {
    // Screen aspect mode: 1 (16:9), 2 (16:10), 3 (the configured ratio),
    // anything else 4:3.
    int32_t aspectMode = 0;
    // The configured screen ratio (width / height), used by aspect mode 3.
    float screenRatio = 4.0f / 3.0f;

    // Size of the current render surface in pixels.
    uint32_t surfaceWidth = 640;
    uint32_t surfaceHeight = 480;

    // Set while drawing into a render target turned by a quarter turn.
    uint8_t quarterTurn = 0;

    // Scale factors applied to the second and third camera projections.
    float projectionScaleX = 1.0f;
    float projectionScaleY = 1.0f;
    // Distance the far plane of the second and third projections is pulled in.
    float farPullIn = 0.1f;

    // Maintained by the viewport update; copied into every camera.
    float viewportMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Multiplied onto object matrices by the display-list builder on request.
    float correctionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The display gamma the brightness setter stores; applied as the gamma ramp.
    float gamma = 1.0f;

    // Post effects available at all, and the switch of each.
    uint8_t postEffectsAvailable = 0;
    RyPostEffectSwitches postEffects = {};

    // The current camera, as RyCameraSet made it current; culling reads it.
    RYCAMERA currentCamera = {};
    // While set, a scene build records nothing and only resets the lists.
    uint32_t skipScene = 0;
};

// The virtual screen extent, a constant pair.
constexpr float kRyVirtualScreenWidth = 4096.0f;
constexpr float kRyVirtualScreenHeight = 4096.0f;

// One frame state for the whole process.
inline RyFrameState ryFrameState;

// The screen's width-to-height ratio by the aspect mode.
inline float RyGetScreenAspect()
{
    switch (ryFrameState.aspectMode) {
    case 1: return 16.0f / 9.0f;
    case 2: return 1.6f;
    case 3: return ryFrameState.screenRatio;
    default: return 4.0f / 3.0f;
    }
}
