#pragma once

// The render camera state, the pixel viewport of the current render target
// and the camera uniforms. Render thread only.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"

#include <cstdint>

// Uniform ids of the camera and target uniforms.
enum : uint32_t {
    SEMANTIC_MTXVIEW = 19,
    SEMANTIC_MTXVIEWPROJECTION = 20,
    SEMANTIC_SCREENSIZE = 63,
    SEMANTIC_PROJECTION_PARAMS = 69,
    SEMANTIC_FRUSTUM_PARAMS = 70,
    SEMANTIC_WORLDCAMPOS = 90,
    SEMANTIC_VIEWPORT_SCALEBIAS = 121,
    SEMANTIC_MTXPROJECTION = 136,
    SEMANTIC_MTXPREVVIEW = 137,
    SEMANTIC_BLUR_PARAMS = 139,
    SEMANTIC_INVERSE_PROJECTION_XY = 143,
};

// The operand of the camera display-list command (opcode 154, size class 3),
// built in the frame command memory by the display-list state recorder.
struct RyCameraRecord {
    float projection[16];
    float view[16];
    float viewProjection[16];
    float inverseViewProjection[16];
    float viewportFractions[4]; // x, y, width, height
    float projectionParams[4];  // near, far, far - near, 1 / m22
    float inverseProjection[4]; // 1/m00, 1/m11, -m20/m00, -m21/m11
    float frustumParams[4];     // left, right - left, bottom, top - bottom at the near plane
    float cameraPosition[4];
};

struct RyRenderCamera {
    float view[16];
    float projection[16];
    float viewProjection[16];
    float inverseViewProjection[16];
    float position[4];
    uint8_t previousViewReset;        // the motion-vector pass uses the current view as the previous one
    const RyCameraRecord* lastRecord; // null at frame begin
    float previousViews[3][16];       // previous frame's view matrix per view
    int32_t drawnView;                // the view being drawn
    // Cached parameter vectors of the last camera record applied.
    float cachedProjectionParams[4];
    float cachedInverseProjection[4];
    float cachedFrustumParams[4];
};
extern RyRenderCamera ryRenderCamera;

// The viewport as fractions of the render target, and the device viewport.
extern float ryViewportFractions[4];
extern D3DVIEWPORT9 ryDeviceViewport;
// The engine's motion-blur scale and the current draw mode (6 skips c0-c3).
extern float ryMotionBlurScale;
extern int32_t ryDrawMode;
// The fourth value of the camera position uniform (from the render-state block).
extern float ryCameraPositionW;

// The motion-accumulation filter as the jitter reads it.
struct RyAccumJitterSource {
    int32_t sampleCount;
    int32_t sampleIndex;
};
extern RyAccumJitterSource* ryMotionAccumFilter;
extern uint8_t ryJitterEnabled; // cleared every frame

// The render-target size of a kind: 1-4 the back buffer, 5 the pass-5 texture
// at its level (the current kind is the pass mode of the target selection).
void RyRenderTargetSize(int32_t kind, uint32_t* width, uint32_t* height);
void RyViewportApply();
const float* RyJitterMatrix(const RyAccumJitterSource* filter);
void RySetRenderTargetKind(int32_t kind);
void RySetCameraMatrices(const float view[16], const float projection[16]);
void RyApplyCamera(const RyCameraRecord* record);
void RyRenderOpCamera(const RyCameraRecord* record);

inline void RyRenderTargetSelect(int32_t kind) { RySetRenderTargetKind(kind); }
