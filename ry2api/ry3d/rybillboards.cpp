/*
 * Keeps a fixed store of billboards and appends those whose position passes the view test against
 * the current camera, so that camera must be set before anything is queued.
 */
#include "ry2api/ry3d/rybillboards.h"

#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/ry3d/ryview.h"

namespace {
RyBillboard g_billboards[RY_BILLBOARD_MAX];
}

RyRenderQueues ryRenderQueues{.billboards = g_billboards};

void RyBillboardsInit()
{
    for (RyBillboard& b : g_billboards) b = RyBillboard{};
    ryRenderQueues.billboards = g_billboards;
    ryRenderQueues.billboardCount = 0;
    ryEffectBeams.count = 0;
}

int32_t RyBillboardAdd(const float position[3], float size, uint16_t a, uint16_t b, uint16_t angle, uint16_t secondAngle)
{
    const int32_t outside = RyViewTestPoints(&ryFrameState.currentCamera, position, 1, nullptr);
    if (outside != 0) return outside;
    RyRenderQueues& q = ryRenderQueues;
    // A full or missing queue drops the billboard and returns 0, just as for a queued one, so only
    // billboardCount tells them apart.
    if (!q.billboards || q.billboardCount >= RY_BILLBOARD_MAX) return 0;
    RyBillboard& e = q.billboards[q.billboardCount++];
    e.position[0] = position[0];
    e.position[1] = position[1];
    e.position[2] = position[2];
    e.size = size;
    e.a = a;
    e.b = b;
    e.angle = angle;
    e.secondAngle = secondAngle;
    return 0;
}

