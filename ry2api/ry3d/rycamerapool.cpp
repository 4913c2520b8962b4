// Owner: C10
#include "ry2api/ry3d/rycamerapool.h"

#include "platform/foundation/system/Pending.h"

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

void RyCameraSet(RyFrameState* frame, RYCAMERA* camera, uint32_t keepFrustum)
{
    (void)frame;
    (void)camera;
    (void)keepFrustum;
    PENDING("RyCameraSet");
}
