#pragma once

#include "ry2api/rycore/rymathsconv.h"

#include <bit>
#include <cmath>
#include <cstdint>

// Rotations by 16-bit angles: 0x10000 units a turn, 0x4000 a quarter turn.
// Angle arguments are 32-bit integers of which the low 16 bits count.
//
// Rotation matrices (row vectors, c and s of the angle):
//   X: (1, 0, 0), (0, c, s), (0, -s, c)
//   Y: (c, 0, -s), (0, 1, 0), (s, 0, c)
//   Z: (c, s, 0), (-s, c, 0), (0, 0, 1)
// A positive angle turns Y toward Z about X, Z toward X about Y, X toward Y
// about Z.
//
// The sine and cosine below are expanded inline in game code as well, so
// their results must stay bit for bit as they are.

namespace ryangle_detail {

constexpr float Bits(uint32_t b) { return std::bit_cast<float>(b); }

// Folds a position u on a turn of four quarters into 0..2 quarters, so that
// t * (pi / 2 quarters) - pi/2 lies in -pi/2..pi/2 with the same sine.
inline uint32_t FoldToHalfTurn(uint32_t u, uint32_t quarter)
{
    if (u > 3 * quarter)
        return u - 3 * quarter;
    if (u > quarter)
        return 3 * quarter - u;
    return u + quarter;
}

// Odd polynomial to the ninth power, summed in this order.
inline float OddPoly(float x, float c3, float c5, float c7, float c9)
{
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x5 = x2 * x3;
    const float x7 = x2 * x5;
    const float x9 = x2 * x7;
    float r = x + c3 * x3;
    r = r + c5 * x5;
    r = r + c7 * x7;
    r = r + c9 * x9;
    return r;
}

} // namespace ryangle_detail

// Sine of a 16-bit angle by the engine's polynomial.
inline float RySinAngle(int32_t angle)
{
    using namespace ryangle_detail;
    const uint32_t t = FoldToHalfTurn(static_cast<uint32_t>(angle) & 0xFFFF, 0x4000);
    const float x = static_cast<float>(t) * Bits(0x38C90FDB) - Bits(0x3FC90FDB);
    return OddPoly(x, Bits(0xBE2AAAA4), Bits(0x3C08873E), Bits(0xB94FB21F), Bits(0x362E9C14));
}

inline float RyCosAngle(int32_t angle)
{
    return RySinAngle(static_cast<int32_t>(static_cast<uint32_t>(angle) + 0x4000u));
}

// Arc sine of d (-1..1) as a signed 16-bit angle.
inline int32_t RyASinAngle(float d)
{
    using namespace ryangle_detail;
    const float a = std::fabs(d);
    const float q = 1.0f - d * d;
    const float r = q > 0.0f ? std::sqrt(q) : 0.0f;
    const float m = r < a ? r : a;
    // At exactly 1/sqrt(2) the upper branch is taken.
    const int k1 = a - Bits(0x3F3504F3) >= 0.0f ? 1 : -1;
    const int k2 = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
    const int k = k1 * k2;
    const float v = m * static_cast<float>(k);
    const float v2 = v * v;
    const float v3 = v2 * v;
    const float v5 = v3 * v2;
    const float v7 = v5 * v2;
    const float v9 = v7 * v2;
    const float A = static_cast<float>(k2 + k) * Bits(0x3F490FD8) - v - Bits(0x3E2AAAC1) * v3 -
                    Bits(0x3D99999A) * v5 - Bits(0x3D36DB79) * v7 - Bits(0x3CF8E376) * v9;
    const int64_t units = RyTruncToInt64(A * Bits(0x4622F99A));
    return static_cast<int16_t>(static_cast<uint16_t>(units & 0xFFFF));
}

// Arc cosine of d as a signed 16-bit angle: 0x4000 - RyASinAngle(d) in 16 bits.
inline int32_t RyACosAngle(float d)
{
    const uint32_t v = 0x4000u - static_cast<uint32_t>(RyASinAngle(d));
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

// Sine of an angle in radians through a 24-bit turn.
inline float RySinRadians(float radians)
{
    using namespace ryangle_detail;
    const uint32_t u = static_cast<uint32_t>(RyTruncToInt64(radians * Bits(0x4A22F983)) & 0xFFFFFF);
    const uint32_t t = FoldToHalfTurn(u, 0x400000);
    const float x = static_cast<float>(t) * Bits(0x34C90FDB) - Bits(0x3FC90FDB);
    return OddPoly(x, Bits(0xBE2AAAAB), Bits(0x3C088889), Bits(0xB9500D01), Bits(0x3638EF1D));
}

inline float RyCosRadians(float radians) { return RySinRadians(radians + ryangle_detail::Bits(0x3FC90FDB)); }

// ---- vector and matrix rotations (dst may be src) --------------------------

void RyVecRotateX(float* dst, const float* src, int32_t angle);
void RyVecRotateY(float* dst, const float* src, int32_t angle);
void RyVecRotateZ(float* dst, const float* src, int32_t angle);
// m = m x Rot: all four rows turn (the translation too).
void RyMtxRotateX(float* m, int32_t angle);
void RyMtxRotateY(float* m, int32_t angle);
void RyMtxRotateZ(float* m, int32_t angle);
// m = Rot x m on rows 0..2; the translation stays.
void RyMtxPreRotateX(float* m, int32_t angle);
void RyMtxPreRotateY(float* m, int32_t angle);
void RyMtxPreRotateZ(float* m, int32_t angle);
// Rotation matrices with zero translation.
void RyMtxSetRotateX(float* dst, int32_t angle);
void RyMtxSetRotationY(float* dst, int32_t angle);
void RyMtxSetRotateZ(float* dst, int32_t angle);
// RotX(angles[0]) x RotY(angles[1]); the Z angle is not used.
void RyMtxSetRotationXYZ(float* dst, const int32_t* angles);
// Rotation by radians about axis (not normalised here).
void RyMtxSetRotationAxis(float* dst, float radians, const float* axis);
// Wrapped sum and difference in -32768..32767.
int32_t RyAngleAdd(int32_t a, int32_t b);
int32_t RyAngleSub(int32_t a, int32_t b);

// ---- names other callers use for the same services -------------------------

inline float RySin16(int32_t angle) { return RySinAngle(angle); }
inline float RySine16(int32_t angle) { return RySinAngle(angle); }
inline int32_t RyAngleDelta16(int32_t a, int32_t b) { return RyAngleSub(a, b); }
