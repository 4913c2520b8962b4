#pragma once

// A thrown effects part that homes in on a character, flies past it and
// drifts on, leaving a trail once free.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;

constexpr uint32_t kHomingPartFree = 0x80; // the target was reached
constexpr float kHomingPartSpeed = 1.2f;

// What the callback keeps beside the part record (the part's buffer).
struct HomingPartState {
    float direction[3] = {0.0f, 0.0f, kHomingPartSpeed};
    uint16_t spin = 0;
    int32_t spinSpeed = 60000;
    CharacterInstance* target = nullptr;
    float destination[3] = {};
    float drift = 0.0f;
    float timeToTarget = 0.0f;
    uint32_t state = 0;
};

// The trail the part leaves in free flight (null: none).
struct HomingPartServices {
    void (*emitTrail)(int32_t effect, const float* at, int32_t count, const float* velocity) = nullptr;
    int32_t (*rateCount)(float rate, float frameTime) = nullptr; // particles due this frame
    int32_t trailEffect = -1; // the game's effect-id entry 290
};
extern HomingPartServices gHomingPartServices;
// Puts the particle bursts and the rate count into the services still empty.
void HomingPartServices_Install();

// The per-frame update callback: the part's buffer holds a HomingPartState.
void Part_HomingUpdate(EffectPart* part, float step);
// The 16-bit yaw of a direction: 32768 straight along -z, 0 with x and z both 0.
uint16_t HomingPart_Yaw(float x, float z);
