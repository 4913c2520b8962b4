#pragma once

// 16-bit angles: 65536 units to the turn, wrapped by keeping the low 16 bits.
// A signed difference lies in -32768..32768 (both ends occur).

#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdint>

int32_t Angle_Diff16(uint32_t a, uint32_t b);
// Moves a toward b along the shorter way by min(rate * frame time, 1).
uint32_t Angle_LerpFrameScaled(uint32_t a, uint32_t b, float rate);
// Turns toward target by at most speed * frame time; the difference is
// written only when the angle can move.
uint32_t Angle_Approach16(uint32_t current, uint32_t target, int32_t speed, int32_t* difference);
uint32_t Angle_TurnPositive16(uint32_t current, uint32_t target, int32_t speed);
uint32_t Angle_TurnNegative16(uint32_t current, uint32_t target, int32_t speed);
// The cosine of the angle between two headings about the vertical axis.
float Angle_CosDiff16(uint32_t a, uint32_t b);

// The shared polynomial sine is the engine's.
inline float Angle_Sin16(uint32_t a) { return RySinAngle(static_cast<int32_t>(a & 0xFFFFu)); }
inline float Angle_Cos16(uint32_t a) { return RyCosAngle(static_cast<int32_t>(a & 0xFFFFu)); }
// The sine and cosine of t quarter turns (t x 90 degrees) in the 16-bit angles.
inline float Angle_SinQuarter(float t) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(t * 16384.0f))); }
inline float Angle_CosQuarter(float t) { return Angle_Cos16(static_cast<uint32_t>(static_cast<int32_t>(t * 16384.0f))); }

// Radians to angle units.
constexpr float kAngleUnitsPerRadian = 10430.378f;

// The heading of a direction in the x-z plane; 0 or half a turn (by the sign
// of z) when x is exactly 0.
inline uint16_t Angle_YawOfXZ(float x, float z)
{
    if (x == 0.0f)
        return z < 0.0f ? 0x8000 : 0;
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(x, z) * kAngleUnitsPerRadian));
}

// The 16-bit angle of a direction: 0 along +z, 0x4000 along +x.
uint16_t Angle_FromVector(float x, float z);
// The pitch (about X) and roll (about Z) that turn straight up onto normal.
void Math_VecToAngles16Pitch(const float* normal, uint16_t* pitch, uint16_t* roll);
