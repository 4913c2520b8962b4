#pragma once

// Free-standing geometry and rotation routines of the render core, and the
// two procedural motion kernels (Euler angles to a quaternion, the sway
// offset). Vectors are three or four f32, matrices 4 x 4 row-vector
// (translation in row 3), quaternions (x, y, z, w), angles 16-bit (65536 a
// turn).

#include <cstdint>

struct RySkeleton;

// plane = (n, -(n . a)) with n the unit normal of (b - a) x (c - a); the zero
// vector when the points are collinear.
void RyPlaneFromPoints(float* plane, const float* a, const float* b, const float* c);
// 1 when p lies inside or on the edge of triangle a, b, c, projected along the
// normal's dominant axis; 0 outside and for a triangle with two equal corners.
uint32_t RyPointInTriangle(const float* p, const float* a, const float* b, const float* c, const float* normal);
// Parameters of the closest points p1 + t1 d1 and p2 + t2 d2; 0 (and both
// parameters 0) for parallel directions, else 1.
uint32_t RyLineClosestParams(const float* p1, const float* d1, const float* p2, const float* d2, float* t1, float* t2);
// The same closest approach under the name the 2-D shape code uses.
inline uint32_t RyLineLineIntersect(const float* pa, const float* da, const float* pb, const float* db, float* t, float* u)
{
    return RyLineClosestParams(pa, da, pb, db, t, u);
}
// Rotation by a 16-bit angle about a unit axis; translation zero, (3, 3) = 1.
void RyMtxRotateAxisAngle(float* out, int32_t angle, const float* axis);
// v = (sin(angle) length, 0, cos(angle) length); the low 16 bits count.
void RyVecFromAngleXZ(float* v, float length, uint32_t angle);
// 1 when |a - b| < 0.01.
uint32_t RyFloatNear(float a, float b);
// out = bind(j) [x palette[parent(j)]] x world, j the joint of the id; the id
// must map to a joint of the skeleton.
float* RyJointWorldMatrix(const RySkeleton* skeleton, uint8_t jointId, const float* world, const float* palette,
                          float* out);

// Rotation about x, then y, then z (q = qz qy qx); each angle is halved by
// integer division, so odd angles lose their lowest bit.
void RyQuatFromEuler16(float* q, int32_t ax, int32_t ay, int32_t az);
// The gentle wave offset of an object from its seed at the engine's running
// time (RySystem.gameTime).
void RySwayOffset(float* x, float* y, int32_t amplitude, uint32_t seed);
inline void RyWindSway(float* x, float* y, int32_t amplitude, uint32_t seed) { RySwayOffset(x, y, amplitude, seed); }
// The same at an explicit time.
void RySwayOffsetAt(float* x, float* y, int32_t amplitude, uint32_t seed, float time);
