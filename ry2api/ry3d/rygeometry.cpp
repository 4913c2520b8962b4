/*
 * Provides the small vector, plane, line and rotation computations of the render core, with
 * results written to the caller's arrays. The routines keep no state between calls; the sway
 * offset at the running time is the one that reads a global, the engine's game time, and passes it
 * to the version with an explicit time. 16-bit angles go through the engine's sine routines, while
 * degenerate input such as collinear points or parallel lines is caught by a zero length before a
 * division.
 */
#include "ry2api/ry3d/rygeometry.h"

#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <cmath>
#include <cstring>

void RyPlaneFromPoints(float* plane, const float* a, const float* b, const float* c)
{
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Collinear or equal points give a zero cross product; dividing by its length would fill the
    // plane with NaN.
    if (len > 0.0f) {
        const float k = 1.0f / len;
        n[0] *= k;
        n[1] *= k;
        n[2] *= k;
    } else {
        n[0] = n[1] = n[2] = 0.0f;
    }
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = -(n[0] * a[0] + n[1] * a[1] + n[2] * a[2]);
}

uint32_t RyPointInTriangle(const float* p, const float* a, const float* b, const float* c, const float* normal)
{
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    // Coordinate indices (u, v) of the projection.
    int iu, iv;
    // The axis with the largest normal component is dropped, which keeps the projected triangle
    // from collapsing to a line. On a tie z wins over y, and y over x. Swapping the two kept
    // coordinates by the normal's sign gives the edge test below one winding to handle.
    if (az >= ax && az >= ay) {
        iu = 0, iv = 1; // (x, y)
        if (normal[2] > 0.0f)
            iu = 1, iv = 0;
    } else if (ay >= ax) {
        iu = 2, iv = 0; // (z, x)
        if (normal[1] > 0.0f)
            iu = 0, iv = 2;
    } else {
        iu = 1, iv = 2; // (y, z)
        if (normal[0] > 0.0f)
            iu = 2, iv = 1;
    }
    const float pu = p[iu], pv = p[iv];
    // A positive value means p is outside that edge, and 0 means on it. With A = (0, 0), B = (0,
    // 1) and p = (0.25, 0.25) it gives -0.25, inside; p = (-0.01, 0.5) gives 0.01, outside.
    auto edge = [&](const float* A, const float* B) {
        return (B[iu] - A[iu]) * (pv - B[iv]) - (pu - B[iu]) * (B[iv] - A[iv]);
    };
    if (edge(a, b) > 0.0f || edge(b, c) > 0.0f || edge(c, a) > 0.0f)
        return 0;
    // An edge between two equal corners evaluates to 0 and rejects nothing, so such triangles need
    // their own test.
    auto same = [&](const float* A, const float* B) { return A[iu] == B[iu] && A[iv] == B[iv]; };
    if (same(a, b) || same(a, c) || same(b, c))
        return 0;
    return 1;
}

uint32_t RyLineClosestParams(const float* p1, const float* d1, const float* p2, const float* d2, float* t1, float* t2)
{
    float n[3], a[3], b[3];
    RyVecCross(n, d1, d2);
    const float len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const float k = len2 != 0.0f ? 1.0f / len2 : 0.0f;
    const float w[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    // The vector a is perpendicular to d2 and n, so w . a keeps only the part of the gap that runs
    // along d1. Dividing by |n|^2 turns that into t1; b does the same for t2.
    RyVecCross(a, d2, n);
    RyVecCross(b, d1, n);
    *t1 = (w[0] * a[0] + w[1] * a[1] + w[2] * a[2]) * k;
    *t2 = (w[0] * b[0] + w[1] * b[1] + w[2] * b[2]) * k;
    return k != 0.0f ? 1 : 0;
}

void RyMtxRotateAxisAngle(float* out, int32_t angle, const float* axis)
{
    // The matrix is built from the quaternion of the half angle. The cosine is read as the sine a
    // quarter turn (16384) further on. The axis is not normalised here, so another length would
    // distort the result.
    const int32_t h = (angle >> 1) & 0xFFFF;
    const float s = RySinAngle(h);
    const float c = RySinAngle((h + 16384) & 0xFFFF);
    const float x = s * axis[0], y = s * axis[1], z = s * axis[2], w = c;
    out[0] = 1.0f - 2.0f * (y * y + z * z);
    out[1] = 2.0f * (x * y + w * z);
    out[2] = 2.0f * (x * z - w * y);
    out[3] = 0.0f;
    out[4] = 2.0f * (x * y - w * z);
    out[5] = 1.0f - 2.0f * (x * x + z * z);
    out[6] = 2.0f * (y * z + w * x);
    out[7] = 0.0f;
    out[8] = 2.0f * (x * z + w * y);
    out[9] = 2.0f * (y * z - w * x);
    out[10] = 1.0f - 2.0f * (x * x + y * y);
    out[11] = 0.0f;
    out[12] = out[13] = out[14] = 0.0f;
    out[15] = 1.0f;
}

void RyVecFromAngleXZ(float* v, float length, uint32_t angle)
{
    const int32_t a = static_cast<int32_t>(angle & 0xFFFF);
    v[0] = RySinAngle(a) * length;
    v[1] = 0.0f;
    v[2] = RyCosAngle(a) * length;
}

uint32_t RyFloatNear(float a, float b) { return std::fabs(a - b) < 0.01f ? 1 : 0; }

float* RyJointWorldMatrix(const RySkeleton* skeleton, uint8_t jointId, const float* world, const float* palette,
                          float* out)
{
    // On an unusable skeleton or id, out is returned unwritten, so the pointer does not tell
    // success from failure.
    if (!skeleton || !skeleton->jointMap || jointId >= skeleton->mapSize)
        return out;
    const uint8_t j = skeleton->jointMap[jointId];
    if (j == RY_JOINT_NO_PARENT || j >= skeleton->jointCount)
        return out;
    const RyJointDef& def = skeleton->joints[j];
    // Working on a copy keeps the skeleton's own bind matrix unchanged.
    float b[16];
    std::memcpy(b, def.bind, sizeof b);
    if (def.parent < RY_JOINT_NO_PARENT)
        RyMtxMulFull(b, b, palette + 16 * def.parent);
    RyMtxMulFull(out, b, world);
    return out;
}

void RyQuatFromEuler16(float* q, int32_t ax, int32_t ay, int32_t az)
{
    constexpr float kUnit = 6.28318531f / 65536.0f;
    // The fourth angle is only filler for the four-wide sine routine.
    const float half[4] = {static_cast<float>(ax / 2) * kUnit, static_cast<float>(ay / 2) * kUnit,
                           static_cast<float>(az / 2) * kUnit, 0.0f};
    float s[4], c[4];
    RyAnimSinCos4(half, s, c);
    const float sx = s[0], cx = c[0], sy = s[1], cy = c[1], sz = s[2], cz = c[2];
    q[0] = sx * cy * cz - cx * sy * sz;
    q[1] = cx * sy * cz + sx * cy * sz;
    q[2] = cx * cy * sz - sx * sy * cz;
    q[3] = cx * cy * cz + sx * sy * sz;
}

namespace {

// The 16-bit angle of radians, as the sway's wave terms take it.
int32_t Units(float radians) { return static_cast<int32_t>(RyTruncToInt64(radians * 10430.378f) & 0xFFFF); }

} // namespace

void RySwayOffsetAt(float* x, float* y, int32_t amplitude, uint32_t seed, float time)
{
    // An amplitude of 62500 gives A = 1, and the three waves then peak at 1 + 0.5 + 0.25 = 1.75 at
    // the most.
    const float A = static_cast<float>(amplitude) / 62500.0f;
    // One step of a linear congruential generator, wrapping at 32 bits, scatters neighbouring
    // seeds.
    const uint32_t r32 = seed * 1664525u + 1013904223u;
    // The low 23 bits become the mantissa of a float with exponent 0, a value in [1, 2);
    // subtracting 1 below leaves r in [0, 1).
    const uint32_t bits = (r32 & 0x7FFFFFu) | 0x3F800000u;
    float r;
    std::memcpy(&r, &bits, 4);
    r -= 1.0f;
    // The seed sets the phase through r and also the speed: 62500 advances p by 30 radians per
    // unit of time, 0 stands still, and seeds from 0x80000000 up are read as negative and run
    // backwards.
    const float p = 2.0f * (r * 3.142f) + (static_cast<float>(static_cast<int32_t>(seed)) / 62500.0f) * 30.0f * time;
    *x = A * (RySinAngle(Units(p)) + 0.5f * RySinAngle(Units(2.1f * p)) + 0.25f * RySinAngle(Units(4.2f * p)));
    *y = A * (RyCosAngle(Units(1.1f * p)) + 0.5f * RyCosAngle(Units(2.3f * p)) + 0.25f * RyCosAngle(Units(4.4f * p)));
}

void RySwayOffset(float* x, float* y, int32_t amplitude, uint32_t seed)
{
    RySwayOffsetAt(x, y, amplitude, seed, RySystem.gameTime);
}
