#pragma once

// The guided missile's flight: what its update steers, kept by the part the
// launch row makes, and the update itself (once per frame per missile).

#include <cstdint>

struct CharacterInstance;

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
};

constexpr float kAIGameMissileSpeed = 30.0f;
constexpr float kAIGameMissileSpin = 240000.0f;

// The trail effect at a point along a direction; null: no trail.
extern void (*gAIGameMissileTrail)(const float* position, const float* direction);

// One step of frame time dt (the angle easing reads the game's frame time).
void AIGameMissile_Update(AIGameMissile* missile, float dt);
