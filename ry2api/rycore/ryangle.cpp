#include "ry2api/rycore/ryangle.h"

#include "ry2api/rycore/rymaths.h"

namespace {

// (p, q) -> (c p - s q, s p + c q) on the two columns of every row.
void TurnColumns(float* m, int p, int q, float c, float s)
{
    for (int r = 0; r < 4; ++r) {
        const float a = m[r * 4 + p];
        const float b = m[r * 4 + q];
        m[r * 4 + p] = c * a - s * b;
        m[r * 4 + q] = s * a + c * b;
    }
}

// Row i becomes c row_i + s row_j; row j becomes c row_j - s row_i (3 floats).
void TurnRows(float* m, int i, int j, float c, float s)
{
    for (int k = 0; k < 3; ++k) {
        const float a = m[i * 4 + k];
        const float b = m[j * 4 + k];
        m[i * 4 + k] = c * a + s * b;
        m[j * 4 + k] = c * b - s * a;
    }
}

// Identity with (c, s) in row i and (-s, c) in row j on columns i and j.
void SetPlaneRotation(float* dst, int i, int j, float c, float s)
{
    RyMtxSetIdentity(dst);
    dst[i * 4 + i] = c;
    dst[i * 4 + j] = s;
    dst[j * 4 + i] = -s;
    dst[j * 4 + j] = c;
}

int32_t Signed16(uint32_t v)
{
    v &= 0xFFFF;
    return v >= 0x8000 ? static_cast<int32_t>(v) - 0x10000 : static_cast<int32_t>(v);
}

} // namespace

void RyVecRotateX(float* dst, const float* src, int32_t angle)
{
    const float c = RyCosAngle(angle), s = RySinAngle(angle);
    const float x = src[0], y = src[1], z = src[2];
    dst[0] = x;
    dst[1] = c * y - s * z;
    dst[2] = s * y + c * z;
}

void RyVecRotateY(float* dst, const float* src, int32_t angle)
{
    const float c = RyCosAngle(angle), s = RySinAngle(angle);
    const float x = src[0], y = src[1], z = src[2];
    dst[0] = c * x + s * z;
    dst[1] = y;
    dst[2] = c * z - s * x;
}

void RyVecRotateZ(float* dst, const float* src, int32_t angle)
{
    const float c = RyCosAngle(angle), s = RySinAngle(angle);
    const float x = src[0], y = src[1], z = src[2];
    dst[0] = c * x - s * y;
    dst[1] = s * x + c * y;
    dst[2] = z;
}

void RyMtxRotateX(float* m, int32_t angle) { TurnColumns(m, 1, 2, RyCosAngle(angle), RySinAngle(angle)); }

// (x, z) -> (c x + s z, c z - s x), that is the column turn with -s.
void RyMtxRotateY(float* m, int32_t angle) { TurnColumns(m, 0, 2, RyCosAngle(angle), -RySinAngle(angle)); }

void RyMtxRotateZ(float* m, int32_t angle) { TurnColumns(m, 0, 1, RyCosAngle(angle), RySinAngle(angle)); }

void RyMtxPreRotateX(float* m, int32_t angle) { TurnRows(m, 1, 2, RyCosAngle(angle), RySinAngle(angle)); }

// Row 0 becomes c row0 - s row2; row 2 becomes s row0 + c row2.
void RyMtxPreRotateY(float* m, int32_t angle) { TurnRows(m, 0, 2, RyCosAngle(angle), -RySinAngle(angle)); }

void RyMtxPreRotateZ(float* m, int32_t angle) { TurnRows(m, 0, 1, RyCosAngle(angle), RySinAngle(angle)); }

void RyMtxSetRotateX(float* dst, int32_t angle) { SetPlaneRotation(dst, 1, 2, RyCosAngle(angle), RySinAngle(angle)); }

void RyMtxSetRotationY(float* dst, int32_t angle)
{
    SetPlaneRotation(dst, 0, 2, RyCosAngle(angle), -RySinAngle(angle));
}

void RyMtxSetRotateZ(float* dst, int32_t angle) { SetPlaneRotation(dst, 0, 1, RyCosAngle(angle), RySinAngle(angle)); }

void RyMtxSetRotationXYZ(float* dst, const int32_t* angles)
{
    const float cx = RyCosAngle(angles[0]), sx = RySinAngle(angles[0]);
    const float cy = RyCosAngle(angles[1]), sy = RySinAngle(angles[1]);
    // The Z turn is formed with sine 0 and cosine 1.
    const float cz = 1.0f, sz = 0.0f;
    const float r0[3] = {cy, 0.0f, -sy};
    const float r1[3] = {sx * sy, cx, sx * cy};
    const float r2[3] = {cx * sy, -sx, cx * cy};
    const float* rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
        dst[r * 4 + 0] = rows[r][0] * cz - rows[r][1] * sz;
        dst[r * 4 + 1] = rows[r][0] * sz + rows[r][1] * cz;
        dst[r * 4 + 2] = rows[r][2];
        dst[r * 4 + 3] = 0.0f;
    }
    dst[12] = dst[13] = dst[14] = 0.0f;
    dst[15] = 1.0f;
}

void RyMtxSetRotationAxis(float* dst, float radians, const float* axis)
{
    const float h = 0.5f * radians;
    const float s = RySinRadians(h);
    const float c = RyCosRadians(h);
    const float x = axis[0] * s, y = axis[1] * s, z = axis[2] * s, w = c;
    dst[0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    dst[1] = 2.0f * x * y + 2.0f * w * z;
    dst[2] = 2.0f * x * z - 2.0f * w * y;
    dst[3] = 0.0f;
    dst[4] = 2.0f * x * y - 2.0f * w * z;
    dst[5] = 1.0f - 2.0f * z * z - 2.0f * x * x;
    dst[6] = 2.0f * y * z + 2.0f * w * x;
    dst[7] = 0.0f;
    dst[8] = 2.0f * x * z + 2.0f * w * y;
    dst[9] = 2.0f * y * z - 2.0f * w * x;
    dst[10] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    dst[11] = 0.0f;
    dst[12] = dst[13] = dst[14] = 0.0f;
    dst[15] = 1.0f;
}

int32_t RyAngleAdd(int32_t a, int32_t b) { return Signed16(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

int32_t RyAngleSub(int32_t a, int32_t b) { return Signed16(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
