#pragma once

// The per-frame billboard queue. Effect instances queue in the beam list
// (ryeffectbeams.h), which the view loop draws and empties.

#include <cstdint>

struct RYMTL;

struct RyBillboard {
    float position[3];
    float size;
    uint16_t a;
    uint16_t b;          // a further rotation angle, applied when not 0
    uint16_t angle;      // 65536 per turn
    uint16_t secondAngle;
};

constexpr int32_t RY_BILLBOARD_MAX = 128;

// The frame's queue block.
struct RyRenderQueues {
    RyBillboard* billboards = nullptr; // 128 entries, allocated at start-up
    int32_t billboardCount = 0;
    // The effect instances' drawing parameters (RyEffectInstanceSetParams).
    RYMTL* effectMaterial = nullptr;
    uint32_t effectParam1 = 0;
    float effectParam2 = 0.0f;
    float effectParam3 = 0.0f;
    float effectParam4 = 0.0f;
};
extern RyRenderQueues ryRenderQueues;

// Allocates the billboard array (zero-filled) and empties both queues.
void RyBillboardsInit();
// Queues a billboard whose position can be seen; the test's result.
int32_t RyBillboardAdd(const float position[3], float size, uint16_t a, uint16_t b, uint16_t angle, uint16_t secondAngle);
