#pragma once

#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct RyFrameState;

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
