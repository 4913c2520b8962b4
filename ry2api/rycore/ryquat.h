#pragma once

// Rotation quaternions x, y, z, w (w last). A unit quaternion
// (n sin h, cos h) rotates by 2h about n. Matrices follow rymaths.h.
// dst may be an input unless noted.

// Quaternion of the 3x3 part of m.
void RyMtxToQuat(const float* m, float* dst);
// Row-vector rotation matrix of q (not normalised: |q|^2 times the rotation);
// zero translation, fourth column (0, 0, 0, 1). Source first.
void RyQuatToMtx(const float* q, float* dst);
// The rotation that applies a and then b.
void RyQuatMul(float* dst, const float* a, const float* b);
// Conjugate over the squared length (a zero quaternion is not tested for).
void RyQuatInverse(float* dst, const float* q);
// q / |q|; a zero or NaN length copies q.
void RyQuatNormalise(float* dst, const float* q);
float RyQuatLengthSqr(const float* q);
float RyQuatDot(const float* a, const float* b);
void RyQuatNegate(float* dst, const float* q);
// Negates b in place when it lies on the far side of a.
void RyQuatAlign(const float* a, float* b);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc;
// the result is not normalised.
void RyQuatSlerp(float* dst, const float* a, const float* b, float t);
