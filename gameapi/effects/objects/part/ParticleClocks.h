#pragma once

// The particle module's two clocks stay small: once a clock passes 900 s its
// mark drops by 800 s, and at the next check the clock and every time stored
// against it move back by 800 s together, so differences between times hold.
// And the trail history an effect keeps of where its emitter has been.

#include <cstdint>

constexpr float PARTICLE_CLOCK_LIMIT = 900.0f;
constexpr float PARTICLE_CLOCK_REBASE = 800.0f;

// The rebase marks beside the module's clocks; both advance with the frame.
struct ParticleClockMarks {
    float mark[2];
};
extern ParticleClockMarks particleClockMarks;

// Adds the frame time to both clocks and both marks.
void ParticleClock_Advance(float frameTime);
// Once a frame: for each clock, rebases it when it has left its mark behind,
// else lowers a mark past the limit.
void ParticleClock_Check();
// The clock takes its mark's value; the queued events of the clock, the
// emitters and released blocks of its layers with their particles, and the
// time words of the emitters of its timing kinds move back by 800 s.
void ParticleClock_Rebase(int32_t clock);

struct EffectTrailEntry {
    float position[3];
    uint32_t words[3];
    float time;
};

struct EffectTrailSample {
    float position[3];
    uint32_t words[3];
};

// The ring of N entries and its cursor; N and the duration D come from the
// effect's parameters.
struct EffectTrail {
    EffectTrailEntry* entries;
    uint16_t length; // N
    uint16_t write;
    uint16_t hold;
    float nextTime;
    float offset[3];
};

// Records a sample at time T no more often than every D / N seconds; while
// the hold counter runs, samples are skipped. A restart holds off as many
// samples as the new write index.
void EffectTrail_Record(const EffectTrailSample* sample, float time, float duration, EffectTrail* trail,
                        bool restart);
// Moves the trail's stored times by delta (a clock rebase).
void EffectTrail_Shift(EffectTrail* trail, float delta);
