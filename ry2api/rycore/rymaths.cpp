/*
 * Vector, matrix, scalar and simple geometry routines on plain float arrays. A matrix is 16 floats
 * in row order and vectors multiply from the left: rows 0 to 2 are the X, Y and Z axes, row 3 is
 * the translation, and in a product of a and b the effect of a comes first. Many routines work in
 * locals and write dst last, so dst may also be an input. Normalising a zero vector gives zeros,
 * which the orientation builders pass on into the axes. Only RyPowCached keeps state between
 * calls.
 */
#include "ry2api/rycore/rymaths.h"

#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/ry3d/ryframestate.h"

#include <cmath>
#include <cstring>

const float RyMtxIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

// At(m, 3, 0) is m[12], the x of the translation.
inline float& At(float* m, int r, int c) { return m[r * 4 + c]; }
inline float At(const float* m, int r, int c) { return m[r * 4 + c]; }

// Multiplies a 3-float axis by sqrt(oldSq / newSq), or by 0 when either is 0.
void Rescale(float* v, float oldSq)
{
    const float newSq = RyVecLengthSqr(v);
    float k = 0.0f;
    // Testing the product covers both lengths at once and keeps the division away from 0. With
    // oldSq 9 and newSq 4, k is 1.5 and a vector of length 2 becomes 3 long.
    if (oldSq * newSq != 0.0f)
        k = std::sqrt(oldSq / newSq);
    RyVecScaleInPlace(v, k);
}

// Reads a and b while writing out, so out must be separate storage; AliasSafeProduct sees to that.
// The fourth columns of the inputs are taken as (0, 0, 0, 1) without being read.
void AffineProduct(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r * 4 + c] = At(a, r, 0) * At(b, 0, c) + At(a, r, 1) * At(b, 1, c) + At(a, r, 2) * At(b, 2, c);
        out[r * 4 + 3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c)
        out[12 + c] = At(a, 3, 0) * At(b, 0, c) + At(a, 3, 1) * At(b, 1, c) + At(a, 3, 2) * At(b, 2, c) + At(b, 3, c);
    out[15] = 1.0f;
}

// Like AffineProduct, but both translations are dropped and the result has none. Here too out must
// not be an input.
void Product3x3(float* out, const float* a, const float* b)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r * 4 + c] = At(a, r, 0) * At(b, 0, c) + At(a, r, 1) * At(b, 1, c) + At(a, r, 2) * At(b, 2, c);
        out[r * 4 + 3] = 0.0f;
    }
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
}

// The 3x3 inverse written into out's 3x3 part (zeros for a zero determinant).
void Inverse3x3(float* out, const float* m)
{
    const float c00 = At(m, 1, 1) * At(m, 2, 2) - At(m, 1, 2) * At(m, 2, 1);
    const float c01 = At(m, 1, 2) * At(m, 2, 0) - At(m, 1, 0) * At(m, 2, 2);
    const float c02 = At(m, 1, 0) * At(m, 2, 1) - At(m, 1, 1) * At(m, 2, 0);
    const float det = At(m, 0, 0) * c00 + At(m, 0, 1) * c01 + At(m, 0, 2) * c02;
    float r[9] = {};
    // Only an exact 0 is caught; a nearly singular matrix still divides and gives very large
    // values.
    if (det != 0.0f) {
        r[0] = c00 / det;
        r[1] = (At(m, 0, 2) * At(m, 2, 1) - At(m, 0, 1) * At(m, 2, 2)) / det;
        r[2] = (At(m, 0, 1) * At(m, 1, 2) - At(m, 0, 2) * At(m, 1, 1)) / det;
        r[3] = c01 / det;
        r[4] = (At(m, 0, 0) * At(m, 2, 2) - At(m, 0, 2) * At(m, 2, 0)) / det;
        r[5] = (At(m, 0, 2) * At(m, 1, 0) - At(m, 0, 0) * At(m, 1, 2)) / det;
        r[6] = c02 / det;
        r[7] = (At(m, 0, 1) * At(m, 2, 0) - At(m, 0, 0) * At(m, 2, 1)) / det;
        r[8] = (At(m, 0, 0) * At(m, 1, 1) - At(m, 0, 1) * At(m, 1, 0)) / det;
    }
    // The fourth row and column of out are left unset, so the callers fill them before they copy
    // the matrix on.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 4 + j] = r[i * 3 + j];
}

// The transposed 3x3 part of src into out's 3x3 part (out is not src).
void Transpose3x3Into(float* out, const float* src)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[c * 4 + r] = src[r * 4 + c];
}

void FourthColumnAffine(float* m)
{
    m[3] = 0.0f;
    m[7] = 0.0f;
    m[11] = 0.0f;
    m[15] = 1.0f;
}

// Copies t's 3x3 part to dst with a zero translation and fourth column (0, 0, 0, 1).
void StoreLinear(float* dst, float* t)
{
    // Changes t itself, which is why callers pass a temporary. dst is written last and may be the
    // matrix t was made from.
    t[12] = t[13] = t[14] = 0.0f;
    FourthColumnAffine(t);
    std::memcpy(dst, t, sizeof(float) * 16);
}

} // namespace

// ---- 3-float vectors -------------------------------------------------------

void RyVecNegate(float* dst, const float* src)
{
    dst[0] = -src[0];
    dst[1] = -src[1];
    dst[2] = -src[2];
}

// Each component depends only on the same index of the inputs, so dst may be a or b. This holds
// for the other component-wise routines as well.
void RyVecAdd(float* dst, const float* a, const float* b)
{
    dst[0] = a[0] + b[0];
    dst[1] = a[1] + b[1];
    dst[2] = a[2] + b[2];
}

void RyVecSub(float* dst, const float* a, const float* b)
{
    dst[0] = a[0] - b[0];
    dst[1] = a[1] - b[1];
    dst[2] = a[2] - b[2];
}

void RyVecScale(float* dst, const float* src, float s)
{
    dst[0] = src[0] * s;
    dst[1] = src[1] * s;
    dst[2] = src[2] * s;
}

void RyVecScaleInPlace(float* v, float s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

// Only b is scaled: the result is a + b * s.
void RyVecMulAdd(float* dst, const float* a, const float* b, float s)
{
    dst[0] = a[0] + b[0] * s;
    dst[1] = a[1] + b[1] * s;
    dst[2] = a[2] + b[2] * s;
}

void RyVecCross(float* dst, const float* a, const float* b)
{
    // Held in locals because every component needs two others of each input, and callers pass dst
    // as an input. X cross Y gives Z, and swapping a and b flips the sign.
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

float RyVecDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

float RyVecLengthSqr(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

float RyVecLength(const float* v)
{
    const float sq = RyVecLengthSqr(v);
    if (sq <= 0.0f)
        return 0.0f;
    return std::sqrt(sq);
}

float* RyVecNormalise(float* dst, const float* src)
{
    RyVecNormaliseLen(dst, src);
    return dst;
}

// Returns the length before normalising: (3, 0, 4) gives 5 and (0.6, 0, 0.8). A zero vector gives
// 0 and zeros, so the return value tells the caller whether there was a direction.
float RyVecNormaliseLen(float* dst, const float* src)
{
    const float sq = RyVecLengthSqr(src);
    if (sq <= 0.0f) {
        dst[0] = dst[1] = dst[2] = 0.0f;
        return 0.0f;
    }
    const float len = std::sqrt(sq);
    dst[0] = src[0] / len;
    dst[1] = src[1] / len;
    dst[2] = src[2] / len;
    return len;
}

// diff may be null; otherwise it receives a - b, which points from b to a. The difference is
// formed in a local first, so diff may be a or b.
float RyVecDistSqr(const float* a, const float* b, float* diff)
{
    float d[3];
    RyVecSub(d, a, b);
    if (diff) {
        diff[0] = d[0];
        diff[1] = d[1];
        diff[2] = d[2];
    }
    return RyVecLengthSqr(d);
}

float RyVecDist(const float* a, const float* b, float* diff)
{
    const float sq = RyVecDistSqr(a, b, diff);
    if (sq <= 0.0f)
        return 0.0f;
    return std::sqrt(sq);
}

float RyVecXZDistSqr(const float* a, const float* b, float* diff)
{
    const float dx = a[0] - b[0];
    const float dz = a[2] - b[2];
    if (diff) {
        diff[0] = dx;
        // The height difference is cleared rather than left out, so diff is a complete vector in
        // the XZ plane.
        diff[1] = 0.0f;
        diff[2] = dz;
    }
    return dx * dx + dz * dz;
}

float RyVecDistXZ(const float* a, const float* b, float* diff)
{
    const float sq = RyVecXZDistSqr(a, b, diff);
    if (sq <= 0.0f)
        return 0.0f;
    return std::sqrt(sq);
}

// The end point comes before the start point in the arguments. With to 10, from 2 and t 0.25 the
// result is 4. t is not clamped, so values outside 0 to 1 extrapolate.
void RyVecLerp(float* dst, const float* to, const float* from, float t)
{
    for (int i = 0; i < 3; ++i)
        dst[i] = from[i] + (to[i] - from[i]) * t;
}

void RyVecMax(float* dst, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        dst[i] = a[i] > b[i] ? a[i] : b[i];
}

void RyVecMin(float* dst, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        dst[i] = a[i] < b[i] ? a[i] : b[i];
}

// ---- 4-float vectors -------------------------------------------------------

void RyVec4Add(float* dst, const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = a[i] + b[i];
}

void RyVec4Sub(float* dst, const float* a, const float* b)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = a[i] - b[i];
}

void RyVec4MulAdd(float* dst, const float* a, const float* b, float s)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = a[i] + b[i] * s;
}

float RyVec4Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// ---- vector by matrix ------------------------------------------------------

void RyVecMtxMul(float* dst, const float* p, const float* m)
{
    // Copied first because dst may be p, and each output needs all three inputs.
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c)
        dst[c] = x * At(m, 0, c) + y * At(m, 1, c) + z * At(m, 2, c) + At(m, 3, c);
}

void RyVecMtxMulAlt(float* dst, const float* p, const float* m) { RyVecMtxMul(dst, p, m); }

// Leaves the translation out, so it suits directions and offsets; RyVecMtxMul is the one for
// points.
void RyVecMtxRotate(float* dst, const float* v, const float* m)
{
    const float x = v[0], y = v[1], z = v[2];
    for (int c = 0; c < 3; ++c)
        dst[c] = x * At(m, 0, c) + y * At(m, 1, c) + z * At(m, 2, c);
}

void RyVecMtxRotateAlt(float* dst, const float* v, const float* m) { RyVecMtxRotate(dst, v, m); }

// Undoes RyVecMtxMul by removing the translation and projecting onto each axis. That is the
// inverse only for unit, perpendicular axes: with an X axis of length 2, local x 3 goes out as 6
// and comes back as 12.
void RyVecMtxInvMul(float* dst, const float* p, const float* m)
{
    const float d[3] = {p[0] - m[12], p[1] - m[13], p[2] - m[14]};
    const float x = RyVecDot(d, m + 0);
    const float y = RyVecDot(d, m + 4);
    const float z = RyVecDot(d, m + 8);
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

void RyVecMtxInvMulAlt(float* dst, const float* p, const float* m) { RyVecMtxInvMul(dst, p, m); }

// Divides by the w that the fourth column produces and returns 1 / w. For w of 0 both the result
// and the return value are 0. A negative w is still divided, so the sign of the return value has
// to be checked where it matters.
float RyVecTransformProject(float* dst, const float* p, const float* m)
{
    float h[4];
    RyVecMtxMul4(h, p, m);
    const float k = h[3] == 0.0f ? 0.0f : 1.0f / h[3];
    dst[0] = h[0] * k;
    dst[1] = h[1] * k;
    dst[2] = h[2] * k;
    return k;
}

// Takes the point's w as 1 and writes four floats, so dst needs room for one more than p has.
void RyVecMtxMul4(float* dst, const float* p, const float* m)
{
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 4; ++c)
        dst[c] = x * At(m, 0, c) + y * At(m, 1, c) + z * At(m, 2, c) + At(m, 3, c);
}

// w weights the translation: 1 treats v as a point, 0 as a direction.
void RyVec4MtxMul(float* dst, const float* v, const float* m)
{
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    for (int c = 0; c < 4; ++c)
        dst[c] = x * At(m, 0, c) + y * At(m, 1, c) + z * At(m, 2, c) + w * At(m, 3, c);
}

// w passes through unchanged; neither the translation nor the fourth column takes part.
void RyVec4MtxRotate(float* dst, const float* v, const float* m)
{
    const float w = v[3];
    RyVecMtxRotate(dst, v, m);
    dst[3] = w;
}

// ---- matrix builders and accessors -----------------------------------------

void RyMtxSetIdentity(float* dst) { std::memcpy(dst, RyMtxIdentity, sizeof RyMtxIdentity); }

void RyMtxSetTranslation(float* dst, const float* v)
{
    RyMtxSetIdentity(dst);
    dst[12] = v[0];
    dst[13] = v[1];
    dst[14] = v[2];
}

void RyMtxSetScale(float* dst, const float* v)
{
    for (int i = 0; i < 16; ++i)
        dst[i] = 0.0f;
    dst[0] = v[0];
    dst[5] = v[1];
    dst[10] = v[2];
    dst[15] = 1.0f;
}

// The source comes first here, as in the RyMtxGet functions and unlike the RyVec ones.
static void CopyRow3(const float* row, float* dst)
{
    dst[0] = row[0];
    dst[1] = row[1];
    dst[2] = row[2];
}

void RyMtxGetAxisX(const float* m, float* dst) { CopyRow3(m + 0, dst); }
void RyMtxGetAxisY(const float* m, float* dst) { CopyRow3(m + 4, dst); }
void RyMtxGetAxisZ(const float* m, float* dst) { CopyRow3(m + 8, dst); }
void RyMtxGetTranslation(const float* m, float* dst) { CopyRow3(m + 12, dst); }

// ---- matrix modifiers ------------------------------------------------------

void RyMtxTranslate(float* m, const float* v)
{
    m[12] += v[0];
    m[13] += v[1];
    m[14] += v[2];
}

// Moves along the matrix's own axes: v is turned by m before it is added. If the X axis is (0, 0,
// 1), then v (2, 0, 0) moves the matrix by (0, 0, 2).
void RyMtxPreTranslate(float* m, const float* v)
{
    float d[3];
    RyVecMtxRotate(d, v, m);
    RyMtxTranslate(m, d);
}

// Scales the rows, as if the scale were applied before m; the translation stays as it is.
// RyMtxScaleAxes scales the columns instead.
void RyMtxScale(float* m, const float* v)
{
    for (int r = 0; r < 3; ++r)
        RyVecScaleInPlace(m + r * 4, v[r]);
}

void RyMtxScaleAlt(float* m, const float* v) { RyMtxScale(m, v); }

void RyMtxScaleUniform(float* m, float s)
{
    for (int r = 0; r < 3; ++r)
        RyVecScaleInPlace(m + r * 4, s);
}

// Scales the columns, as if the scale were applied after m. Row 3 is included, so a translation of
// (1, 2, 3) with v (2, 1, 1) becomes (2, 2, 3).
void RyMtxScaleAxes(float* m, const float* v)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 4 + c] *= v[c];
}

// Flipping two axes is a half turn about the matrix's Y axis, so handedness is kept.
void RyMtxNegateXZ(float* m)
{
    RyVecNegate(m + 0, m + 0);
    RyVecNegate(m + 8, m + 8);
}

// ---- products, transposes, inverses ----------------------------------------

namespace {

// Forms the product in temporaries only when dst is an input; both paths do
// the same arithmetic.
template <void (*Product)(float*, const float*, const float*)>
void AliasSafeProduct(float* dst, const float* a, const float* b)
{
    // Only equal pointers are recognised; a dst that partly overlaps an input would be read after
    // being overwritten.
    if (dst == a || dst == b) {
        float t[16];
        Product(t, a, b);
        std::memcpy(dst, t, sizeof t);
    } else {
        Product(dst, a, b);
    }
}

} // namespace

void RyMtxMul(float* dst, const float* a, const float* b) { AliasSafeProduct<AffineProduct>(dst, a, b); }

void RyMtxMul3x3(float* dst, const float* a, const float* b) { AliasSafeProduct<Product3x3>(dst, a, b); }

// The one product here that uses the fourth column, as a projection matrix requires.
void RyMtxMulFull(float* dst, const float* a, const float* b) { D3DXMatrixMultiply(dst, a, b); }

void RyMtxTranspose(float* dst, const float* src)
{
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[c * 4 + r] = src[r * 4 + c];
    std::memcpy(dst, t, sizeof t);
}

// Drops the translation as well, so for a pure rotation this is the inverse without position.
void RyMtxTranspose3x3(float* dst, const float* src)
{
    float t[16];
    Transpose3x3Into(t, src);
    StoreLinear(dst, t);
}

// Keeps the translation of src as it is, so this is not an inverse. Elements 3, 7 and 11 of dst
// are not written and hold whatever they held before.
void RyMtxTransposeRot(float* dst, const float* src)
{
    float t[16];
    Transpose3x3Into(t, src);
    const float row3[4] = {src[12], src[13], src[14], src[15]};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            dst[r * 4 + c] = t[r * 4 + c];
    for (int c = 0; c < 4; ++c)
        dst[12 + c] = row3[c];
}

// For unit, perpendicular axes the transpose is the inverse, and the new translation is the old
// one projected on each axis and negated. A matrix with scale needs RyMtxInvertAffine.
void RyMtxInvertRigid(float* dst, const float* src)
{
    float t[16];
    const float* pos = src + 12;
    Transpose3x3Into(t, src);
    t[12] = -RyVecDot(pos, src + 0);
    t[13] = -RyVecDot(pos, src + 4);
    t[14] = -RyVecDot(pos, src + 8);
    FourthColumnAffine(t);
    std::memcpy(dst, t, sizeof t);
}

void RyMtxInvert3x3(float* dst, const float* src)
{
    float t[16];
    Inverse3x3(t, src);
    StoreLinear(dst, t);
}

// Allows scale and shear but takes the fourth column as (0, 0, 0, 1). A zero determinant gives
// zeros for the 3x3 part and the translation, so each point then maps to the origin.
void RyMtxInvertAffine(float* dst, const float* src)
{
    float t[16];
    Inverse3x3(t, src);
    const float* pos = src + 12;
    // The old translation is carried through the inverted 3x3 part and negated, so t's upper rows
    // must be filled first.
    for (int c = 0; c < 3; ++c)
        t[12 + c] = -(pos[0] * t[c] + pos[1] * t[4 + c] + pos[2] * t[8 + c]);
    FourthColumnAffine(t);
    std::memcpy(dst, t, sizeof t);
}

// Inverts a full 4x4 matrix, fourth column included, through cofactors built from shared 2x2
// determinants.
void RyMtxInvert(float* dst, const float* src)
{
    const float* a = src;
    // 2x2 determinants of rows 0-1 (s) and rows 2-3 (c), by column pair.
    const float s01 = a[0] * a[5] - a[4] * a[1];
    const float s02 = a[0] * a[6] - a[4] * a[2];
    const float s03 = a[0] * a[7] - a[4] * a[3];
    const float s12 = a[1] * a[6] - a[5] * a[2];
    const float s13 = a[1] * a[7] - a[5] * a[3];
    const float s23 = a[2] * a[7] - a[6] * a[3];
    const float c23 = a[10] * a[15] - a[14] * a[11];
    const float c13 = a[9] * a[15] - a[13] * a[11];
    const float c12 = a[9] * a[14] - a[13] * a[10];
    const float c03 = a[8] * a[15] - a[12] * a[11];
    const float c02 = a[8] * a[14] - a[12] * a[10];
    const float c01 = a[8] * a[13] - a[12] * a[9];
    // Each column pair of the top rows is matched with the remaining pair of the bottom rows, with
    // alternating signs. For the identity only s01 * c23 remains, which is 1. The matrix must be
    // invertible, as a 0 is not replaced here the way Inverse3x3 does it.
    const float det = s01 * c23 - s02 * c13 + s03 * c12 + s12 * c03 - s13 * c02 + s23 * c01;
    const float k = 1.0f / det;

    // Formed whole before dst is written, so an aliased call is harmless.
    float t[16];
    t[0] = (a[5] * c23 - a[6] * c13 + a[7] * c12) * k;
    t[1] = (-a[1] * c23 + a[2] * c13 - a[3] * c12) * k;
    t[2] = (a[13] * s23 - a[14] * s13 + a[15] * s12) * k;
    t[3] = (-a[9] * s23 + a[10] * s13 - a[11] * s12) * k;
    t[4] = (-a[4] * c23 + a[6] * c03 - a[7] * c02) * k;
    t[5] = (a[0] * c23 - a[2] * c03 + a[3] * c02) * k;
    t[6] = (-a[12] * s23 + a[14] * s03 - a[15] * s02) * k;
    t[7] = (a[8] * s23 - a[10] * s03 + a[11] * s02) * k;
    t[8] = (a[4] * c13 - a[5] * c03 + a[7] * c01) * k;
    t[9] = (-a[0] * c13 + a[1] * c03 - a[3] * c01) * k;
    t[10] = (a[12] * s13 - a[13] * s03 + a[15] * s01) * k;
    t[11] = (-a[8] * s13 + a[9] * s03 - a[11] * s01) * k;
    t[12] = (-a[4] * c12 + a[5] * c02 - a[6] * c01) * k;
    t[13] = (a[0] * c12 - a[1] * c02 + a[2] * c01) * k;
    t[14] = (-a[12] * s12 + a[13] * s02 - a[14] * s01) * k;
    t[15] = (a[8] * s12 - a[9] * s02 + a[10] * s01) * k;
    std::memcpy(dst, t, sizeof t);
}

void RyRenderSetInverseMatrix(const float* m) { RyMtxInvert(ryFrameState.correctionMatrix, m); }

// ---- orientation builders --------------------------------------------------

void RyMtxOrientZ(float* m, const float* dir)
{
    float* x = m + 0;
    float* y = m + 4;
    float* z = m + 8;
    // Lengths are taken before any axis is overwritten, because Rescale uses them to give each
    // axis its old length back.
    const float lx = RyVecLengthSqr(x);
    const float ly = RyVecLengthSqr(y);
    const float lz = RyVecLengthSqr(z);
    const float ld = RyVecLengthSqr(dir);

    float f = 0.0f;
    // z keeps its length whatever the length of dir: with lz 4 and ld 0.25, q is 16 and f is 4, so
    // a dir of length 0.5 becomes 2 long. A zero dir makes z zero, and the cross products below
    // then make x and y zero too.
    if (lz * ld != 0.0f) {
        const float q = lz / ld;
        if (q > 0.0f)
            f = std::sqrt(q);
    }
    RyVecScale(z, dir, f);

    // 0.866 is the cosine of 30 degrees. For unit axes, an old Y within 30 degrees of the new Z
    // line gives a poor cross product, so Y is rebuilt from X first; otherwise X is rebuilt from
    // Y. The dot product is not normalised, so with scaled axes the limit is no longer exactly
    // that angle.
    if (std::fabs(RyVecDot(y, z)) > 0.8660254f) {
        RyVecCross(y, z, x);
        Rescale(y, ly);
        RyVecCross(x, y, z);
        Rescale(x, lx);
    } else {
        RyVecCross(x, y, z);
        Rescale(x, lx);
        RyVecCross(y, z, x);
        Rescale(y, ly);
    }
}

// The translation is kept as the viewpoint and must differ from target; if they are equal, the
// zero direction collapses all three axes.
void RyMtxPointAt(float* m, const float* target)
{
    float d[3];
    RyVecSub(d, target, m + 12);
    RyVecNormalise(d, d);
    RyMtxOrientZ(m, d);
}

// Aims Y at target and uses the old Z only to choose the turn about it. The new axes have unit
// length, so any scale in m is lost, unlike in RyMtxPointAt. A target straight along the old Z
// leaves X and Z zero.
void RyMtxPointYAt(float* m, const float* target)
{
    float y[3];
    float x[3];
    RyVecSub(y, target, m + 12);
    RyVecNormalise(y, y);
    RyVecCross(x, y, m + 8);
    RyVecNormalise(x, x);
    CopyRow3(x, m + 0);
    CopyRow3(y, m + 4);
    RyVecCross(m + 8, x, y);
}

void RyMtxSetUpAxis(float* m, const float* up)
{
    float x[3];
    // Copied first, since up may point at a row of m that is overwritten below. It is not
    // normalised: row 1 keeps its length and the new Z takes the same length, so pass a unit
    // vector for a pure rotation.
    const float u[3] = {up[0], up[1], up[2]};
    RyVecCross(x, u, m + 8);
    RyVecNormalise(x, x);
    CopyRow3(x, m + 0);
    CopyRow3(u, m + 4);
    RyVecCross(m + 8, x, u);
}

// ---- scalars ---------------------------------------------------------------

float RyFMod(float x, float y)
{
    // Takes q whole multiples of y away: for x 7 and y 3 the quotient is 2.33, q is 2 and 1 is
    // left. y must not be 0.
    const int64_t q = RyTruncToInt64(x / y);
    return x - static_cast<float>(q) * y;
}

// Zero counts as positive, so the result is 1 or -1 and can be used as a factor.
float RyFSign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

int32_t RyFloatToHalf(uint32_t bits)
{
    // Changes the exponent bias from 127 to 15. 1.0 has the bits 0x3F800000, so e is 127 - 112 =
    // 15 and the half is 0x3C00.
    const int32_t e = static_cast<int32_t>((bits >> 23) & 0xFF) - 112;
    // The lower 13 bits are cut off, not rounded.
    const uint32_t mantissa = (bits & 0x7FFFFF) >> 13;
    const uint32_t sign = (bits >> 16) & 0x8000;
    uint32_t field;
    if (e < 0)
        field = 0;
    else if (e > 31)
        field = 0x1F;
    else
        field = static_cast<uint32_t>(e);
    // Five exponent bits; e = 31 keeps all of them.
    const uint16_t half = static_cast<uint16_t>(sign | ((field & 0x1F) << 10) | mantissa);
    // Sign extended, so negative inputs return negative numbers: -1.0 gives 0xBC00, which is
    // -17408. Keep the low 16 bits for RyHalfToFloat.
    return static_cast<int16_t>(half);
}

float RyHalfToFloat(uint16_t h)
{
    // Without this, 0 would decode as 2^-15, because an exponent field of 0 is treated below like
    // any other. Field 31 is likewise an ordinary exponent, 2^16, and not infinity.
    if (h == 0)
        return 0.0f;
    const uint32_t bits = (static_cast<uint32_t>(h & 0x8000) << 16) |
                          ((((h >> 10) & 0x1Fu) + 112u) << 23) | (static_cast<uint32_t>(h & 0x3FF) << 13);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

namespace {

struct PowCacheEntry {
    float x;
    float y;
    float result;
};

// A ring of 32 results that starts out marked for clearing, so the first lookup fills it. Setting
// needsClear again would empty it on the next call.
struct PowCache {
    PowCacheEntry entries[32];
    uint32_t next = 0;
    bool needsClear = true;
};

// One cache shared by all callers without a lock, so calls must not overlap between threads.
PowCache powCache;

} // namespace

// Computes x to the power y as exp(log(x) * y), which needs a positive x. An x of 0 returns 0
// whatever y is, even for y 0, and does not touch the cache.
float RyPowCached(float x, float y)
{
    if (x == 0.0f)
        return 0.0f;
    PowCache& cache = powCache;
    if (cache.needsClear) {
        // These are the bits of the largest finite float, used as the key of empty slots because
        // ordinary calls do not pass it.
        uint32_t maxBits = 0x7F7FFFFF;
        float maxFloat;
        std::memcpy(&maxFloat, &maxBits, sizeof maxFloat);
        for (PowCacheEntry& e : cache.entries)
            e = {maxFloat, 0.0f, 0.0f};
        cache.next = 0;
        cache.needsClear = false;
    }
    for (const PowCacheEntry& e : cache.entries) {
        // Exact comparison on purpose: a hit must return the result of this very pair, not of a
        // close one.
        if (e.x == x && e.y == y)
            return e.result;
    }
    const float result = std::exp(std::log(x) * y);
    cache.entries[cache.next] = {x, y, result};
    // Replaces the oldest entry; a hit does not renew an entry's place.
    cache.next = (cache.next + 1) % 32;
    return result;
}

int32_t RyNextPow2(int32_t n)
{
    // The result is the smallest power of two not below n: 100 gives 128, 128 stays and 129 gives
    // 256. Zero and negative n give 1. Starting at 128 only saves steps. The answer 2^31 comes
    // back as a negative int32_t.
    uint32_t p = n < 128 ? 1u : 128u;
    // Stops at 2^31, which is the answer for anything above 2^30.
    while (static_cast<int64_t>(p) < n && p < 0x80000000u)
        p <<= 1;
    return static_cast<int32_t>(p);
}

// ---- geometric tests -------------------------------------------------------

namespace {

float Cross2(float ux, float uz, float vx, float vz) { return ux * vz - vx * uz; }

bool SameXZ(const float* a, const float* b) { return a[0] == b[0] && a[2] == b[2]; }

} // namespace

// Looks along Y and ignores heights. The point must lie on the same side of all three edges, or on
// them, which accepts one winding only: with (x, z) corners a (0, 0), b (0, 4), c (4, 0) and p (1,
// 1) the values are -4, -8 and -4, so it is inside; swapping b and c rejects it.
int32_t RyPointInTriangleXZ(const float* p, const float* a, const float* b, const float* c)
{
    const float e0 = Cross2(b[0] - a[0], b[2] - a[2], p[0] - b[0], p[2] - b[2]);
    const float e1 = Cross2(c[0] - b[0], c[2] - b[2], p[0] - c[0], p[2] - c[2]);
    const float e2 = Cross2(a[0] - c[0], a[2] - c[2], p[0] - a[0], p[2] - a[2]);
    // Written as negated comparisons so that a NaN coordinate is rejected too.
    if (!(e0 <= 0.0f) || !(e1 <= 0.0f) || !(e2 <= 0.0f))
        return 0;
    // Two equal corners make an edge of zero length, whose value is 0 for each point and so passes
    // the test above.
    if (SameXZ(a, b) || SameXZ(a, c) || SameXZ(b, c))
        return 0;
    return 1;
}

// The winding sets the side: swapping b and c flips the normal. Corners on one line give a zero
// vector.
void RyTriangleNormal(float* dst, const float* a, const float* b, const float* c)
{
    float ac[3];
    float ab[3];
    RyVecSub(ac, a, c);
    RyVecSub(ab, a, b);
    RyVecCross(dst, ac, ab);
    RyVecNormalise(dst, dst);
}

namespace {

// Bits 0 to 2 mark the high side of x, y and z, bits 3 to 5 the low side. A point past the maximum
// in x and the minimum in z gets 1 + 32 = 33. Lying exactly on a face counts as outside, so 0
// means strictly inside.
uint32_t OutCode(const float* p, const float* lo, const float* hi)
{
    uint32_t code = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (p[axis] >= hi[axis])
            code |= 1u << axis;
        else if (p[axis] <= lo[axis])
            code |= 8u << axis;
    }
    return code;
}

// The segment from p0 along d meets the face at coordinate f on axis a when
// the other two coordinates lie strictly inside the box.
bool FaceHit(int a, float f, const float* p0, const float* d, const float* lo, const float* hi, float* hit)
{
    float q[3];
    for (int k = 0; k < 3; ++k) {
        if (k == a) {
            q[k] = f;
            continue;
        }
        // d[a] must not be 0. The caller ensures it by trying only faces that have p0 on or beyond
        // them and the other end on the inner side. The length of d cancels out.
        q[k] = p0[k] + d[k] * (f - p0[a]) / d[a];
        if (!(q[k] > lo[k] && q[k] < hi[k]))
            return false;
    }
    hit[0] = q[0];
    hit[1] = q[1];
    hit[2] = q[2];
    return true;
}

} // namespace

// Tests a segment against a box given in the space of m, widened by margin on each side. Both ends
// are moved into that space with RyVecMtxInvMul, so m must have unit, perpendicular axes. hit may
// be null; what is written to it is in the box's space and is not turned back.
int32_t RyBoxSegmentTest(const float* min, const float* max, const float* m, const float* p0, const float* p1,
                         float margin, float* hit)
{
    const float lo[3] = {min[0] - margin, min[1] - margin, min[2] - margin};
    const float hi[3] = {max[0] + margin, max[1] + margin, max[2] + margin};
    float a[3];
    float b[3];
    RyVecMtxInvMul(a, p0, m);
    RyVecMtxInvMul(b, p1, m);
    const uint32_t codeA = OutCode(a, lo, hi);
    const uint32_t codeB = OutCode(b, lo, hi);

    if (!hit && (codeA == 0 || codeB == 0))
        return 1;
    if (codeA == 0 && codeB == 0) {
        // With both ends inside, no face is crossed; the zeros are a filler, not a contact point.
        hit[0] = hit[1] = hit[2] = 0.0f;
        return 1;
    }
    // A shared bit means both ends lie beyond the same face, so the segment cannot reach the box.
    if (codeA & codeB)
        return 0;

    float d[3];
    RyVecSub(d, b, a);
    RyVecNormalise(d, d);
    float q[3];
    // A segment coming from outside can enter only through a face its start lies beyond, so at
    // most three faces are tried, one per axis.
    for (int axis = 0; axis < 3; ++axis) {
        float f;
        if (codeA & (1u << axis))
            f = hi[axis];
        else if (codeA & (8u << axis))
            f = lo[axis];
        else
            continue;
        if (FaceHit(axis, f, a, d, lo, hi, q)) {
            if (hit) {
                hit[0] = q[0];
                hit[1] = q[1];
                hit[2] = q[2];
            }
            return 1;
        }
    }
    return 0;
}
