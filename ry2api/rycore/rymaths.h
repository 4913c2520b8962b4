#pragma once

#include <cstdint>

// The engine's vector and matrix library: free functions over arrays of
// 32-bit floats, destination first (the axis and translation getters take the
// matrix first).
//
// Vector: x, y, z. 4-float vector: x, y, z, w.
// Matrix: sixteen floats, four rows of four. Row vectors: p' = p x M.
// Rows 0..2 are the local X, Y, Z axes, row 3 the translation with 1.0.
// a x b applies a first, then b.
//
// Unless noted the destination may be the same array as an input.

// The constant identity matrix.
extern const float RyMtxIdentity[16];

// ---- 3-float vectors -------------------------------------------------------

void RyVecNegate(float* dst, const float* src);
void RyVecAdd(float* dst, const float* a, const float* b);
void RyVecSub(float* dst, const float* a, const float* b);
void RyVecScale(float* dst, const float* src, float s);
void RyVecScaleInPlace(float* v, float s);
// dst = a + b * s
void RyVecMulAdd(float* dst, const float* a, const float* b, float s);
void RyVecCross(float* dst, const float* a, const float* b);
float RyVecDot(const float* a, const float* b);
float RyVecLengthSqr(const float* v);
// 0 when the squared length is 0 or less; a NaN stays NaN.
float RyVecLength(const float* v);
// A zero (or negative-squared) vector gives (0, 0, 0). Returns dst.
float* RyVecNormalise(float* dst, const float* src);
// As RyVecNormalise; returns the length before normalising (0 for zero).
float RyVecNormaliseLen(float* dst, const float* src);
// Distances; diff, when given, receives a - b.
float RyVecDistSqr(const float* a, const float* b, float* diff);
float RyVecDist(const float* a, const float* b, float* diff);
// X-Z plane distances (Y ignored); diff receives (a.x - b.x, 0, a.z - b.z).
float RyVecXZDistSqr(const float* a, const float* b, float* diff);
float RyVecDistXZ(const float* a, const float* b, float* diff);
// dst = from + (to - from) * t: the end point comes first.
void RyVecLerp(float* dst, const float* to, const float* from, float t);
// Component-wise; on equal or unordered inputs b's component is taken.
void RyVecMax(float* dst, const float* a, const float* b);
void RyVecMin(float* dst, const float* a, const float* b);

// ---- 4-float vectors -------------------------------------------------------

void RyVec4Add(float* dst, const float* a, const float* b);
void RyVec4Sub(float* dst, const float* a, const float* b);
void RyVec4MulAdd(float* dst, const float* a, const float* b, float s);
float RyVec4Dot(const float* a, const float* b);

// ---- vector by matrix (the vector is read before dst is written) -----------

// dst = (p, 1) x m, first three results.
void RyVecMtxMul(float* dst, const float* p, const float* m);
void RyVecMtxMulAlt(float* dst, const float* p, const float* m);
// dst = v x the 3x3 part of m.
void RyVecMtxRotate(float* dst, const float* v, const float* m);
void RyVecMtxRotateAlt(float* dst, const float* v, const float* m);
// The point in m's local axes: d = p - translation; dst = (d.row0, d.row1, d.row2).
void RyVecMtxInvMul(float* dst, const float* p, const float* m);
void RyVecMtxInvMulAlt(float* dst, const float* p, const float* m);
// (x, y, z, w) = (p, 1) x m; k = 1/w (0 when w is 0); dst = xyz * k. Returns k.
float RyVecTransformProject(float* dst, const float* p, const float* m);
// dst (4 floats) = (p, 1) x m.
void RyVecMtxMul4(float* dst, const float* p, const float* m);
// dst = v x m over four components.
void RyVec4MtxMul(float* dst, const float* v, const float* m);
// dst.xyz = v.xyz x the 3x3 part; dst.w = v.w.
void RyVec4MtxRotate(float* dst, const float* v, const float* m);

// ---- matrix builders and accessors -----------------------------------------

void RyMtxSetIdentity(float* dst);
void RyMtxSetTranslation(float* dst, const float* v);
void RyMtxSetScale(float* dst, const float* v);
void RyMtxGetAxisX(const float* m, float* dst);
void RyMtxGetAxisY(const float* m, float* dst);
void RyMtxGetAxisZ(const float* m, float* dst);
void RyMtxGetTranslation(const float* m, float* dst);

// ---- matrix modifiers (in place) -------------------------------------------

// row 3 += v: m x T(v).
void RyMtxTranslate(float* m, const float* v);
// row 3 += v x 3x3: T(v) x m.
void RyMtxPreTranslate(float* m, const float* v);
// Rows 0..2 scaled by v.x, v.y, v.z: S(v) x m.
void RyMtxScale(float* m, const float* v);
void RyMtxScaleAlt(float* m, const float* v);
void RyMtxScaleUniform(float* m, float s);
// Columns 0..2 of all four rows scaled by v: m x S(v).
void RyMtxScaleAxes(float* m, const float* v);
// Negates rows 0 and 2 (a half turn about local Y applied first).
void RyMtxNegateXZ(float* m);

// ---- products, transposes, inverses ----------------------------------------

// Affine product a x b; fourth column forced to (0, 0, 0, 1). dst may be a or b.
void RyMtxMul(float* dst, const float* a, const float* b);
// 3x3 product; row 3 and fourth column (0, 0, 0, 1). dst may be a or b.
void RyMtxMul3x3(float* dst, const float* a, const float* b);
// Full 4x4 product (D3DXMatrixMultiply).
void RyMtxMulFull(float* dst, const float* a, const float* b);
void RyMtxTranspose(float* dst, const float* src);
// Transposed 3x3 part; row 3 and fourth column (0, 0, 0, 1).
void RyMtxTranspose3x3(float* dst, const float* src);
// Transposed 3x3 part; row 3 copied; the fourth floats of rows 0..2 untouched.
void RyMtxTransposeRot(float* dst, const float* src);
// Inverse of a rotation-plus-translation matrix.
void RyMtxInvertRigid(float* dst, const float* src);
// Inverse of the 3x3 part (all zeros when the determinant is exactly 0).
void RyMtxInvert3x3(float* dst, const float* src);
// 3x3 as RyMtxInvert3x3; translation = -t x inverted 3x3.
void RyMtxInvertAffine(float* dst, const float* src);
// General 4x4 inverse; a singular matrix gives non-finite entries. The result
// is formed whole before dst is written, so dst may be src.
void RyMtxInvert(float* dst, const float* src);
// Stores the inverse of m as the render core's correction matrix.
void RyRenderSetInverseMatrix(const float* m);

// ---- orientation builders (rows 0..2 change) -------------------------------

// Z axis along dir, keeping the three axes' lengths.
void RyMtxOrientZ(float* m, const float* dir);
// Z axis toward target from the translation (a zero difference zeroes the axes).
void RyMtxPointAt(float* m, const float* target);
// Y axis toward target; X = Y x old Z normalised; Z = X x Y.
void RyMtxPointYAt(float* m, const float* target);
// Y = up (not normalised); X = up x old Z normalised; Z = X x up.
void RyMtxSetUpAxis(float* m, const float* up);

// ---- scalars ---------------------------------------------------------------

// x - trunc(x / y) * y; y must not be 0.
float RyFMod(float x, float y);
// 1.0 for x >= 0 (and -0.0), else -1.0 (and NaN).
float RyFSign(float x);
// Half float from the bits of a float (truncated), sign-extended to 32 bits.
int32_t RyFloatToHalf(uint32_t bits);
float RyHalfToFloat(uint16_t h);
// x to the power y through a 32-entry cache. Not thread-safe.
float RyPowCached(float x, float y);
// Smallest power of two at least n (counting from 128 for n >= 128); 1 for n <= 1.
int32_t RyNextPow2(int32_t n);

// ---- geometric tests -------------------------------------------------------

// 1 when p is inside or on the border of triangle a, b, c in the X-Z plane
// (one winding only) and the corners are distinct.
int32_t RyPointInTriangleXZ(const float* p, const float* a, const float* b, const float* c);
// dst = normalised (a - c) x (a - b).
void RyTriangleNormal(float* dst, const float* a, const float* b, const float* c);
// 1 when segment p0-p1 meets the box min-max (grown by margin) placed by the
// rigid matrix m; hit, when given, receives the box-local hit point.
int32_t RyBoxSegmentTest(const float* min, const float* max, const float* m, const float* p0,
                         const float* p1, float margin, float* hit);

// ---- names other callers use for the same services -------------------------

inline void RyMtxRowX(const float* m, float* dst) { RyMtxGetAxisX(m, dst); }
inline void RyMtxRowY(const float* m, float* dst) { RyMtxGetAxisY(m, dst); }
inline void RyMtxRowZ(const float* m, float* dst) { RyMtxGetAxisZ(m, dst); }
inline float RyVecXZDist(const float* a, const float* b, float* diff) { return RyVecDistXZ(a, b, diff); }
// Inverse of the 3x3 part; the physics code inverts inertia tensors with it.
inline void RyMtxInverse(float* dst, const float* src) { RyMtxInvert3x3(dst, src); }
inline void RyMtxAlignZ(float* m, const float* dir) { RyMtxOrientZ(m, dir); }
