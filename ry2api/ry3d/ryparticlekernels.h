#pragma once

// The particle renderer's two vector kernels: a particle's position at its
// age, and the lit colour of one corner of its quad. Vectors are four f32,
// 16-byte aligned.

#include <cstdint>

// The particle fields the kernels read.
struct alignas(16) RyParticleState {
    float start[4];
    float velocity[4];
};

// The emitter definition's fields the kernels read.
struct alignas(16) RyParticleEmitterDef {
    float accel[4];      // x: the vertical acceleration
    float lightScale[4]; // scales the corner's offset from the lighting centre
};

// The renderer's globals, set before the kernels run.
struct alignas(16) RyParticleKernelState {
    float wrapOrigin[4];
    float wrapSize[4];
    float lightRows[3][4];  // lighting orientation R0, R1, R2
    float lightDir[3][4];   // three directional lights
    float lightColour[3][4];
    float whiteBlend[4];    // F
};
extern RyParticleKernelState ryParticleKernels;

// Emitter kinds whose particles wrap into the wrap box.
constexpr int32_t RY_PARTICLE_WRAP_A = 6;
constexpr int32_t RY_PARTICLE_WRAP_B = 7;

// out = (P + V t + (0, g t t 0.945, 0)) through the transform, wrapped into
// the box for kinds 6 and 7; returns out.
float* RyParticlePosition(float* out, const RyParticleState* particle, const RyParticleEmitterDef* def,
                          const float* age, const float* transform, int32_t kind);
// The corner's colour as a D3DCOLOR (x red, w alpha) into out.
void RyParticleLitColour(const RyParticleEmitterDef* def, const float* corner, const float* centre,
                         const float* colour, uint32_t* out);
