#pragma once

// Small routines of the shader constant code: the animated water wave table
// (uniform 24), the rotation from three 16-bit angles, tick conversion and the
// radial cubic distortion of the lens filter.

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>

struct RYMTL;

constexpr uint32_t RY_UNIFORM_WATERTABLE = 24;
constexpr int RY_WATER_ENTRIES = 32;

// The water material's wave speed and wave amplitude: the description's
// first two surface parameters.
float RyMtlWaveSpeed(const RYMTL& material);
float RyMtlWaveAmplitude(const RYMTL& material);

struct RyWaterState {
    float phase = 0.0f;
    uint32_t stepFrame = 0xFFFFFFFFu; // the frame of the last phase step
    uint32_t buildFrame = 0xFFFFFFFFu; // the frame the table was last built in
    const RYMTL* material = nullptr;  // the material the table was last built for
    float timeScale = 0.2666667f;
    float table[RY_WATER_ENTRIES][4] = {};
};
extern RyWaterState ryWaterState;

// Builds and uploads the table when the object uses uniform 24.
void RyWaterTableUpdate(const RyShaderObjectPC* object, const RYMTL* material);
// The water time scale becomes 0.1 x value.
void RyWaterTimeScale(float value);
// Rotation from three 16-bit angles (65536 units per turn), each in a 32-bit word.
void RyEulerToMatrix16(float out[16], const int32_t angles[3]);
// Counter ticks (high word, low word) to microseconds with the performance
// counter's frequency.
float RyTicksToMicroseconds(uint32_t high, uint32_t low);
// Scales (x, y) radially so that its length r becomes r / t, t the real root
// of k t^3 + t = r (t / r for negative k). The filter argument is not read.
void RyRadialCubicDistort(const void* filter, float* x, float* y, float k);
// Forgets the cached cube roots.
void RyRadialCubicCacheReset();
