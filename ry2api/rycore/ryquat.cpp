/*
 * Converts between row-vector matrices and x, y, z, w quaternions, and combines, inverts,
 * normalises and interpolates them without any shared state. q and -q stand for the same rotation,
 * which RyQuatAlign and RyQuatSlerp use to pick the nearer sign. RyMtxToQuat expects an unscaled
 * rotation, whereas RyQuatToMtx scales by the squared length, so normalise a quaternion before a
 * round trip.
 */
#include "ry2api/rycore/ryquat.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymathsconv.h"

#include <bit>
#include <cmath>

void RyMtxToQuat(const float* m, float* dst)
{
    auto M = [m](int r, int c) { return m[r * 4 + c]; };
    const float trace = M(0, 0) + M(1, 1) + M(2, 2);
    float q[4];
    // For a rotation, trace + 1 is 4w², so r is 2w and f is 1/(4w). The identity has trace 3,
    // giving r = 2 and w = 1.
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        const float f = 0.5f / r;
        q[3] = 0.5f * r;
        q[0] = (M(1, 2) - M(2, 1)) * f;
        q[1] = (M(2, 0) - M(0, 2)) * f;
        q[2] = (M(0, 1) - M(1, 0)) * f;
    } else {
        // With w small or zero, solve for the largest of x, y, z instead, to avoid dividing by a
        // value near 0. A half turn about Y has diagonal (-1, 1, -1): i = 1, r = 4, y = 1.
        int i = M(1, 1) > M(0, 0) ? 1 : 0;
        if (M(2, 2) > M(i, i))
            i = 2;
        const int j = (i + 1) % 3;
        const int k = (j + 1) % 3;
        float r = M(i, i) - (M(j, j) + M(k, k)) + 1.0f;
        float f = 0.0f;
        if (r <= 0.0f) {
            q[i] = 0.0f;
        } else {
            r = std::sqrt(r);
            q[i] = 0.5f * r;
            f = r == 0.0f ? 0.0f : 0.5f / r;
        }
        q[3] = (M(j, k) - M(k, j)) * f;
        q[j] = (M(i, j) + M(j, i)) * f;
        q[k] = (M(i, k) + M(k, i)) * f;
    }
    for (int n = 0; n < 4; ++n)
        dst[n] = q[n];
}

void RyQuatToMtx(const float* q, float* dst)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Written without the shortcut 1 - 2(y² + z²), which holds only at unit length; this form
    // scales evenly with the squared length.
    dst[0] = x * x + w * w - y * y - z * z;
    dst[1] = 2.0f * x * y + 2.0f * w * z;
    dst[2] = 2.0f * x * z - 2.0f * w * y;
    dst[3] = 0.0f;
    dst[4] = 2.0f * x * y - 2.0f * w * z;
    dst[5] = w * w - x * x + y * y - z * z;
    dst[6] = 2.0f * y * z + 2.0f * w * x;
    dst[7] = 0.0f;
    dst[8] = 2.0f * x * z + 2.0f * w * y;
    dst[9] = 2.0f * y * z - 2.0f * w * x;
    dst[10] = w * w - x * x - y * y + z * z;
    dst[11] = 0.0f;
    dst[12] = dst[13] = dst[14] = 0.0f;
    dst[15] = 1.0f;
}

void RyQuatMul(float* dst, const float* a, const float* b)
{
    // All inputs are read before dst is written, so dst may be a or b.
    const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    dst[0] = ax * bw + aw * bx + az * by - ay * bz;
    dst[1] = ay * bw + aw * by + ax * bz - az * bx;
    dst[2] = az * bw + aw * bz + ay * bx - ax * by;
    dst[3] = aw * bw - ax * bx - ay * by - az * bz;
}

void RyQuatInverse(float* dst, const float* q)
{
    const float r = 1.0f / RyQuatLengthSqr(q);
    const float w = q[3];
    dst[0] = -q[0] * r;
    dst[1] = -q[1] * r;
    dst[2] = -q[2] * r;
    dst[3] = w * r;
}

void RyQuatNormalise(float* dst, const float* q)
{
    const float l = RyQuatLengthSqr(q);
    if (l > 0.0f) {
        const float len = std::sqrt(l);
        for (int i = 0; i < 4; ++i)
            dst[i] = q[i] / len;
    } else {
        for (int i = 0; i < 4; ++i)
            dst[i] = q[i];
    }
}

float RyQuatLengthSqr(const float* q) { return q[3] * q[3] + q[0] * q[0] + q[1] * q[1] + q[2] * q[2]; }

float RyQuatDot(const float* a, const float* b) { return RyVec4Dot(a, b); }

void RyQuatNegate(float* dst, const float* q)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = -q[i];
}

void RyQuatAlign(const float* a, float* b)
{
    if (RyQuatDot(a, b) < 0.0f)
        RyQuatNegate(b, b);
}

namespace {

// Truncates to an integer and keeps the low 16 bits, as a 16-bit angle.
int32_t AngleOf(float v) { return static_cast<int32_t>(RyTruncToInt64(v) & 0xFFFF); }

} // namespace

void RyQuatSlerp(float* dst, const float* a, const float* b, float t)
{
    float d = b[0] * a[0] + b[1] * a[1] + b[2] * a[2] + b[3] * a[3];
    // A copy, so that flipping the sign leaves the caller's b alone.
    float bb[4] = {b[0], b[1], b[2], b[3]};
    if (d < 0.0f) {
        d = -d;
        RyQuatNegate(bb, bb);
    }
    float ka;
    float kb;
    // Near d = 1 the angle and its sine approach 0, so plain linear weights replace the division
    // by that sine.
    if (1.0f - d > std::bit_cast<float>(0x3727C5ACu)) {
        const int32_t W = RyACosAngle(d);
        const float sW = RySinAngle(W);
        const float p = RySinAngle(AngleOf((1.0f - t) * static_cast<float>(W)));
        const float q = RySinAngle(AngleOf(t * static_cast<float>(W)));
        // A zero product covers a zero sine, so nothing is divided by 0.
        ka = p * sW == 0.0f ? 0.0f : p / sW;
        kb = q * sW == 0.0f ? 0.0f : q / sW;
    } else {
        ka = 1.0f - t;
        kb = t;
    }
    float r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] * ka + bb[i] * kb;
    for (int i = 0; i < 4; ++i)
        dst[i] = r[i];
}
