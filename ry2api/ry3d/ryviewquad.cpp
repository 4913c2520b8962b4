/*
 * Writes line and triangle vertices through primitive context 0, and works out how much of a quad
 * in the world the camera sees. RySpriteUpdate drives the second part: RySpriteClipRect clips the
 * quad to the screen, casts a ray through each kept point back onto the quad's plane and turns the
 * hits into a range in the unit square, then RyQuadScreenRect projects the corners to a pixel
 * origin. The sprite functions replace a null camera by ryViewCamera, then by the frame state's
 * current camera.
 */
#include "ry2api/ry3d/ryviewquad.h"

#include "ry2api/ry3d/ryclippoly.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <utility>

RYMTL* ryViewQuadDefaultMaterial = nullptr;
uint8_t ryViewQuadDebug = 0;
uint32_t ryViewQuadsSeen = 0;
uint32_t ryViewQuadScreenWords[2] = {0, 0};
const RYCAMERA* ryViewCamera = nullptr;

namespace {

constexpr uint32_t kLineList = 2;
constexpr uint32_t kLineStrip = 3;
constexpr uint32_t kTriangleList = 0;
constexpr uint32_t kLineFormat = 37;
constexpr uint32_t kOutlineFormat = 5;
constexpr uint32_t kDiscFormat = 61;

// 0xAARRGGBB to the stored 0xAABBGGRR, halved first when the context asks.
uint32_t StoredColour(uint32_t c, uint32_t halve)
{
    // The shift pushes each channel's lowest bit into the channel below; the mask drops it, so
    // 0xFFFFFFFF halves to 0xFF7F7F7F with alpha kept.
    if (halve) c = (c & 0xFF000000u) | ((c >> 1) & 0x007F7F7Fu);
    // Alpha and green stay put while red and blue change places: 0x80102030 becomes 0x80302010.
    return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

// Doubles the alpha and caps it: 0x20 gives 0x40, and 0x80 or more gives 255.
uint8_t SecondAlpha(uint32_t alpha)
{
    const uint32_t a = 2 * (alpha & 0xFF);
    return static_cast<uint8_t>(a > 255 ? 255 : a);
}

void Put(uint8_t* at, const void* value, size_t bytes) { std::memcpy(at, value, bytes); }

const RYCAMERA* CameraOr(const RYCAMERA* camera)
{
    if (camera) return camera;
    return ryViewCamera ? ryViewCamera : &ryFrameState.currentCamera;
}

// Row vector times matrix, with the translation in elements 12 to 14 weighted by p[3]. With a
// matrix, p must therefore hold four floats; without one only three are copied. Just three floats
// are written to out.
void TransformPoint(float* out, const float* p, const float* m)
{
    if (!m) {
        std::memcpy(out, p, sizeof(float) * 3);
        return;
    }
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    std::memcpy(out, r, sizeof r);
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Runs a whole RyPrimBegin to RyPrimEnd pass on context 0, so it belongs between passes, not
// inside one.
void WhiteLine(const float* a, const float* b)
{
    RyLineVertex v[2] = {};
    std::memcpy(v[0].position, a, sizeof v[0].position);
    std::memcpy(v[1].position, b, sizeof v[1].position);
    v[0].colour = v[1].colour = 0xFFFFFFFFu;
    RyPrimDrawLine(v, nullptr, nullptr);
}

void Cross3(const float* p, float h)
{
    for (int axis = 0; axis < 3; ++axis) {
        float a[3] = {p[0], p[1], p[2]}, b[3] = {p[0], p[1], p[2]};
        a[axis] -= h;
        b[axis] += h;
        WhiteLine(a, b);
    }
}

// A closed outline of four points as a five-vertex line strip.
void Outline(const float pts[4][3], const float* matrix)
{
    RyPrimBegin(kLineStrip, kOutlineFormat, nullptr, matrix, 5, 0, 0, nullptr);
    // Read after RyPrimBegin, since the halving depends on the material of the batch being opened.
    const uint32_t colour = g_PrimContext[0].halveColours ? 0xFF7F7F7Fu : 0xFFFFFFFFu;
    for (int i = 0; i < 5; ++i) {
        RyPrimContext& c = g_PrimContext[0];
        if (!c.format || !c.write) break;
        // The mask takes the fifth vertex back to point 0, which closes the strip.
        Put(c.write + c.format->position, pts[i & 3], sizeof(float) * 3);
        if (c.format->colour) Put(c.write + c.format->colour, &colour, 4);
        RyPrimVertexDone(0);
    }
    RyPrimEnd(0);
}

// The camera ray through view-plane point (x, y), shifted by the offset.
void Ray(float* out, const RYCAMERA* cam, float x, float y, const float* offset)
{
    const float* right = cam->world;
    const float* up = cam->world + 4;
    const float* fwd = cam->world + 8;
    const float sx = cam->tangents[0], sy = cam->tangents[1];
    // The tangents turn a screen position into a slope: with a tangent of 1 and unit axes, x = 1
    // leans the ray 45 degrees towards right.
    float rx = x * sx, ry = y * sy;
    if (offset) {
        rx += -2.0f * offset[0] * sx;
        ry += 2.0f * offset[1] * sy;
    }
    for (int j = 0; j < 3; ++j) out[j] = fwd[j] + rx * right[j] + ry * up[j];
    // Unit length makes t in HitPlane a distance; a zero vector is left as it is.
    const float l2 = Dot3(out, out);
    if (l2 > 0.0f) {
        const float l = std::sqrt(l2);
        for (int j = 0; j < 3; ++j) out[j] /= l;
    }
}

// Solves n.(origin + t * ray) + d = 0. For n = (0, 0, 1), d = -5, an origin at zero and a ray
// along +z, t is 5 and the hit is (0, 0, 5). A ray parallel to the plane, or a zero normal,
// returns false and leaves hit unwritten.
bool HitPlane(float* hit, const float* origin, const float* ray, const float* n, float d)
{
    const float den = Dot3(n, ray);
    if (den == 0.0f) return false;
    const float t = -(Dot3(n, origin) + d) / den;
    for (int j = 0; j < 3; ++j) hit[j] = origin[j] + t * ray[j];
    return true;
}

} // namespace

// Needs two vertices. An attribute offset of zero is taken to mean that the format lacks it, so
// its write is skipped, while position is written regardless. The result is 1 even if the context
// offered nowhere to write.
int32_t RyPrimDrawLine(const RyLineVertex* vertices, RYMTL* material, const float* matrix)
{
    RyPrimBegin(kLineList, kLineFormat, material, matrix, 2, 0, 0, nullptr);
    RyPrimContext& c = g_PrimContext[0];
    for (int i = 0; i < 2; ++i) {
        if (!c.format || !c.write) break;
        const RyLineVertex& v = vertices[i];
        if (c.format->colour) {
            const uint32_t stored = StoredColour(v.colour, c.halveColours);
            Put(c.write + c.format->colour, &stored, 4);
        }
        // Only the fourth byte of the normal is set; the three direction bytes are not written
        // here.
        if (c.format->normal) c.write[c.format->normal + 3] = SecondAlpha(v.colour >> 24);
        if (c.format->texcoord) {
            const float uv[2] = {v.u, v.v};
            Put(c.write + c.format->texcoord, uv, sizeof uv);
        }
        Put(c.write + c.format->position, v.position, sizeof v.position);
        RyPrimVertexDone(0);
    }
    RyPrimEnd(0);
    return 1;
}

int32_t RyQuadScreenRect(RyViewQuad* quad, const RYCAMERA* camera, const float* matrix, const float corners[4][4],
                         uint32_t, uint32_t, const float* offset)
{
    if (!quad || !camera) return 0;
    float lo[2] = {1e30f, 1e30f};
    for (int i = 0; i < 4; ++i) {
        float w[3];
        TransformPoint(w, corners[i], matrix);
        const float* m = camera->viewProj;
        float p[4];
        for (int j = 0; j < 4; ++j) p[j] = w[0] * m[j] + w[1] * m[4 + j] + w[2] * m[8 + j] + m[12 + j];
        // Tested before the divide; the negated comparison also turns away NaN. The quad is not
        // written until all four corners have passed, so a 0 leaves its old origin.
        if (!(p[3] > 0.0f)) return 0;
        float x = p[0] / p[3], y = p[1] / p[3];
        if (offset) {
            x += offset[0];
            y += offset[1];
        }
        lo[0] = x < lo[0] ? x : lo[0];
        lo[1] = y < lo[1] ? y : lo[1];
    }
    // Screen pixels, y down.
    const float width = static_cast<float>(ryFrameState.surfaceWidth);
    const float height = static_cast<float>(ryFrameState.surfaceHeight);
    // Smallest x and smallest y, so the lower left of the bounds. With lo = (-0.5, -0.5) on a 1280
    // by 720 surface this gives (320, 540).
    quad->screenOrigin[0] = static_cast<int32_t>((lo[0] * 0.5f + 0.5f) * width);
    quad->screenOrigin[1] = static_cast<int32_t>((0.5f - lo[1] * 0.5f) * height);
    return 1;
}

// Draws the quad as a fan of 32 triangles of radius 0.5 about the origin of its object space. With
// a matrix, the enclosing unit square must project fully in front of the eye or nothing is drawn;
// without one, screenOrigin comes from the defaults.
void RySpriteDrawRadial(RyViewQuad* quad, const float* matrix, float opacity, int32_t mirror, int32_t reverse)
{
    if (!quad) return;
    if (!matrix) {
        quad->screenOrigin[0] = quad->screenDefaults[0];
        quad->screenOrigin[1] = quad->screenDefaults[1];
    } else {
        static const float kUnit[4][4] = {{-0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 1}, {-0.5f, 0.5f, 0, 1}};
        if (!RyQuadScreenRect(quad, CameraOr(nullptr), matrix, kUnit, ryViewQuadScreenWords[0], ryViewQuadScreenWords[1],
                              nullptr))
            return;
    }
    // Opacity 1 maps to 128 (0x80), which SecondAlpha then raises to 255. Only the low byte is
    // kept, so an opacity of 2 would wrap to 0.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(opacity * 128.0f)) & 0xFF;
    float ua = quad->texOrigin[0], ub = quad->texOrigin[0] + quad->texSize[0];
    if (mirror) std::swap(ua, ub);
    const float v0 = quad->texOrigin[1], vs = quad->texSize[1];

    RyPrimBegin(kTriangleList, kDiscFormat, quad->material ? quad->material : ryViewQuadDefaultMaterial, matrix, 96, 0,
                0, nullptr);
    RyPrimContext& c = g_PrimContext[0];
    const uint32_t colour = (alpha << 24) | (c.halveColours ? 0x404040u : 0x808080u);
    const uint8_t normal[4] = {0x7F, 0x7F, 0xFE, SecondAlpha(alpha)};
    const uint8_t tangent[4] = {0xFE, 0x7F, 0x7F, 0};
    auto vertex = [&](const float* pos, float u, float v) {
        if (!c.format || !c.write) return;
        Put(c.write + c.format->position, pos, sizeof(float) * 3);
        if (c.format->colour) Put(c.write + c.format->colour, &colour, 4);
        if (c.format->normal) Put(c.write + c.format->normal, normal, 4);
        if (c.format->tangent) Put(c.write + c.format->tangent, tangent, 3);
        if (c.format->texcoord) {
            const float uv[2] = {u, v};
            Put(c.write + c.format->texcoord, uv, sizeof uv);
        }
        RyPrimVertexDone(0);
    };
    const float centre[3] = {0, 0, 0};
    const float cu = (ua + ub) * 0.5f, cv = v0 + vs * 0.5f;
    // Triangle 0 joins the centre, this point and the first rim point (0, 0.5, 0). All three lie
    // on the y axis, so it covers no area and its odd start values do not show.
    float prev[3] = {0, 1, 0}, prevU = 0.0f, prevV = 1.0f;
    for (int i = 0; i < 32; ++i) {
        // Thirty-two points make 31 steps round the circle. The last angle is 6.284, just past a
        // full turn, so the rim closes without a gap.
        float a = (i * 3.142f + i * 3.142f) / 31.0f;
        if (reverse) a = -a;
        const float s = RySinRadians(a), co = RySinRadians(a + 1.5707964f);
        const float pos[3] = {0.5f * s, 0.5f * co, 0.0f};
        const float u = ua + (ub - ua) * (0.5f * s + 0.5f);
        // Texture v runs down while y runs up: the top of the rim (co = 1) gets v0 and the bottom
        // gets v0 + vs.
        const float v = v0 + vs * (0.5f - 0.5f * co);
        vertex(centre, cu, cv);
        vertex(prev, prevU, prevV);
        vertex(pos, u, v);
        std::memcpy(prev, pos, sizeof prev);
        prevU = u;
        prevV = v;
    }
    RyPrimEnd(0);
}

// Needs corners in order round the quad, as corner 0 and its neighbours 1 and 3 span the plane and
// the unit square. The result counts the points left after clipping, not the rays that hit.
int32_t RySpriteClipRect(RyViewQuad* quad, const float* matrix, const float corners[4][4], const RYCAMERA* camera,
                         const float* offset)
{
    if (!quad || !corners) return 0;
    const RYCAMERA* cam = CameraOr(camera);
    float P[4][4];
    for (int i = 0; i < 4; ++i) {
        TransformPoint(P[i], corners[i], matrix);
        // TransformPoint writes three floats, and the clipper is handed four per point.
        P[i][3] = 1.0f;
    }
    const float e0[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
    const float e1[3] = {P[3][0] - P[0][0], P[3][1] - P[0][1], P[3][2] - P[0][2]};
    float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
    const float l2 = Dot3(n, n);
    if (l2 > 0.0f) {
        const float l = std::sqrt(l2);
        for (float& x : n) x /= l;
    } else {
        n[0] = n[1] = n[2] = 0.0f;
    }
    // Rows are the two edges, the normal and corner 0. The inverse therefore takes a world point
    // to quad coordinates, with corner 0 at (0, 0), corner 1 at (1, 0) and corner 3 at (0, 1).
    const float frame[16] = {e0[0], e0[1], e0[2], 0, e1[0], e1[1], e1[2], 0, n[0], n[1], n[2], 0,
                             P[0][0], P[0][1], P[0][2], 1};
    float toQuad[16];
    RyMtxInvertAffine(toQuad, frame);
    const float d = -Dot3(n, P[0]);

    if (ryViewQuadDebug) {
        const float pts[4][3] = {{P[0][0], P[0][1], P[0][2]}, {P[1][0], P[1][1], P[1][2]},
                                 {P[2][0], P[2][1], P[2][2]}, {P[3][0], P[3][1], P[3][2]}};
        Outline(pts, nullptr);
    }

    float kept[32][4];
    int32_t keptCount = 0;
    if (!RyClipPolygonToScreen(4, P, &keptCount, kept, cam, offset) || keptCount <= 0) return 0;

    const float* eye = cam->world + 12;
    if (ryViewQuadDebug) {
        float ray[3], hit[3];
        Ray(ray, cam, 0.0f, 0.0f, offset);
        if (HitPlane(hit, eye, ray, n, d)) Cross3(hit, 0.01f);
    }
    // Starts inverted, so the first hit sets both ends. If no ray hits, the clamp below leaves lo
    // at 1 and hi at 0, a width of -1 that cannot replace a stored width of zero or more.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int32_t k = 0; k < keptCount; ++k) {
        float ray[3], hit[4];
        Ray(ray, cam, kept[k][0], kept[k][1], offset);
        if (!HitPlane(hit, eye, ray, n, d)) continue;
        // Lets toQuad apply its translation in TransformPoint.
        hit[3] = 1.0f;
        if (ryViewQuadDebug) Cross3(hit, 0.1f);
        float q[3];
        TransformPoint(q, hit, toQuad);
        for (int j = 0; j < 3; ++j) {
            lo[j] = q[j] < lo[j] ? q[j] : lo[j];
            hi[j] = q[j] > hi[j] ? q[j] : hi[j];
        }
    }
    for (int j = 0; j < 3; ++j) {
        lo[j] = lo[j] < 0.0f ? 0.0f : lo[j] > 1.0f ? 1.0f : lo[j];
        hi[j] = hi[j] < 0.0f ? 0.0f : hi[j] > 1.0f ? 1.0f : hi[j];
    }
    // Start and width change together, and only for a wider range; this is not a union. With 0 to
    // 0.5 stored, a range of 0.2 to 0.6 is dropped because 0.4 is narrower. The vertical pair is
    // judged separately.
    if (hi[0] - lo[0] > quad->visible[2]) {
        quad->visible[0] = lo[0];
        quad->visible[2] = hi[0] - lo[0];
    }
    if (hi[1] - lo[1] > quad->visible[3]) {
        quad->visible[1] = lo[1];
        quad->visible[3] = hi[1] - lo[1];
    }
    if (hi[0] < lo[0] || hi[1] < lo[1] || !ryViewQuadDebug) return keptCount;
    const float rect[4][3] = {{quad->visible[0], quad->visible[1], 0},
                              {quad->visible[0] + quad->visible[2], quad->visible[1], 0},
                              {quad->visible[0] + quad->visible[2], quad->visible[1] + quad->visible[3], 0},
                              {quad->visible[0], quad->visible[1] + quad->visible[3], 0}};
    // The rectangle is in quad coordinates, and frame as the matrix carries it back into the
    // world.
    Outline(rect, frame);
    return keptCount;
}

// Marks the quad active and counts it only when some of it survives clipping; otherwise active and
// the origin keep their values. Each successful call counts, so updating one quad twice adds two.
void RySpriteUpdate(RyViewQuad* quad, const float* matrix, const float corners[4][4], const RYCAMERA* camera,
                    const float* offset)
{
    if (!quad) return;
    if (RySpriteClipRect(quad, matrix, corners, camera, offset) < 1) return;
    if (matrix && corners) {
        // The result is not used: a quad with a corner behind the eye still counts as seen, with
        // its earlier origin.
        RyQuadScreenRect(quad, CameraOr(camera), matrix, corners, ryViewQuadScreenWords[0], ryViewQuadScreenWords[1],
                         offset);
    } else {
        quad->screenOrigin[0] = quad->screenDefaults[0];
        quad->screenOrigin[1] = quad->screenDefaults[1];
    }
    ++ryViewQuadsSeen;
    quad->active = 1;
}
