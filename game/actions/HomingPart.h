#pragma once

// A thrown effects part that homes in on a character, flies past it and
// drifts on, leaving a trail once free.

#include <cstdint>

struct CharacterInstance;
struct EffectPart;
struct ProjectileLaunch;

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
    // The launch speed: the part flies speed x 1.2 units a second.
    float speed = 1.0f;
};

// The particle type of the trail the part leaves in free flight, the game's
// effect-id entry 290 (-1: none).
extern int32_t gHomingPartTrailEffect;

// The per-frame update callback: the part's buffer holds a HomingPartState.
void Part_HomingUpdate(EffectPart* part, float step);
// The 16-bit yaw of a direction: 32768 straight along -z, 0 with x and z both 0.
uint16_t HomingPart_Yaw(float x, float z);

// Throws a homing part for the owner as the launch says: made from the
// projectile template, homing on the nearest character in the launch's range
// and cone (none: it flies straight), and updated by Part_HomingUpdate with a
// step of the frame time times the launch speed. Null when the pool has no
// part free.
EffectPart* HomingPart_Launch(CharacterInstance* owner, const ProjectileLaunch& launch);
