#pragma once

// The per-frame queues of billboards and effect instances.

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

struct RyEffectInstance {
    float start[3];
    float end[3];
    float size;
    uint32_t p1;
    uint32_t p2;
    float rate;          // length / size
    uint32_t p3;
    uint8_t kind;
    uint8_t state;
    uint32_t flags;
    uint32_t seed;       // 16-bit random seed
};

constexpr int32_t RY_BILLBOARD_MAX = 128;
constexpr int32_t RY_EFFECT_INSTANCE_MAX = 64;

// The frame's queue block.
struct RyRenderQueues {
    RyBillboard* billboards = nullptr; // 128 entries, allocated at start-up
    int32_t billboardCount = 0;
    RyEffectInstance effects[RY_EFFECT_INSTANCE_MAX] = {};
    int32_t effectCount = 0;
    uint8_t effectFlags = 0;           // bit 0: seed-reuse mode
    int32_t referenceIndex = 0;
    // The effect instances' drawing parameters (RyEffectInstanceSetParams).
    RYMTL* effectMaterial = nullptr;
    uint32_t effectParam1 = 0;
    float effectParam2 = 0.0f;
    float effectParam3 = 0.0f;
    float effectParam4 = 0.0f;
};
extern RyRenderQueues ryRenderQueues;
// The effect queue's own 16-bit random state.
extern uint16_t ryEffectRandom;
uint16_t RyEffectRandomNext();

// Allocates the billboard array (zero-filled) and empties both queues.
void RyBillboardsInit();
// Queues a billboard whose position can be seen; the test's result.
int32_t RyBillboardAdd(const float position[3], float size, uint16_t a, uint16_t b, uint16_t angle, uint16_t secondAngle);
void RyEffectInstanceAdd(uint8_t kind, float size, uint32_t p1, uint32_t p2, const float start[3], const float offset[3],
                         uint32_t flags, float length, uint32_t p3);
