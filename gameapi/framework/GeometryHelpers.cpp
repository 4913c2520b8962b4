/*
 * Builds camera-facing matrices and ribbon quads and measures points against segments, all on
 * plain float arrays. Both facing functions share one routine and differ only in whether the
 * height difference to the camera counts. That routine and the ribbon code read the camera
 * position from ryFrameState during the call, so the current camera has to be set first. Nothing
 * is kept between calls: a ribbon's running texture coordinate belongs to the caller, who hands it
 * from one segment to the next.
 */
#include "gameapi/framework/GeometryHelpers.h"

#include "gameapi/scene/SceneNode.h"
#include "ry2api/ry3d/ryframestate.h"

#include <cmath>
#include <cstring>

namespace {

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const float* a, const float* b, float* out)
{
    // The product is built in a local array, so out may be the same array as a or b.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

// A vector of no length stays zero.
void Normalise(float* v)
{
    const float length = std::sqrt(Dot(v, v));
    if (length > 0.0f)
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
}

const float* CameraPosition() { return &ryFrameState.currentCamera.world[12]; }

} // namespace

void Node_GetUnscaledMatrix(float* out, const SceneNode* node)
{
    if (out)
        SceneNode_WorldMatrix(node, out);
}

namespace {

// Turns Z towards the camera (in the horizontal plane when upright), keeping
// the axis lengths and the translation.
void FaceCamera(float* m, bool upright)
{
    if (!m)
        return;
    // Lengths and translation are read before the rows are overwritten below.
    const float scale[3] = {std::sqrt(Dot(m, m)), std::sqrt(Dot(m + 4, m + 4)), std::sqrt(Dot(m + 8, m + 8))};
    const float t[3] = {m[12], m[13], m[14]};
    const float* eye = CameraPosition();
    float z[3] = {eye[0] - t[0], upright ? 0.0f : eye[1] - t[1], eye[2] - t[2]};
    Normalise(z);
    float y[3] = {0.0f, 1.0f, 0.0f}, x[3];
    Cross(y, z, x);
    // Upright, z is horizontal and already at right angles to world up; otherwise y is rebuilt
    // from z and x.
    if (!upright)
        Cross(z, x, y);
    const float* axes[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k)
            m[4 * row + k] = axes[row][k] * scale[row];
        m[4 * row + 3] = 0.0f;
    }
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1.0f;
}

} // namespace

void Mtx_FaceCamera(float* m) { FaceCamera(m, false); }
void RyMtxFaceCameraY(float* m) { FaceCamera(m, true); }

void Ribbon_SegmentQuad(const RibbonSettings* settings, const float* a, const float* b, float* u, float quad[4][4])
{
    if (!settings || !a || !b || !u || !quad)
        return;
    float dir[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float length = std::sqrt(Dot(dir, dir));
    const float u0 = *u;
    // With u at 1, a segment of length 3 and a texture length of 2, u moves on to 2.5. A texture
    // length of 0 leaves u where it was.
    const float u1 = u0 + (settings->textureLength != 0.0f ? length / settings->textureLength : 0.0f);
    *u = u1;
    const float* eye = CameraPosition();
    float view[3];
    for (int k = 0; k < 3; ++k)
        view[k] = (a[k] + b[k]) * 0.5f - eye[k];
    float side[3];
    // Taken before dir and view are normalised, as only its direction is used. When the line of
    // sight runs along the segment, side is zero and the corners fall on a and b.
    Cross(view, dir, side);
    Normalise(side);
    Normalise(dir);
    Normalise(view);
    float f = 1.0f - std::fabs(Dot(view, dir));
    // The width factor stays between 0.75 and 1: a cosine of 0.1 gives 0.9, one of 0.5 is raised
    // to 0.75. The negated test also turns a NaN into 0.75.
    if (!(f > 0.75f))
        f = 0.75f;
    const float halfA = 0.5f * settings->startWidth * f, halfB = 0.5f * settings->endWidth * f;
    for (int k = 0; k < 3; ++k) {
        quad[0][k] = a[k] + side[k] * halfA;
        quad[1][k] = a[k] - side[k] * halfA;
        quad[2][k] = b[k] + side[k] * halfB;
        quad[3][k] = b[k] - side[k] * halfB;
    }
    quad[0][3] = quad[2][3] = u0;
    quad[1][3] = quad[3][3] = u1;
}

float Segment_PointDistance(const float* s, const float* d, const float* q, float* closest)
{
    // A missing input gives 0, the same value as a point on the segment, and closest is not
    // written.
    if (!s || !d || !q)
        return 0.0f;
    const float l2 = Dot(d, d);
    float n[3] = {0.0f, 0.0f, 0.0f}, length = 0.0f;
    if (l2 > 0.0f) {
        length = std::sqrt(l2);
        for (int k = 0; k < 3; ++k)
            n[k] = d[k] / length;
    }
    const float rel[3] = {q[0] - s[0], q[1] - s[1], q[2] - s[2]};
    const float along = Dot(n, rel);
    float c[3];
    // The far end uses s + d itself, free of the rounding in n * length. A segment of no length
    // has n zero, so along is 0 and s is chosen.
    for (int k = 0; k < 3; ++k)
        c[k] = along <= 0.0f ? s[k] : along >= length ? s[k] + d[k] : s[k] + n[k] * along;
    const float diff[3] = {c[0] - q[0], c[1] - q[1], c[2] - q[2]};
    const float d2 = Dot(diff, diff);
    if (closest)
        std::memcpy(closest, c, sizeof c);
    return d2 > 0.0f ? std::sqrt(d2) : 0.0f;
}
