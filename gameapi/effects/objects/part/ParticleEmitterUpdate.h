#pragma once

// The two per-frame passes over the live particle emitters: script switches
// turn emitters on, off or into one burst; then every emitter decides whether
// it is active (camera distance, the players' view mask, the group filter,
// its own state), runs its bursts and gaps, emits its particles and plays the
// sounds its type attaches to bursts, particles and continuous emission.

#include "gameapi/effects/objects/part/ParticleBlocks.h"

#include <cstdint>

constexpr int PARTICLE_SWITCHES = 256;
constexpr int PARTICLE_SWITCH_QUEUE = 32;
constexpr int PARTICLE_MAX_CAMERAS = 4;
constexpr int PARTICLE_FRAME_STEPS = 100; // particles and burst transitions per emitter per frame
constexpr int PARTICLE_MAX_BATCHES = 32;

enum ParticleEmitterState : uint8_t {
    PARTICLE_EMITTER_OFF = 0,
    PARTICLE_EMITTER_ON = 1,
    PARTICLE_EMITTER_ONE_BURST = 2,
};

struct ParticleSwitchWrite {
    int32_t number;
    uint8_t value;
};

using ParticleSetupCallback = void (*)(ParticleEmitter* emitter, const ParticleType* type, RyPart* particle);

// The program-wide values both passes read. The game clock is the module's
// clock 0 and the real-time clock its clock 1.
struct ParticleFrameState {
    ParticleEmitter* emitters = nullptr; // the live list, through nextEmitter
    float timeOffset = 0.0f;
    float rateCap = 60.0f;
    uint8_t rateOverride = 0;
    uint16_t groupFilter = 0; // 0: none
    int8_t viewMask = -1;     // the current players'
    int32_t cameraCount = 0;
    float cameras[PARTICLE_MAX_CAMERAS][3] = {};
    uint8_t switches[PARTICLE_SWITCHES] = {};
    int32_t seed = 0;
    // Switch values written after the pass; the oldest is overwritten.
    ParticleSwitchWrite queue[PARTICLE_SWITCH_QUEUE] = {};
    int32_t queued = 0;
    ParticleSetupCallback setupParticle = nullptr; // the first particle of a frame
};
extern ParticleFrameState particleFrame;

// The second sound range, else the first, else the far distance.
float ParticleType_SoundRange(const ParticleType* type);
// The nearest camera's distance; 0 without cameras.
float ParticleEmitter_CameraDistance(const ParticleEmitter* emitter);

// Sizes the blocks of an emitter that is on from its type's most live
// particles paced by the divisor (at most 32 blocks); gives it its blocks
// when it needs them and has none.
void ParticleEmitter_SizeBlocks(ParticleEmitter* emitter, const ParticleType* type, float divisor);

void ParticleEmitters_ApplySwitches();
void ParticleEmitters_Update();
