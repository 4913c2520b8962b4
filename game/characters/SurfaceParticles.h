#pragma once

// Particles where a character's body meets a surface: a spray from the
// contact point on surfaces of kind 12 and splashes around a wading character.

#include <cstdint>

struct CharacterInstance;

// A record of the level's character particle table: the emitter's fields.
struct CharParticleRecord {
    uint32_t words[2] = {};
    float size = 0.0f;         // +8
    float speeds[2] = {};      // +12, +16
    uint8_t rest[16] = {};
    uint32_t colour = 0;       // +36
};

constexpr int32_t kSprayParticleKind = 15;
constexpr int32_t kSplashParticleKind = 7;
constexpr uint8_t kSpraySurface = 12;

// One particle handed to the water and ripple emitter.
struct SurfaceParticle {
    const CharParticleRecord* record = nullptr;
    int32_t kind = 0;
    float position[3] = {};
    float velocity[3] = {};
    float matrix[16] = {};
    float sizes[2] = {};       // the splash's two sizes
};

// Once per frame for every character; also known as Character_EmitRipples.
void Character_EmitSurfaceParticles(CharacterInstance* character);
void Character_EmitRipples(CharacterInstance* character);
