/*
 * Computes the water wave table and a few stand-alone conversions used for shader constants. A
 * water update advances one shared phase, rebuilds the table from fixed pseudo-random draws when
 * the material or frame differs from the last build, and uploads it. The lens distortion solves
 * its cubic in closed form and keeps recent cube roots in a small ring. The water state and the
 * ring persist between calls, so results depend on what ran before in the frame.
 */
#include "ry2api/shaderbuilder/d3d/ryshadernumerics.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymathsconv.h"

#include "Pellum/Win32Time.h"

#include <cmath>
#include <cstring>

RyWaterState ryWaterState;

namespace {

// Steps a linear congruential generator and puts its low 23 bits into the mantissa of a float in
// [1, 2). Subtracting 1 gives a value in [0, 1).
float Draw(uint32_t& x)
{
    x = x * 1664525u + 1013904223u;
    const uint32_t bits = 0x3F800000u | (x & 0x7FFFFFu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

// The mask wraps any angle into 0..65535, so -1 becomes 65535.
int32_t Angle16(float v) { return int32_t(uint32_t(RyTruncToInt64(v)) & 0xFFFFu); }

struct CubeRootEntry {
    float input;
    float exponent;
    float result;
};
CubeRootEntry g_roots[32];
bool g_rootsReady = false;
int g_rootIndex = 0;

float CubeRoot(float u)
{
    if (!g_rootsReady) {
        // An exponent of 0 can never match the 0.3333 searched for below, so unfilled entries are
        // never returned.
        for (CubeRootEntry& e : g_roots)
            e = {3.4028235e38f, 0.0f, 0.0f};
        g_rootsReady = true;
        g_rootIndex = 0;
    }
    for (const CubeRootEntry& e : g_roots)
        if (e.input == u && e.exponent == 0.3333f)
            return e.result;
    // Needs u > 0 for the logarithm. The exponent is 0.3333, not a true third: u = 8 gives about
    // 1.9999.
    const float c = std::exp(0.3333f * std::log(u));
    g_roots[g_rootIndex] = {u, 0.3333f, c};
    // The oldest of the 32 roots is overwritten next.
    g_rootIndex = (g_rootIndex + 1) % 32;
    return c;
}

} // namespace

float RyMtlWaveSpeed(const RYMTL& material) { return material.desc.surface[0]; }
float RyMtlWaveAmplitude(const RYMTL& material) { return material.desc.surface[1]; }

void RyWaterTableUpdate(const RyShaderObjectPC* object, const RYMTL* material)
{
    if (!object || !material)
        return;
    const RyShaderUniformSlot& slot = object->slots[RY_UNIFORM_WATERTABLE];
    if (slot.reg < 0)
        return;
    RyWaterState& w = ryWaterState;
    const uint32_t frame = ryFrameNumber;
    // Only the first update in a frame moves the phase, by that material's speed; later materials
    // share it.
    if (frame != w.stepFrame) {
        w.phase += RyMtlWaveSpeed(*material) * w.timeScale;
        w.stepFrame = frame;
    }
    if (material != w.material || frame != w.buildFrame) {
        // The same seed on each rebuild gives every entry the same draws, so the waves move
        // smoothly with the phase instead of jumping.
        uint32_t x = 0x3E1EBA3Cu;
        const float A = RyMtlWaveAmplitude(*material) * 0.1f;
        const float* C = ryRenderCamera.view;
        const float p = w.phase;
        for (int i = 0; i < RY_WATER_ENTRIES; ++i) {
            const float r1 = Draw(x), r2 = Draw(x);
            // 10430.378 is 65536 / (2 pi), turning radians into 16-bit angle units. The order of
            // the draws fixes the pattern.
            const float a = RySinAngle(Angle16(((r1 * 0.4f + 0.8f) * p + r2 * 6.283f) * 10430.378f)) * A * 4.0f;
            const float r3 = Draw(x), r4 = Draw(x);
            const float b = RyCosAngle(Angle16(((r3 * 0.8f + 0.6f) * p + r4 * 5.717f) * 10430.378f)) * A * 4.0f;
            const float r5 = Draw(x), r6 = Draw(x);
            const float c = RySinAngle(Angle16(((r5 * 0.4f + 0.7f) * p + r6 * 6.283f) * 10430.378f)) * A;
            float* e = w.table[i];
            // Rotates (a, b, c) by the view's upper 3x3 part; the fourth element of each row is
            // left out.
            e[0] = 0.5f * (C[0] * a + C[1] * b + C[2] * c);
            e[1] = 0.5f * (C[4] * a + C[5] * b + C[6] * c);
            e[2] = 0.5f * (C[8] * a + C[9] * b + C[10] * c);
            e[3] = 0.25f * a;
        }
    }
    const RyShaderParam param{uint32_t(uint16_t(slot.reg)), slot.packed};
    HLSLParameterSetArray(&param, 0, RY_WATER_ENTRIES, &w.table[0][0]);
    w.material = material;
    w.buildFrame = frame;
}

void RyWaterTimeScale(float value) { ryWaterState.timeScale = 0.1f * value; }

void RyEulerToMatrix16(float out[16], const int32_t angles[3])
{
    const float cx = RyCosAngle(angles[0]), sx = RySinAngle(angles[0]);
    const float cy = RyCosAngle(angles[1]), sy = RySinAngle(angles[1]);
    const float cz = RyCosAngle(angles[2]), sz = RySinAngle(angles[2]);
    // For row vectors this turns about y first, then x, then z.
    const float m[16] = {cy * cz - sz * sx * sy, cy * sz + sx * sy * cz, -cx * sy, 0.0f,
                         -cx * sz,               cx * cz,                sx,       0.0f,
                         sy * cz + sz * sx * cy, sy * sz - cz * sx * cy, cx * cy,  0.0f,
                         0.0f,                   0.0f,                   0.0f,     1.0f};
    std::memcpy(out, m, sizeof m);
}

float RyTicksToMicroseconds(uint32_t high, uint32_t low)
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const float f = float(uint32_t(frequency.HighPart)) * 4294967295.0f + float(frequency.LowPart);
    if (!(f > 0.0f))
        return 0.0f;
    return (float(high) * 4294967295.0f + float(low)) / f * 1000000.0f;
}

void RyRadialCubicDistort(const void*, float* x, float* y, float k)
{
    if (!x || !y)
        return;
    float s = 1.0f;
    if (k < 0.0f) {
        s = -1.0f;
        k = -k;
    }
    const float sq = *x * *x + *y * *y;
    const float r = sq > 0.0f ? std::sqrt(sq) : 0.0f;
    // k = 0 or a zero length has no distortion to solve.
    if (!(k > 0.0f) || !(r > 0.0f))
        return;
    // Cardano's formula for t^3 + t / k = r / k. With r = 1 and k = 1, arg is 31, u about 1.0358,
    // c about 1.0118 and t about 0.6823.
    const float arg = (27.0f * k * r * r + 4.0f) / k;
    const float u = r / (2.0f * k) + (arg > 0.0f ? std::sqrt(arg) : 0.0f) / (k * 10.392304f);
    float t = 0.0f;
    if (u != 0.0f) {
        const float c = CubeRoot(u);
        t = c + 1.0f / (-3.0f * k * c);
    }
    if (!(t != 0.0f))
        return;
    const float f = s < 0.0f ? t / r : r / t;
    *x *= f;
    *y *= f;
}

void RyRadialCubicCacheReset() { g_rootsReady = false; }
