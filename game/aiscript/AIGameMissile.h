#pragma once

// The guided missile's flight: what its update steers, kept by the part the
// launch row makes, and the update itself (once per frame per missile).

#include "game/levels/EffectSlots.h"

#include <cstdint>

struct CharacterInstance;
struct EffectPart;
struct RyHSpecial;

struct AIGameMissile {
    float age = 0.0f;           // seconds since the launch
    float spinRate = 0.0f;      // roll speed, 16-bit angle units per second
    float roll = 0.0f;          // 16-bit angle units, kept as a float so slow spins add up
    uint16_t pitch = 0;         // up positive
    uint16_t yaw = 0;           // 0 along +z, 0x4000 along +x
    float position[3] = {};
    float verticalSpeed = 0.0f; // added to the height on top of the flight
    float velocity[3] = {};
    float matrix[16] = {};      // rows; the fourth the position
    CharacterInstance* target = nullptr;
    bool trail = false;
    uint8_t owner = 255;        // bit 0 the first player's, bit 1 the second's; 255 none
    EffectPart* part = nullptr; // the part that shows it, null when the slot is free
    bool impacted = false;
};

constexpr int32_t kAIGameMissiles = 8;

constexpr float kAIGameMissileSpeed = 30.0f;
constexpr float kAIGameMissileSpin = 240000.0f;

// The trail effect at a point along a direction; null: no trail.
extern void (*gAIGameMissileTrail)(const float* position, const float* direction);

// One step of frame time dt (the angle easing reads the game's frame time).
void AIGameMissile_Update(AIGameMissile* missile, float dt);

// The two effect-table entries an impact starts (none: kEffectNone), and the
// level special that shows a missile.
extern EffectRef gAIGameMissileImpactEffects[2];
extern const char* gAIGameMissileModelName;

// With hit 1 and an owner, rumbles the owning players' pads (0.2 s at 0.8).
void Missile_RumbleOwner(const AIGameMissile* missile, int32_t hit);
// The impact at the missile's position: two effects, a small camera jolt, the
// owners' rumble on a hit and a short rumble of every player's pad.
void AIGameMissile_Impact(AIGameMissile* missile, int32_t hit);
// A missile part at the launch matrix (rows, unscaled; the fourth the
// position) flying along its z row at the target; null when no part or
// missile slot is free.
AIGameMissile* AIGameMissile_Launch(const float* matrix, const RyHSpecial* model, CharacterInstance* target);
// The missile a part shows, null for any other part.
AIGameMissile* AIGameMissile_Of(const EffectPart* part);
// Frees every missile slot (the level's end).
void AIGameMissile_Reset();
