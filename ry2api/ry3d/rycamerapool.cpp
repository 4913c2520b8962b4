#include "ry2api/ry3d/rycamerapool.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"

#include <cstring>

RyCameraPool ryCameraPool;

RYCAMERA* RyCameraPoolTake(RyCameraPool* pool)
{
    if (!pool)
        return nullptr;
    for (int i = 0; i < RY_CAMERA_POOL_SIZE; ++i) {
        const uint32_t bit = 1u << i;
        if (!(pool->used & bit)) {
            pool->used |= bit;
            std::memset(&pool->records[i], 0, sizeof pool->records[i]);
            return &pool->records[i];
        }
    }
    return nullptr;
}

void RyCameraPoolGive(RyCameraPool* pool, RYCAMERA* camera)
{
    if (!pool || camera < pool->records || camera >= pool->records + RY_CAMERA_POOL_SIZE)
        return;
    pool->used &= ~(1u << (camera - pool->records));
}

float RyCameraDefaultAspect(int32_t aspectSetting, float screenRatio)
{
    switch (aspectSetting) {
    case 1:
        return 0.5625f;
    case 2:
        return 0.625f;
    case 3:
        return screenRatio > 0.0f ? 1.0f / screenRatio : 0.75f;
    default:
        return 0.75f;
    }
}

void RyCameraSet(RyFrameState* frame, RYCAMERA* camera, uint32_t keepFrustum)
{
    if (!frame || !camera)
        return;
    if (camera->aspect == 0.0f)
        camera->aspect = RyCameraDefaultAspect(frame->aspectMode, frame->screenRatio);
    RyCameraUpdateMatrices(camera);
    if (!keepFrustum)
        RyCameraUpdateFrustum(camera);
    frame->currentCamera = *camera;

    // Display lists recorded from here on carry the new view.
    RyRenderState& rs = ryRenderState;
    rs.cameraWord = 0;
    std::memcpy(rs.view, camera->view, sizeof rs.view);
    const float* p = camera->projection;
    const float elements[8] = {p[0], p[5], p[10], p[8], p[9], p[11], p[14], p[15]};
    std::memcpy(rs.projection, elements, sizeof elements);
    std::memcpy(rs.viewportArea, ryViewportState.viewport, sizeof rs.viewportArea);
    ++rs.serial;
    ++rs.counters[RY_RS_CAMERA];
}
