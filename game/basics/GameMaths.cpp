/*
 * Frame-scaled movement, overlap tests, matrix mirroring and blending, and a menu-like grid
 * cursor, built on plain float arrays. Rates are turned into a blend factor through the global
 * Game_FrameTime, so that value must be current before the scaled functions are called. Matrices
 * hold their axes in rows and their translation in elements 12 to 14. The matrix blend goes
 * through quaternions: both rotations are extracted, interpolated and written back, and the
 * translation is handled apart.
 */
#include "game/basics/GameMaths.h"

#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>
#include <cstring>

float Game_FrameTime = 1.0f / 60.0f;
float Game_FrameRate = 60.0f;
float gGameFixedTimeStep = 1.0f / 60.0f;
int32_t (*Matrix_MirrorHeightHook)() = nullptr;

namespace {
// The upper clamp keeps a long frame from overshooting the target: rate 2 at 0.25 s gives 0.5, at
// 1 s it gives 1 and not 2.
float FrameFactor(float rate)
{
    const float k = rate * Game_FrameTime;
    return k > 1.0f ? 1.0f : k; // no lower clamp: a negative rate moves away
}
} // namespace

// Moves by at most step and lands exactly on the target: 9 towards 5 by 1 gives 8, 4.5 towards 5
// by 1 gives 5. step is expected to be positive; a negative one moves away.
float Math_Approach(float value, float target, float step)
{
    if (value > target) {
        const float x = value - step;
        return target > x ? target : x;
    }
    if (value < target) {
        const float x = value + step;
        return x > target ? target : x;
    }
    return value;
}

float Math_LerpFrameScaled(float a, float b, float rate) { return a + (b - a) * FrameFactor(rate); }

void Vec3_LerpFrameScaled(float* out, const float* a, const float* b, float rate)
{
    const float k = FrameFactor(rate);
    for (int i = 0; i < 3; ++i) {
        // Both inputs are read before the output is written, which is what lets out be a or b.
        const float av = a[i];
        const float bv = b[i];
        out[i] = av + (bv - av) * k;
    }
}

int32_t Math_SpheresOverlap(const float* c1, float r1, const float* c2, float r2)
{
    const float dx = c2[0] - c1[0];
    const float dy = c2[1] - c1[1];
    const float dz = c2[2] - c1[2];
    const float r = r1 + r2;
    // Comparing squares saves the root. Spheres that just touch count as overlapping.
    return r * r >= dx * dx + dy * dy + dz * dz ? 1 : 0;
}

int32_t Math_EllipsoidsOverlap(const float* c1, float r1, float h1, const float* c2, float r2, float h2)
{
    // Plain spheres need no scaling. This also keeps a pair with all sizes zero away from the 0 /
    // 0 below.
    if (r1 == h1 && r2 == h2)
        return Math_SpheresOverlap(c1, r1, c2, r2);
    const float r = r1 + r2;
    const float dx = c2[0] - c1[0];
    // Squashes the height so that h1 + h2 maps onto r1 + r2, after which the sphere test applies.
    // With radii 1 and half heights 2, a height gap of 3 becomes 1.5.
    const float dy = (c2[1] - c1[1]) * (r / (h1 + h2));
    const float dz = c2[2] - c1[2];
    return r * r >= dx * dx + dy * dy + dz * dz ? 1 : 0;
}

int32_t Math_PointSide2D(float px, float py, float ax, float ay, float bx, float by)
{
    // The sign of a 2D cross product; a point on the line, or a line whose two ends coincide,
    // gives 0 and so returns 1.
    return (px - ax) * (by - ay) + (py - ay) * (ax - bx) >= 0.0f ? 1 : 0;
}

// Projects the point on the ray and takes the squared distance left over by Pythagoras. direction
// must have unit length, or t * t is not the squared distance along the ray. *outSquared is
// written only on a hit.
int32_t Math_PointNearRay(const float* origin, const float* direction, const float* point, float maxSquared,
                          float* outSquared)
{
    const float d[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
    const float t = d[0] * direction[0] + d[1] * direction[1] + d[2] * direction[2];
    if (t < 0.0f)
        return 0;
    const float s = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - t * t;
    if (s > maxSquared)
        return 0;
    if (outSquared)
        *outSquared = s;
    return 1;
}

int32_t Math_PointNearRayXZ(const float* origin, const float* direction, const float* point, float maxSquared)
{
    const float dx = point[0] - origin[0];
    const float dz = point[2] - origin[2];
    // direction is not normalised again after y is dropped, so its x and z alone must form a unit
    // vector.
    const float t = dx * direction[0] + dz * direction[2];
    if (t < 0.0f)
        return 0;
    return dx * dx + dz * dz - t * t <= maxSquared ? 1 : 0;
}

uint8_t Unit_ToByte128(float f)
{
    if (f < 0.0f)
        return 0;
    if (f > 1.0f)
        return 128;
    // NaN passes both comparisons above and arrives here. In range, 0.5 becomes 64 and 1 becomes
    // 128.
    return static_cast<uint8_t>(RyTruncToInt64(f * 128.0f) & 0xFF);
}

float Byte128_ToUnit(uint8_t b) { return static_cast<float>(b) * 0.0078125f; }

int32_t Matrix_MirrorAxis(const float* source, int32_t axis, float coordinate, float alternative, float* destination)
{
    if (axis < 1 || axis > 3)
        return 0;
    float c = coordinate;
    // The alternative replaces the coordinate only for axis 2, when one is given and the hook is
    // either not set or returns nonzero. The hook is not called in the other cases.
    if (axis == 2 && alternative != kNoCoordinate && !(Matrix_MirrorHeightHook && Matrix_MirrorHeightHook() == 0))
        c = alternative;
    float m[16];
    // Working on a copy lets destination be the same matrix as source.
    std::memcpy(m, source, sizeof m);
    const int k = axis - 1;
    for (int row = 0; row < 3; ++row)
        m[row * 4 + k] = -m[row * 4 + k];
    // Reflects the position in the plane: height 3 in a plane at 1 gives 1 - (3 - 1) = -1.
    m[12 + k] = c - (m[12 + k] - c);
    std::memcpy(destination, m, sizeof m);
    return 1;
}

int32_t Matrix_MirrorY(const float* source, float coordinate, float alternative, float* destination)
{
    return Matrix_MirrorAxis(source, 2, coordinate, alternative, destination);
}

int32_t Grid_MoveCursor(int32_t* index, int32_t count, int32_t rows, int32_t columns, int32_t up, int32_t down,
                        int32_t left, int32_t right)
{
    // columns divides below, so zero must be turned away first.
    if (!index || columns <= 0)
        return 0;
    const int32_t old = *index;
    const int32_t cells = rows * columns;
    const int32_t rowStart = old - old % columns;
    int32_t n;
    if (up) {
        n = old - columns;
        if (n < 0)
            n += cells;
        // The wrap may land in an empty cell of a partly filled last row; one row up is filled.
        // With 7 items in 3 x 3, up from 1 gives 7, then 4.
        if (n >= count)
            n -= columns;
    } else if (down) {
        n = old + columns;
        // An empty cell inside the grid is skipped by going one row further before wrapping: 5
        // gives 8, then 11 - 9 = 2. Past the grid only the wrap is needed: 6 gives 9 - 9 = 0.
        if (n >= count)
            n = (n < cells ? n + columns : n) - cells;
    } else if (left) {
        int32_t c = old % columns - 1;
        if (c < 0)
            c = columns - 1;
        n = rowStart + c;
        // Wrapping left in a short row walks back to the last item that exists.
        while (n >= count && n > 0)
            n -= 1;
    } else if (right) {
        int32_t c = old % columns + 1;
        if (c >= columns)
            c = 0;
        n = rowStart + c;
        if (n >= count)
            n = rowStart;
    } else {
        return 0;
    }
    if (n == old)
        return 0;
    *index = n;
    return 1;
}

void Matrix_SlerpRotation(float* out, const float* a, const float* b, float t)
{
    float qa[4];
    float qb[4];
    float q[4];
    RyMtxToQuat(a, qa);
    RyMtxToQuat(b, qb);
    RyQuatSlerp(q, qa, qb, t);
    RyQuatToMtx(q, out);
    // Set after the rotation is written, so neither input's position carries over.
    out[12] = out[13] = out[14] = 0.0f;
}

namespace {

struct Quat {
    float x, y, z, w;
};

// The rotation of the matrix's upper 3x3 (its rows normalised first).
Quat FromMatrix(const float* m)
{
    float r[9];
    for (int32_t row = 0; row < 3; ++row) {
        const float* v = m + row * 4;
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // Dividing by the row length removes scale, which would spoil the trace. A row of zero
        // length stays zero instead of dividing by 0.
        for (int32_t k = 0; k < 3; ++k)
            r[row * 3 + k] = len > 0.0f ? v[k] / len : 0.0f;
    }
    Quat q;
    const float trace = r[0] + r[4] + r[8];
    // The branches pick a large component to divide by, so s stays away from zero. Identity has
    // trace 3, giving s = 4 and w = 1; half a turn about x has trace -1 and takes the next branch,
    // with x = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r[5] - r[7]) / s, (r[6] - r[2]) / s, (r[1] - r[3]) / s, 0.25f * s};
    } else if (r[0] > r[4] && r[0] > r[8]) {
        const float s = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2.0f;
        q = {0.25f * s, (r[1] + r[3]) / s, (r[2] + r[6]) / s, (r[5] - r[7]) / s};
    } else if (r[4] > r[8]) {
        const float s = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2.0f;
        q = {(r[1] + r[3]) / s, 0.25f * s, (r[5] + r[7]) / s, (r[6] - r[2]) / s};
    } else {
        const float s = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2.0f;
        q = {(r[2] + r[6]) / s, (r[5] + r[7]) / s, 0.25f * s, (r[1] - r[3]) / s};
    }
    return q;
}

// Expects a unit quaternion. Elements 12 to 14 are left unset for the caller to fill.
void ToMatrix(const Quat& q, float* m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + z * w);
    m[2] = 2 * (x * z - y * w);
    m[4] = 2 * (x * y - z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + x * w);
    m[8] = 2 * (x * z + y * w);
    m[9] = 2 * (y * z - x * w);
    m[10] = 1 - 2 * (x * x + y * y);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

Quat Slerp(Quat a, Quat b, float t)
{
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0.0f) { // the shorter way round
        // q and -q are the same rotation, so flipping one changes only the way taken.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1.0f - t, wb = t;
    // Near-equal rotations have a sine close to 0 to divide by, so they keep the linear weights;
    // the normalisation below restores unit length.
    if (d < 0.9995f) {
        const float angle = std::acos(d), s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    Quat q = {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0.0f)
        q = {q.x / len, q.y / len, q.z / len, q.w / len};
    return q;
}

} // namespace

void Matrix_SlerpBlend(const float* a, const float* b, float t, float* out)
{
    float m[16];
    ToMatrix(Slerp(FromMatrix(a), FromMatrix(b), t), m);
    // Reads both translations before out is written, so out may be a or b. t is not clamped, and
    // any scale in the inputs is lost.
    for (int32_t k = 0; k < 3; ++k)
        m[12 + k] = a[12 + k] + (b[12 + k] - a[12 + k]) * t;
    for (int32_t i = 0; i < 16; ++i)
        out[i] = m[i];
}
