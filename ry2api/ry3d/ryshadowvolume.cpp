/*
 * Projects meshes, ellipsoids, cylinders and capsules along the light into wall quads for the
 * stencil pass. The builders share ryShadowBuild: RyShadowVolumeBegin points it at a buffer, then
 * each shape transforms its outline by the matrix, reserves room through BeginShape and writes its
 * edges through Extrude and Put. RyShadowSetDirection must run before an ellipsoid is built for
 * that direction, because the ellipsoid takes its outline from the circle table. Meshes and
 * capsules use only the dir passed to them.
 */
#include "ry2api/ry3d/ryshadowvolume.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

RyShadowBuild ryShadowBuild;

namespace {

// Room for the shape's edges; a batch entry while the list has room.
bool BeginShape(uint32_t edges)
{
    RyShadowBuild& b = ryShadowBuild;
    // The index test comes before the subtraction, which would otherwise wrap, and the 64-bit
    // product keeps a huge edge count from overflowing. Put does no check of its own, so a caller
    // must extrude no more edges than it asked for here.
    if (!b.vertices || b.vertexIndex > b.capacity || uint64_t(edges) * 6 > b.capacity - b.vertexIndex)
        return false;
    // A full batch list does not reject the shape: its quads are still written, just without an
    // entry.
    if (b.batchCount < RY_SHADOW_BATCHES_MAX) {
        b.batchFirst[b.batchCount] = b.vertexIndex;
        b.batchEdges[b.batchCount] = edges;
        ++b.batchCount;
    }
    return true;
}

void Put(const float* v)
{
    float* at = ryShadowBuild.vertices + size_t(ryShadowBuild.vertexIndex) * 3;
    at[0] = v[0];
    at[1] = v[1];
    at[2] = v[2];
    ++ryShadowBuild.vertexIndex;
}

void Extrude(const float* a, const float* b, const float* d)
{
    // The direction is not normalised here, so a wall's length is extrusion times the length of d:
    // 5 with a unit direction and the default extrusion.
    const float L = ryShadowBuild.extrusion;
    const float a2[3] = {a[0] + L * d[0], a[1] + L * d[1], a[2] + L * d[2]};
    const float b2[3] = {b[0] + L * d[0], b[1] + L * d[1], b[2] + L * d[2]};
    Put(a);
    Put(a2);
    Put(b2);
    Put(a);
    Put(b2);
    Put(b);
}

// (p + v) x M - c.
void AxisThrough(float* out, const float* p, const float* v, const float* m, const float* c)
{
    // With c = p x M, the subtraction removes the centre and the matrix's translation, leaving v
    // only rotated and scaled.
    const float q[3] = {p[0] + v[0], p[1] + v[1], p[2] + v[2]};
    RyVecMtxMul(out, q, m);
    out[0] -= c[0];
    out[1] -= c[1];
    out[2] -= c[2];
}

// c + ka A + ks S + ku U.
void Point(float* out, const float* c, float ka, const float* A, float ks, const float* S, float ku, const float* U)
{
    for (int i = 0; i < 3; ++i)
        out[i] = c[i] + ka * A[i] + ks * S[i] + ku * U[i];
}

// 65536 units make a full turn, so the factor is 65536 / (2 pi). The mask wraps negative angles:
// -pi/2 gives about -16384, which becomes about 49152.
int32_t Units(float radians) { return static_cast<int32_t>(RyTruncToInt64(radians * 10430.378f) & 0xFFFF); }

} // namespace

void RyShadowVolumeBegin(float* vertices, uint32_t capacity)
{
    ryShadowBuild.vertices = vertices;
    // A null buffer gets capacity 0, so BeginShape then refuses any shape that has edges.
    ryShadowBuild.capacity = vertices ? capacity : 0;
    ryShadowBuild.vertexIndex = 0;
    ryShadowBuild.batchCount = 0;
}

void RyShadowSetDirection(float* dir)
{
    // Both lengths and both angles are taken before dir is overwritten below. A vertical direction
    // has yaw 0, since atan2(0, 0) is 0.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    const float horizontal = std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]);
    const int32_t yaw = Units(std::atan2(dir[0], dir[2]));
    const int32_t pitch = Units(std::atan2(dir[1], horizontal));
    const float sy = RySinAngle(yaw), cy = RyCosAngle(yaw), sp = RySinAngle(pitch), cp = RyCosAngle(pitch);
    dir[0] = sy * cp * len;
    dir[1] = sp * len;
    dir[2] = cy * cp * len;
    // Two unit vectors perpendicular to the direction and to each other. The
    // circle turns clockwise as the light sees it, as the cylinder's and the
    // capsule's outlines do: the volumes' walls then face outward as the
    // stencil pass counts them.
    const float right[3] = {cy, 0.0f, -sy};
    const float up[3] = {-sy * sp, cp, -cy * sp};
    for (int k = 0; k < 8; ++k) {
        // 8192 units are an eighth of a turn. Subtracting the up term sets the turning sense;
        // adding it would reverse the ellipsoid's walls.
        const float c = RyCosAngle(k * 8192), s = RySinAngle(k * 8192);
        for (int i = 0; i < 3; ++i)
            ryShadowBuild.circle[k][i] = c * right[i] - s * up[i];
    }
}

void RyShadowVolumeMesh(const float* matrix, const RyShadowFace* faces, const RyShadowMeshVertices* block,
                        const float* dir)
{
    if (!faces || !block || !block->vertices)
        return;
    uint32_t first = 0;
    for (int32_t f = 0; f < block->faceCount; ++f) {
        const RyShadowFace& face = faces[f];
        const uint32_t count = face.vertexCount;
        // first never passes vertexCount, as it grows only after this test. With 6 vertices and
        // two faces of 4, the second face finds 4 > 2 and ends the mesh; quads already written
        // stay.
        if (count > block->vertexCount - first || first > block->vertexCount)
            return; // the faces run past the vertices
        const float* v = block->vertices + size_t(first) * 4;
        // Advanced before the lit test, so that a skipped face still uses up its vertices and the
        // next face starts at its own.
        first += count;
        float n[3];
        RyVecMtxRotate(n, face.normal, matrix);
        // Only the sign matters, so the normal need not be of unit length. A face edge-on to the
        // light gives 0 and is extruded.
        if (n[0] * dir[0] + n[1] * dir[1] + n[2] * dir[2] > 0.0f)
            continue; // lit
        // A face that does not fit is passed over, and a later one with fewer edges may still fit.
        if (count == 0 || !BeginShape(count))
            continue;
        for (uint32_t j = 0; j < count; ++j) {
            const uint32_t k = j + 1 == count ? 0 : j + 1;
            float a[3], b[3];
            RyVecMtxMul(a, v + size_t(j) * 4, matrix);
            RyVecMtxMul(b, v + size_t(k) * 4, matrix);
            Extrude(a, b, dir);
        }
    }
}

void RyShadowVolumeEllipsoid(const RyShadowEllipsoid* shape, const float* matrix, const float* dir)
{
    float c[3], e[3][3], inv[3];
    RyVecMtxMul(c, shape->centre, matrix);
    for (int i = 0; i < 3; ++i) {
        AxisThrough(e[i], shape->centre, shape->axis[i], matrix, c);
        const float len = std::sqrt(e[i][0] * e[i][0] + e[i][1] * e[i][1] + e[i][2] * e[i][2]);
        // An axis of zero length gets 0 instead of a division by zero and adds nothing to the
        // outline.
        inv[i] = len > 0.0f ? 1.0f / len : 0.0f;
    }
    if (!BeginShape(8))
        return;
    float p[8][3];
    for (int k = 0; k < 8; ++k) {
        const float* t = ryShadowBuild.circle[k];
        for (int a = 0; a < 3; ++a)
            p[k][a] = c[a];
        for (int i = 0; i < 3; ++i) {
            // The circle vector's component along the unit axis, which then scales the full axis.
            // For perpendicular axes this puts the point on the surface: a sphere of radius 2
            // gives c + 2t.
            const float w = (e[i][0] * t[0] + e[i][1] * t[1] + e[i][2] * t[2]) * inv[i];
            for (int a = 0; a < 3; ++a)
                p[k][a] += e[i][a] * w;
        }
    }
    for (int k = 0; k < 8; ++k)
        Extrude(p[k], p[(k + 1) & 7], dir);
}

void RyShadowVolumeCapsule(const RyShadowCapsule* shape, const float* matrix, const float* dir)
{
    float c[3], A[3], B[3], C[3], s[3];
    RyVecMtxMul(c, shape->centre, matrix);
    AxisThrough(A, shape->centre, shape->axis[0], matrix, c);
    AxisThrough(B, shape->centre, shape->axis[1], matrix, c);
    AxisThrough(C, shape->centre, shape->axis[2], matrix, c);
    // The sideways direction of the outline, perpendicular to both the long axis and the light. If
    // the two are parallel, s stays zero, r becomes 0 and the outline collapses onto A and -A.
    RyVecCross(s, A, dir);
    const float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (float& v : s)
        v = sl > 0.0f ? v / sl : 0.0f;
    const float bs = B[0] * s[0] + B[1] * s[1] + B[2] * s[2];
    const float cs = C[0] * s[0] + C[1] * s[1] + C[2] * s[2];
    // Half-width of the cross-section spanned by B and C, measured along s. With B = (0, 1, 0), C
    // = (0, 0, 1) and s = (0, 0, -1), bs is 0, cs is -1 and r is 1.
    const float r = std::sqrt(bs * bs + cs * cs);
    const float S[3] = {r * s[0], r * s[1], r * s[2]};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    if (!(shape->flags & RY_SHADOW_CAPSULE)) {
        if (!BeginShape(4))
            return;
        // The corners run round the rectangle, so that consecutive ones share an edge and the
        // walls keep one winding.
        float p[4][3];
        Point(p[0], c, 1, A, 1, S, 0, zero);
        Point(p[1], c, -1, A, 1, S, 0, zero);
        Point(p[2], c, -1, A, -1, S, 0, zero);
        Point(p[3], c, 1, A, -1, S, 0, zero);
        for (int k = 0; k < 4; ++k)
            Extrude(p[k], p[(k + 1) & 3], dir);
        return;
    }
    const float al = std::sqrt(A[0] * A[0] + A[1] * A[1] + A[2] * A[2]);
    const float u = al > 0.0f ? r / al : 0.0f;
    // The long axis rescaled to length r, which makes the caps round: A = (3, 0, 0) and r = 1 put
    // the tip at A + U = (4, 0, 0).
    const float U[3] = {A[0] * u, A[1] * u, A[2] * u};
    if (!BeginShape(10))
        return;
    // The outline runs down the +S side, round the cap at -A, back along the -S side and round the
    // cap at A. The h entries are the 45 degree points of each half circle, and the last point
    // joins the first.
    constexpr float h = 0.707f;
    // (A, S, U) coefficients of the outline.
    static const float k[10][3] = {{1, 1, 0},   {-1, 1, 0},  {-1, h, -h}, {-1, 0, -1}, {-1, -h, -h},
                                   {-1, -1, 0}, {1, -1, 0},  {1, -h, h},  {1, 0, 1},   {1, h, h}};
    float p[10][3];
    for (int i = 0; i < 10; ++i)
        Point(p[i], c, k[i][0], A, k[i][1], S, k[i][2], U);
    for (int i = 0; i < 10; ++i)
        Extrude(p[i], p[(i + 1) % 10], dir);
}
