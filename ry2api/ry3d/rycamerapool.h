#pragma once

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct RyFrameState;
struct RyRenderState;
struct RYVIEW;
class RyDynamicLight;

constexpr int RY_CAMERA_POOL_SIZE = 32;

// The engine's camera records: an in-use bitmap over an array of records.
struct RyCameraPool {
    uint32_t used;
    RYCAMERA records[RY_CAMERA_POOL_SIZE];
};

extern RyCameraPool ryCameraPool;

// The first free record, marked used; null when the pool is full.
RYCAMERA* RyCameraPoolTake(RyCameraPool* pool);
// Marks a record of the pool free again.
void RyCameraPoolGive(RyCameraPool* pool, RYCAMERA* camera);

// The aspect (height / width) a camera with aspect 0 takes under an aspect
// setting: 16:9, 16:10, the configured ratio, else 4:3.
float RyCameraDefaultAspect(int32_t aspectSetting, float screenRatio);
// Makes the camera current: aspect default, matrices, the frustum unless
// keepFrustum, the copy into the frame state and the render state.
void RyCameraSet(RyFrameState* frame, RYCAMERA* camera, uint32_t keepFrustum);

// Occlusion testing: both bytes set enable it; a camera change then makes
// the tested occluder set project itself again.
extern uint8_t ryOcclusionEnabled[2];

// The engine's global dynamic lights: a light in a slot, switched on and
// without its skip byte, is listed into the current view by RyCameraSet.
constexpr int RY_GLOBAL_LIGHT_SLOTS = 32;
extern RyDynamicLight* ryGlobalLights[RY_GLOBAL_LIGHT_SLOTS];

// Lists a light into a view once per frame: 1 when it is (or already was)
// listed, 0 for a null light, the selected view, a light that lights nothing,
// a view whose camera is already taken, or a full list.
int32_t RyViewAddLight(RYVIEW* view, RyDynamicLight* light);
// Gives the view its camera once per frame (nothing while the view's updated
// byte is set): the previous eye, the matrices, the eye, the light count
// copy over the listed lights that are switched on, the four light-summary
// bytes (lights of view class 0, of view class 1, shadow-casting lights, and
// those under split shadow maps) and the lights-done byte.
void RyViewSetCamera(RYVIEW* view, const RYCAMERA* camera);

// The camera of the overlays: the 2-D batches' vertices are already in clip
// space, so the render state takes the identity view and projection and the
// current viewport; the serials count the change.
void Ry2DCameraSet();
// The render state a 2-D batch is recorded under: the current one with the
// 2-D camera in place of whatever camera the 3-D draws have, so that clip-space
// vertices land where they say in every pass.
RyRenderState* Ry2DRenderState();
