#pragma once

// Small geometry helpers of placed objects and effects: a node's unscaled
// transform, camera-facing transforms, the camera-facing quad of a ribbon
// segment and the distance from a point to a segment. Matrices are row
// vectors with the translation in the fourth row.

#include <cstdint>

class SceneNode;

// The attached object's matrix with unit axes; the identity without one.
void Node_GetUnscaledMatrix(float* out, const SceneNode* node);
// Turns the matrix's Z axis towards the current camera, keeping its axis
// lengths and translation.
void Mtx_FaceCamera(float* matrix);
// The same about the vertical axis only: Z the horizontal direction to the
// camera, Y world up, X = Y x Z.
void RyMtxFaceCameraY(float* matrix);
inline void RyMtxFaceCameraUpright(float* matrix) { RyMtxFaceCameraY(matrix); }

// What a ribbon segment takes from its effect's settings.
struct RibbonSettings {
    float startWidth = 1.0f; // at the segment's first point
    float endWidth = 1.0f;
    float textureLength = 1.0f;
};

// Fills quad (four x, y, z, w points: A + side, A - side, B + side, B - side)
// and advances u by the segment's length over the texture length; q0 and q2
// carry the u where the segment starts, q1 and q3 the u where it ends.
void Ribbon_SegmentQuad(const RibbonSettings* settings, const float* a, const float* b, float* u, float quad[4][4]);

// The distance from q to the segment from s to s + d; the closest point's
// x, y, z go to closest when it is given. A segment of no length measures to s.
float Segment_PointDistance(const float* s, const float* d, const float* q, float* closest);
