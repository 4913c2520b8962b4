#include "ry2api/ry3d/rybillboards.h"

#include "ry2api/ry3d/ryview.h"

namespace {
RyBillboard g_billboards[RY_BILLBOARD_MAX];
}

RyRenderQueues ryRenderQueues{.billboards = g_billboards};
uint16_t ryEffectRandom = 0;

uint16_t RyEffectRandomNext()
{
    ryEffectRandom = static_cast<uint16_t>(ryEffectRandom * 9421u + 1u);
    return ryEffectRandom;
}

void RyBillboardsInit()
{
    for (RyBillboard& b : g_billboards) b = RyBillboard{};
    ryRenderQueues.billboards = g_billboards;
    ryRenderQueues.billboardCount = 0;
    ryRenderQueues.effectCount = 0;
}

int32_t RyBillboardAdd(const float position[3], float size, uint16_t a, uint16_t b, uint16_t angle, uint16_t secondAngle)
{
    const int32_t outside = RyViewTestPoints(&ryFrameState.currentCamera, position, 1, nullptr);
    if (outside != 0) return outside;
    RyRenderQueues& q = ryRenderQueues;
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

void RyEffectInstanceAdd(uint8_t kind, float size, uint32_t p1, uint32_t p2, const float start[3], const float offset[3],
                         uint32_t flags, float length, uint32_t p3)
{
    RyRenderQueues& q = ryRenderQueues;
    if (q.effectCount >= RY_EFFECT_INSTANCE_MAX) return;
    RyEffectInstance& e = q.effects[q.effectCount];
    for (int i = 0; i < 3; ++i) {
        e.start[i] = start[i];
        e.end[i] = start[i] + offset[i];
    }
    e.size = size;
    e.p1 = p1;
    e.p2 = p2;
    e.rate = size != 0.0f ? length / size : 0.0f; // a zero size has no rate
    e.p3 = p3;
    e.kind = kind;
    e.state = 0;
    e.flags = flags;
    const bool reuse = (q.effectFlags & 1u) && q.referenceIndex >= 0 && q.referenceIndex < RY_EFFECT_INSTANCE_MAX &&
                       q.effects[q.referenceIndex].seed != 0;
    if (!reuse) e.seed = RyEffectRandomNext();
    for (int i = 0; i < 6; ++i) RyEffectRandomNext();
    ++q.effectCount;
}
