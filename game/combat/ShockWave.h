#pragma once

// A shock wave: a ring on the ground spreading from a point at a fixed speed
// up to its maximum radius; each player character the ring's band passes
// under is hit once and optionally thrown outwards. A level script creates
// one for a boss attack, updates it every frame and deletes it once finished.

#include <cstdint>

struct CharacterInstance;

class ShockWaveAttack {
public:
    virtual void Update(float frameTime);
    virtual void Idle() {}
    virtual ~ShockWaveAttack() = default;

    float centre[4] = {};
    float speed = 0.0f;
    float maxRadius = 0.0f;
    uint32_t hitKind = 0;
    uint8_t playersOnly = 0;
    float pushStrength = 0.0f;
    float radius = 0.0f;
    float thickness = -1.0f; // -1: the whole disc
    uint32_t state = 0;      // 0x1 active, 0x2 finished
};

constexpr uint32_t kShockWaveActive = 0x1;
constexpr uint32_t kShockWaveFinished = 0x2;
constexpr float kShockWaveProtection = 2.5f;


void ShockWaveAttack_Init(ShockWaveAttack* wave, const float centre[3], float speed, float maxRadius,
                          float thickness, const char* vfx, uint32_t hitKind, uint8_t playersOnly, float push,
                          float unused, int32_t keepHeight);
// The wrapper the level scripts call.
void ShockWave_Start(ShockWaveAttack* wave, const float centre[3], float speed, float maxRadius, float thickness,
                     const char* vfx, uint32_t hitKind, uint8_t playersOnly, float push, float unused,
                     int32_t keepHeight);
// Protected (immunity on, bit 0x40000000 of the movement flags) without the
// shock-wave exception (0x2000000) in the hits that still hurt.
bool ShockWave_Protected(const CharacterInstance* character);
void ShockWave_HitCharacter(ShockWaveAttack* wave, CharacterInstance* character, const float centre[3],
                            float radius, float thickness, uint32_t hitKind, float push);
