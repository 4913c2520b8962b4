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

// The particle type of the trail the part leaves in free flight, the game's
// effect-id entry 290 (-1: none).
extern int32_t gHomingPartTrailEffect;

// The per-frame update callback: the part's buffer holds a HomingPartState.
void Part_HomingUpdate(EffectPart* part, float step);
// The 16-bit yaw of a direction: 32768 straight along -z, 0 with x and z both 0.
uint16_t HomingPart_Yaw(float x, float z);
