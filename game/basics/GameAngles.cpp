/*
 * Works on 16-bit angles held in wider integers: inputs are masked to their low 16 bits, so whole
 * turns drop out, and results that leave 0..65535 wrap back. Steps and blends are scaled by
 * Game_FrameTime. The approach and the blend rest on the signed shorter-way difference, while the
 * one-way turns measure the distance in their own direction. The remaining functions compare
 * headings and turn vectors into angles.
 */
#include "game/basics/GameAngles.h"

#include "game/basics/GameMaths.h"
#include "ry2api/rycore/rymathsconv.h"

#include <cstdlib>

namespace {
// Negative values wrap as well: -40 becomes 65496.
uint32_t Wrap16(int64_t v) { return static_cast<uint32_t>(v) & 0xFFFFu; }

// speed * frame time as a whole step, toward zero.
int64_t FrameStep(int32_t speed) { return RyTruncToInt64(static_cast<float>(speed) * Game_FrameTime); }
} // namespace

int32_t Angle_Diff16(uint32_t a, uint32_t b)
{
    int32_t d = static_cast<int32_t>(b & 0xFFFFu) - static_cast<int32_t>(a & 0xFFFFu);
    // Both tests are strict, so exactly half a turn keeps its sign: 0 to 32768 gives 32768, 32768
    // to 0 gives -32768. From 10 to 65000 the raw 64990 becomes -546.
    if (d > 32768)
        return d - 65536;
    if (d < -32768)
        return d + 65536;
    return d;
}

uint32_t Angle_LerpFrameScaled(uint32_t a, uint32_t b, float rate)
{
    float k = rate * Game_FrameTime;
    if (k > 1.0f)
        k = 1.0f;
    // The sum may fall below 0 or pass 65535, which Wrap16 folds back: 0 towards 1000 with k =
    // -0.5 gives -500, stored as 65036.
    const float v = static_cast<float>(a & 0xFFFFu) + static_cast<float>(Angle_Diff16(a, b)) * k;
    return Wrap16(RyTruncToInt64(v));
}

uint32_t Angle_Approach16(uint32_t current, uint32_t target, int32_t speed, int32_t* difference)
{
    current &= 0xFFFFu;
    target &= 0xFFFFu;
    if (target == current)
        return current;
    const int64_t step = FrameStep(speed);
    // A small speed can truncate to no step, as 1 * 0.5 does. Leaving before the difference is
    // taken keeps *difference unwritten.
    if (step == 0)
        return current;
    const int32_t d = Angle_Diff16(current, target);
    if (difference)
        *difference = d;
    if (d > 0)
        return d <= step ? target : Wrap16(current + step);
    return d >= -step ? target : Wrap16(current - step);
}

namespace {
// The one-way turns' common start: false (answer current) when there is
// nothing to do; else the step of this frame.
bool TurnStep(uint32_t& current, uint32_t& target, int32_t speed, int64_t* step)
{
    // The references hand the masked angles back to the callers, whose distance sums rely on
    // 0..65535.
    current &= 0xFFFFu;
    target &= 0xFFFFu;
    if (current == target)
        return false;
    *step = FrameStep(std::abs(speed));
    return *step != 0;
}
} // namespace

uint32_t Angle_TurnPositive16(uint32_t current, uint32_t target, int32_t speed)
{
    int64_t step = 0;
    if (!TurnStep(current, target, speed, &step))
        return current;
    int64_t distance = static_cast<int64_t>(target) - current;
    // From 65000 to 100 the raw distance is -64900; one turn added makes it 636 upward.
    if (current > target)
        distance += 65536;
    return step >= distance ? target : Wrap16(current + step);
}

uint32_t Angle_TurnNegative16(uint32_t current, uint32_t target, int32_t speed)
{
    int64_t step = 0;
    if (!TurnStep(current, target, speed, &step))
        return current;
    // The target is taken one turn lower when it lies above: from 50 to 100, t is -65436 and the
    // way down is 65486.
    const int64_t t = current < target ? static_cast<int64_t>(target) - 65536 : target;
    const int64_t distance = std::llabs(t - static_cast<int64_t>(current));
    return step >= distance ? target : Wrap16(static_cast<int64_t>(current) - step);
}

float Angle_CosDiff16(uint32_t a, uint32_t b)
{
    const float forward[3] = {0.0f, 0.0f, 1.0f};
    float va[3];
    float vb[3];
    RyVecRotateY(va, forward, static_cast<int32_t>(a & 0xFFFFu));
    RyVecRotateY(vb, forward, static_cast<int32_t>(b & 0xFFFFu));
    return va[0] * vb[0] + va[2] * vb[2];
}

uint16_t Angle_FromVector(float x, float z)
{
    if (x == 0.0f)
        return z < 0.0f ? 0x8000 : 0;
    // Going through int32_t lets a negative angle wrap: (-1, 0) gives -16384, stored as 0xC000.
    return static_cast<uint16_t>(static_cast<int32_t>(std::lround(std::atan2(x, z) * kAngleUnitsPerRadian)));
}

// Only ratios of the components matter, so n need not have unit length. The hypot is not negative,
// which keeps the roll within a quarter turn either way.
void Math_VecToAngles16Pitch(const float* n, uint16_t* pitch, uint16_t* roll)
{
    *pitch = static_cast<uint16_t>(static_cast<int32_t>(std::lround(std::atan2(n[2], n[1]) * kAngleUnitsPerRadian)));
    *roll = static_cast<uint16_t>(
        static_cast<int32_t>(std::lround(std::atan2(-n[0], std::hypot(n[1], n[2])) * kAngleUnitsPerRadian)));
}
