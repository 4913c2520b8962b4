/*
 * Works out where a display lies in the world and draws on it in display coordinates, with u and v
 * running from 0 to 1 and v downwards. ComputeSurface derives the origin, edges, normal and eye
 * offset, and has to run before the mapping, camera and drawing methods that read them. Quads and
 * discs go through DisplayToLocal into a batch under worldMatrix, while text, scene objects and
 * effects go through DisplayToWorld. Materials come from a global cache whose slots serve up to
 * two worlds; a cached texture belongs to one world and is released with it.
 */
#include "game/displays/DisplaySurface.h"

#include "game/displays/InteractiveDisplay.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/gui/GUIQuadVertex.h"

#include <cmath>
#include <cstring>

const char* const kDisplayInterlacePattern = "stuff/interactivedisplay/common/interlacepattern";
// The entries lie in their worlds' bump buffers, so a world's pointers have to be cleared by
// Display_ReleaseWorldTextures before its buffer is used again.
DisplayTextureEntry* gDisplayTextures[kDisplayTextureSlots];
// Null means the cache is off: lookups then return null and no material counts as cached.
// DisplayCaches_Init points it at the table below.
DisplayMaterialCache* gDisplayMaterials = nullptr;

namespace {
DisplayMaterialCache gMaterialTable;

// A cached material of another material pool (one set up again since) is
// no longer this cache's: its slot counts as empty.
bool InPool(const RYMTL* m)
{
    // Compares the address with the pool's present bounds and does not read through it, since the
    // record may be gone.
    return m && ryMtlPool.records && m >= ryMtlPool.records && m < ryMtlPool.records + ryMtlPool.count;
}
} // namespace
// While this is null, DrawText prints nothing but still counts its lines.
RyQFnt* gDisplayFont = nullptr;

namespace {

constexpr uint32_t kQuadFormat = 37; // position, colour, second colour, texture coordinates
constexpr uint32_t kDiscFormat = RY_VERTEX_FORMAT_PC;
constexpr float kViewShape = 1.6f;   // 16:10

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }
void Cross(float* out, const float* a, const float* b)
{
    // Worked out in a temporary, so out may be one of the inputs.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}
// Zero stays zero.
void Unit(float* out, const float* a)
{
    // The length is taken before anything is written, so a vector can be normalised in place.
    const float n = Length(a);
    for (int i = 0; i < 3; ++i)
        out[i] = n > 0.0f ? a[i] / n : 0.0f;
}
void Sub(float* out, const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}
void TransformPoint(float* out, const float* p, const float* m) // row vector times a 4x4 matrix
{
    const float r[3] = {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12], p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
                        p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
    std::memcpy(out, r, sizeof r);
}

const RYCAMERA& Camera() { return ryFrameState.currentCamera; }
float HalfFovTan()
{
    // A field of view without a finite tangent gives 0, which GetCameraView takes as no distance
    // at all.
    const float t = std::tan(Camera().fov * 0.5f);
    return std::isfinite(t) ? t : 0.0f;
}

// The lifted point of a frame (origin, edges, unit normal, eye relative to the origin).
void Lift(const float* origin, const float* edgeU, const float* edgeV, const float* normal, const float* eye, float u,
          float v, float layer, float out[3])
{
    // Moves the surface point along its line to the eye until it stands lift above the plane, so a
    // higher layer lies in front yet still covers the same spot on the screen. Since d has length
    // 1 and a share of along on the normal, lift * d / along rises by exactly lift: 0.05 for layer
    // 0 and 0.1 for layer 1. With the eye in the plane along is 0 and the point stays on the
    // surface.
    float p[3], d[3];
    for (int i = 0; i < 3; ++i)
        p[i] = u * edgeU[i] + v * edgeV[i];
    Sub(d, eye, p);
    Unit(d, d);
    const float along = Dot(d, normal);
    const float lift = 0.05f + 0.05f * layer;
    for (int i = 0; i < 3; ++i)
        out[i] = origin[i] + p[i] + (along != 0.0f ? lift * d[i] / along : 0.0f);
}

// A surface without width, height or normal has no usable frame, so the mappings return a fixed
// point for it.
bool Degenerate(const InteractiveDisplay& d)
{
    return d.extentU == 0.0f || d.extentV == 0.0f || Dot(d.normal, d.normal) == 0.0f;
}

// The caller form of a colour with red, green and blue scaled by the
// material's factors when it is not one of the cache's.
uint32_t Tinted(uint32_t r, uint32_t g, uint32_t b, uint32_t a, const RYMTL* material)
{
    // The cache creates its materials with colour factors of zero, so scaling by them would turn
    // everything black. A null material leaves the colour as given too.
    if (material && !Display_IsCachedMaterial(material)) {
        auto scale = [](uint32_t c, float f) {
            const float v = static_cast<float>(c) * f;
            // Clamped before the conversion, because turning a negative or too large float into an
            // unsigned integer is undefined.
            return v <= 0.0f ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v);
        };
        r = scale(r, material->colour[0]);
        g = scale(g, material->colour[1]);
        b = scale(b, material->colour[2]);
    }
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}

// The vertex words of a caller colour: the stored colour and the second
// colour's alpha byte.
void VertexColour(uint32_t colour, uint32_t* stored, uint8_t* alpha)
{
    *stored = RyPrimColour(colour, g_PrimContext[0].halveColours);
    // A caller's alpha counts 128 as full: 64 becomes 128, and 128 becomes 256, which is capped to
    // 255.
    const uint32_t a = (colour >> 24) * 2;
    *alpha = static_cast<uint8_t>(a > 255 ? 255 : a);
}

} // namespace

// ---- geometry ----------------------------------------------------------------

void InteractiveDisplay::ComputeSurface()
{
    // The corners run round the face: P[0] is the origin, P[1] lies along U, P[2] opposite and
    // P[3] along V. An object without a box is treated like no object, and the surface is then
    // placed from the camera.
    float P[4][3];
    float box[2][3];
    const bool boxed = screenObject && Display_ObjectBox(screenObject, box[0], box[1]);
    if (boxed) {
        const float dx = std::fabs(box[1][0] - box[0][0]), dy = std::fabs(box[1][1] - box[0][1]),
                    dz = std::fabs(box[1][2] - box[0][2]);
        // The thin axis picks the face: a thin x or z swaps y, else z.
        const int swapped = (dx < dy && dx < dz) || (dz < dx && dz < dy) ? 1 : 2;
        // P[1] and P[3] are the box's two extremes, and the other two corners trade the swapped
        // coordinate. A box from (-1, -1, 0) to (1, 1, 0) is thin in z and swaps y, giving P[0] =
        // (-1, 1, 0) and P[2] = (1, -1, 0).
        std::memcpy(P[1], box[1], sizeof P[1]);
        std::memcpy(P[3], box[0], sizeof P[3]);
        std::memcpy(P[0], box[0], sizeof P[0]);
        P[0][swapped] = box[1][swapped];
        std::memcpy(P[2], box[1], sizeof P[2]);
        P[2][swapped] = box[0][swapped];
        if (!Display_ObjectMatrix(screenObject, worldMatrix))
            std::memcpy(worldMatrix, RyMtxIdentity, sizeof worldMatrix);
    } else {
        // The whole view at the zoom distance.
        const float t = HalfFovTan();
        // These are camera-space coordinates. A centre of (0.5, 0.5) makes both offsets 0, so the
        // corners lie at 1.6t to either side and t above and below the axis.
        const float x0 = (2.0f * centre[0] - 1.0f) * kViewShape, y0 = -(2.0f * centre[1] - 1.0f), z = zoom;
        const float corners[4][3] = {{(-kViewShape - x0) * t, (1.0f - y0) * t, z},
                                     {(kViewShape - x0) * t, (1.0f - y0) * t, z},
                                     {(kViewShape - x0) * t, (-1.0f - y0) * t, z},
                                     {(-kViewShape - x0) * t, (-1.0f - y0) * t, z}};
        std::memcpy(P, corners, sizeof P);
        // With the camera's matrix as its own, the surface moves along with the view.
        std::memcpy(worldMatrix, Camera().world, sizeof worldMatrix);
    }
    // Swapping the ends of U turns U round and leaves V as it is, so the normal flips as well and
    // the surface faces the other way.
    if (mirrored) {
        float keep[3];
        std::memcpy(keep, P[0], sizeof keep), std::memcpy(P[0], P[1], sizeof keep), std::memcpy(P[1], keep, sizeof keep);
        std::memcpy(keep, P[2], sizeof keep), std::memcpy(P[2], P[3], sizeof keep), std::memcpy(P[3], keep, sizeof keep);
    }

    // The local frame.
    std::memcpy(localOrigin, P[0], sizeof P[0]);
    localOrigin[3] = 1.0f;
    // The local frame is kept next to the world one because the primitive batches take local
    // points and apply worldMatrix themselves.
    Sub(localEdgeU, P[1], P[0]);
    Sub(localEdgeV, P[3], P[0]);
    Cross(localNormal, localEdgeU, localEdgeV);
    Unit(localNormal, localNormal);
    localULength = Length(localEdgeU);
    localVLength = Length(localEdgeV);

    // The world frame.
    float W[4][3];
    for (int i = 0; i < 4; ++i)
        TransformPoint(W[i], P[i], worldMatrix);
    std::memcpy(origin, W[0], sizeof W[0]);
    origin[3] = 1.0f;
    Sub(edgeU, W[1], W[0]);
    Sub(edgeV, W[3], W[0]);
    Cross(normal, edgeU, edgeV);
    Unit(normal, normal);
    for (int i = 0; i < 3; ++i)
        centrePoint[i] = cameraTarget[i] = origin[i] + 0.5f * (edgeU[i] + edgeV[i]);
    // The camera's position is the translation row of its matrix. The offset is taken from the
    // surface's origin corner and not from its centre, as Lift expects.
    Sub(eyeOffset, &Camera().world[12], origin);
    extentU = Length(edgeU);
    extentV = Length(edgeV);
    // An eye exactly in the plane gives 0 and counts as not facing.
    facesCamera = Dot(normal, eyeOffset) > 0.0f ? 1 : 0;

    float corners[2][3];
    std::memcpy(corners[0], origin, sizeof corners[0]);
    // The corner opposite the origin, so the two projected points are the ends of the surface's
    // diagonal.
    for (int i = 0; i < 3; ++i)
        corners[1][i] = origin[i] + edgeU[i] + edgeV[i];
    float projected[2][3];
    RyViewProjectPoints(&Camera(), projected[0], corners[0], nullptr, 2);
    std::memcpy(projectedOrigin, projected[0], sizeof projected[0]);
    std::memcpy(projectedCorner, projected[1], sizeof projected[1]);

    // Text lies along the edges: x along U, up against V (v grows downwards),
    // and its forward axis into the surface, as the viewer looks, so that
    // the rotation keeps its handedness and the glyphs face the eye.
    float right[3], up[3], into[3];
    Unit(right, edgeU);
    for (int i = 0; i < 3; ++i) {
        up[i] = -edgeV[i];
        into[i] = -normal[i];
    }
    Unit(up, up);
    std::memcpy(textMatrix, RyMtxIdentity, sizeof textMatrix);
    std::memcpy(&textMatrix[0], right, sizeof right);
    std::memcpy(&textMatrix[4], up, sizeof up);
    std::memcpy(&textMatrix[8], into, sizeof into);

    // The eye in local axes (the transpose of the world rotation).
    const float* m = worldMatrix;
    for (int i = 0; i < 3; ++i)
        localEye[i] = eyeOffset[0] * m[i * 4 + 0] + eyeOffset[1] * m[i * 4 + 1] + eyeOffset[2] * m[i * 4 + 2];
    // Mapped back, the world height is localEye[0] * m[1] + localEye[1] * m[5] + localEye[2] *
    // m[9]. This solves that for localEye[1], which needs m[5] to be other than 0.
    if (IsEngaged() && m[5] != 0.0f) // mapped back, the eye keeps the eye offset's height
        localEye[1] = (eyeOffset[1] - localEye[0] * m[1] - localEye[2] * m[9]) / m[5];
}

void InteractiveDisplay::DisplayToWorld(float u, float v, float layer, float out[3]) const
{
    // A collapsed surface sends every point to its centre, whatever u, v and layer are.
    if (Degenerate(*this)) {
        std::memcpy(out, centrePoint, 3 * sizeof(float));
        return;
    }
    Lift(origin, edgeU, edgeV, normal, eyeOffset, u, v, layer, out);
}

void InteractiveDisplay::DisplayToLocal(float u, float v, float layer, float out[3]) const
{
    if (Degenerate(*this)) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The same lift as in DisplayToWorld with the local frame and the eye in local axes, so the
    // drawn geometry needs worldMatrix applied once.
    Lift(localOrigin, localEdgeU, localEdgeV, localNormal, localEye, u, v, layer, out);
}

void InteractiveDisplay::WorldToDisplay(const float q[3], float out[2]) const
{
    // Projects the point onto each edge separately, so its distance from the plane drops out. With
    // U = (2, 0, 0) and the origin at (-1, 1, 0), the world origin gives (0 + 2) / 4 = 0.5. The
    // result is not clamped: points beside the surface fall outside 0 to 1. An edge of no length
    // gives 0.
    const float uu = Dot(edgeU, edgeU), vv = Dot(edgeV, edgeV);
    out[0] = uu > 0.0f ? (Dot(edgeU, q) - Dot(edgeU, origin)) / uu : 0.0f;
    out[1] = vv > 0.0f ? (Dot(edgeV, q) - Dot(edgeV, origin)) / vv : 0.0f;
}

void InteractiveDisplay::GetCameraView(float* eye, float* target) const
{
    const float t = HalfFovTan();
    // The distance at which the surface's height fills the view, times zoom. A height of 2 seen
    // with a quarter-turn field of view has t = 1 and gives 1 at zoom 1. The height counts as at
    // least 0.01, and with t at 0 the eye lands on the centre.
    const float k = t > 0.0f ? (extentV > 0.01f ? extentV : 0.01f) / (2.0f * t) * zoom : 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (target)
            target[i] = cameraTarget[i];
        if (eye)
            eye[i] = centrePoint[i] + k * normal[i];
    }
}

void InteractiveDisplay::BlendCamera(float* eye, float* target)
{
    // A surface without a screen object is itself placed from the camera, so it must not steer the
    // camera in turn.
    if (!eye || !target || !screenObject || extentU < 0.001f || extentV < 0.001f)
        return;
    float wantEye[3], wantTarget[3];
    GetCameraView(wantEye, wantTarget);
    // Outside a transition there is no blend: an engaged display takes the view whole and any
    // other leaves it untouched.
    if (!InTransition()) {
        if (IsEngaged()) {
            std::memcpy(eye, wantEye, sizeof wantEye);
            std::memcpy(target, wantTarget, sizeof wantTarget);
        }
        return;
    }
    // Leaving runs the same path backwards: a stateTime of 0.25 gives t = 0.75, still close to the
    // display's view.
    float t = stateTime < 0.0f ? 0.0f : stateTime > 1.0f ? 1.0f : stateTime;
    if (!IsEngaged())
        t = 1.0f - t;
    // A cubic from the game's view to the display's, leaving along the game
    // camera's line of sight and arriving along the display's.
    float a[3], b[3];
    Sub(a, target, eye);
    Unit(a, a);
    Sub(b, wantTarget, wantEye);
    Unit(b, b);
    const float s = 1.0f - t;
    // Bezier weights that add up to 1. At t = 0 just the game's view counts, at t = 1 just the
    // display's, and at 0.5 they are 1/8, 3/8, 3/8 and 1/8. The inner control points lie one unit
    // along each line of sight.
    const float k0 = s * s * s, k1 = 3.0f * t * s * s, k2 = 3.0f * t * t * s, k3 = t * t * t;
    for (int i = 0; i < 3; ++i) {
        const float e = eye[i], g = target[i];
        eye[i] = k0 * e + k1 * (e + a[i]) + k2 * (wantEye[i] - b[i]) + k3 * wantEye[i];
        target[i] = k0 * g + k1 * (g + a[i]) + k2 * (wantTarget[i] - b[i]) + k3 * wantTarget[i];
    }
}

// ---- drawing -------------------------------------------------------------------

int32_t Display_ClipSegment(float a[3], float b[3])
{
    // Returns 1 when both ends lie beyond the same side of the unit square, 2 after moving one end
    // onto an edge, and 0 when nothing was changed. In the first and last case the points are left
    // as given.
    if ((a[0] > 1.0f && b[0] > 1.0f) || (a[1] > 1.0f && b[1] > 1.0f) || (a[0] < 0.0f && b[0] < 0.0f) ||
        (a[1] < 0.0f && b[1] < 0.0f))
        return 1;
    struct Edge {
        int axis;
        float at;
    };
    // Axis 1 is v, so the horizontal edges are tried before the vertical ones. The first edge
    // crossed is the one that is cut, and the call ends there.
    static const Edge kEdges[4] = {{1, 0.0f}, {1, 1.0f}, {0, 0.0f}, {0, 1.0f}};
    for (const Edge& e : kEdges) {
        const float da = a[e.axis] - e.at, db = b[e.axis] - e.at;
        if ((da < 0.0f) == (db < 0.0f) || da == db)
            continue;
        // The end on the outside of this edge moves onto it.
        const bool aOutside = e.at == 0.0f ? da < 0.0f : da > 0.0f;
        float* out = aOutside ? a : b;
        // The ends lie on different sides here, so the divisor is not 0. From v = 0.5 to 1.5
        // against the edge at 1, da is -0.5 and db 0.5, which gives f = 0.5, the middle.
        const float f = da / (da - db);
        float moved[3];
        for (int i = 0; i < 3; ++i)
            moved[i] = a[i] + f * (b[i] - a[i]);
        // Set outright, so that rounding cannot leave the point just off the edge.
        moved[e.axis] = e.at;
        std::memcpy(out, moved, sizeof moved);
        return 2;
    }
    return 0;
}

bool Display_ClipQuad(DisplayPoint* lo, DisplayPoint* hi)
{
    // Expects lo to be the smaller corner. A quad that only touches the square's border is still
    // accepted.
    if (lo->u > 1.0f || lo->v > 1.0f || hi->u < 0.0f || hi->v < 0.0f)
        return false;
    // Each side cut back to the square, its texture coordinate in proportion.
    auto cut = [](float& p, float& q, float& s, float& t, float at) {
        // p moves to at; s follows along the span p..q / s..t.
        if (q != p)
            s = s + (at - p) * (t - s) / (q - p);
        p = at;
    };
    // A quad from u = -0.5 to 0.5 with s from 0 to 1 now starts at u = 0 with s = 0.5, so the
    // picture is cropped and not squeezed.
    if (lo->u < 0.0f)
        cut(lo->u, hi->u, lo->s, hi->s, 0.0f);
    // The ends are handed over the other way round, since hi is the one that moves now. Using the
    // lo already cut is fine, because the cut kept the ratio between position and texture
    // coordinate.
    if (hi->u > 1.0f)
        cut(hi->u, lo->u, hi->s, lo->s, 1.0f);
    if (lo->v < 0.0f)
        cut(lo->v, hi->v, lo->t, hi->t, 0.0f);
    if (hi->v > 1.0f)
        cut(hi->v, lo->v, hi->t, lo->t, 1.0f);
    return true;
}

bool InteractiveDisplay::DrawQuad(const DisplayPoint& min, const DisplayPoint& max, uint32_t colour, RYMTL* material,
                                  float layer, uint16_t angle)
{
    DisplayPoint lo = min, hi = max;
    float corner[4][4]; // u, v, s, t: lo-lo, hi-lo, hi-hi, lo-hi
    // The clip works on upright rectangles, so a turned quad skips it and is drawn whole. False
    // tells the caller that nothing was drawn.
    if (angle == 0) {
        if (!Display_ClipQuad(&lo, &hi))
            return false;
    }
    const float base[4][4] = {{lo.u, lo.v, lo.s, lo.t}, {hi.u, lo.v, hi.s, lo.t}, {hi.u, hi.v, hi.s, hi.t},
                              {lo.u, hi.v, lo.s, hi.t}};
    std::memcpy(corner, base, sizeof corner);
    if (angle != 0) {
        // The turn is made with u stretched by the aspect, so both axes have the same unit and the
        // quad is not sheared. With an aspect of 2, a corner 0.1 to the side in u is 0.2 away, and
        // a quarter turn puts it 0.2 off in v.
        const float k = GetAspect();
        const float cu = 0.5f * (lo.u + hi.u), cv = 0.5f * (lo.v + hi.v);
        const float sn = Angle_Sin16(angle), cs = Angle_Cos16(angle);
        for (auto& c : corner) {
            const float dx = (c[0] - cu) * k, dy = c[1] - cv;
            c[0] = cu + (cs * dx - sn * dy) / (k != 0.0f ? k : 1.0f);
            c[1] = cv + sn * dx + cs * dy;
        }
    }
    RyPrimBegin(0, kQuadFormat, material, worldMatrix, 6, 0, 0, nullptr);
    uint32_t stored; // after the begin: the batch decides the half-colour mode
    uint8_t alpha;
    VertexColour(colour, &stored, &alpha);
    // Two triangles that share the diagonal from corner 0 to corner 2. Their six vertices have to
    // match the count given to RyPrimBegin.
    static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
    for (int i : kOrder) {
        float p[3];
        DisplayToLocal(corner[i][0], corner[i][1], layer, p);
        GUIQuad_Corner(p, stored, alpha, corner[i][2], corner[i][3]);
    }
    RyPrimEnd(0);
    return true;
}

void InteractiveDisplay::DrawFill(uint8_t r, uint8_t g, uint8_t b, RYMTL* material)
{
    RYMTL* m = material ? material : screenMaterial;
    // A fillAlpha of 1 gives 128, the full value for vertex colours; from about 2 on it is held at
    // 255 so it fits its byte.
    const float a = fillAlpha * 128.0f;
    const uint32_t alpha = a <= 0.0f ? 0u : a >= 255.0f ? 255u : static_cast<uint32_t>(a);
    DrawQuad(DisplayPoint{0.0f, 0.0f, 0.0f, 0.0f}, DisplayPoint{1.0f, 1.0f, 1.0f, 1.0f}, Tinted(r, g, b, alpha, m), m,
             depthLayer, 0);
}

void InteractiveDisplay::DrawSprite(const float c[2], float width, float height, uint32_t colour, RYMTL* material,
                                    float layer)
{
    const float k = GetAspect();
    // Width is measured in display heights like height, so equal values give a square. With an
    // aspect of 1.6, a width of 0.16 reaches 0.05 to either side in u.
    const float hw = width / (k != 0.0f ? k : 1.0f) / 2.0f, hh = height / 2.0f;
    DrawQuad(DisplayPoint{c[0] - hw, c[1] - hh, 0.0f, 0.0f}, DisplayPoint{c[0] + hw, c[1] + hh, 1.0f, 1.0f}, colour,
             material, layer, 0);
}

int32_t InteractiveDisplay::DrawDisc(const float c[2], float radius, int32_t segments, RYMTL* material, uint32_t colour)
{
    const int32_t n = segments < 3 ? 3 : segments;
    // The division rounds down, so the wedges may not quite close the circle and one more is
    // added: 4 segments give 4 wedges of 16384, while 7 give steps of 9362 that end at 65534, and
    // so 8 wedges.
    const int32_t step = 65536 / n;
    int32_t wedges = 0;
    for (int32_t a = 0; a < 65536; a += step)
        ++wedges; // the walk goes on while the wedge just drawn ends below a full turn
    const float k = GetAspect() != 0.0f ? GetAspect() : 1.0f;
    // The batch wants its vertex total up front, which is why the wedges were counted beforehand.
    RyPrimBegin(0, kDiscFormat, material, worldMatrix, static_cast<uint32_t>(wedges) * 3, 0, 0, nullptr);
    for (int32_t w = 0, a = 0; w < wedges; ++w, a += step) {
        float rim[2][3];
        float clipped[2][3];
        int32_t result[2];
        for (int e = 0; e < 2; ++e) {
            const uint32_t angle = static_cast<uint32_t>(a + e * step);
            // Only u is divided by the aspect, which keeps the disc round on a surface that is not
            // square.
            rim[e][0] = c[0] + radius * Angle_Cos16(angle) / k;
            rim[e][1] = c[1] + radius * Angle_Sin16(angle);
            rim[e][2] = 0.0f;
            // A fresh copy of the centre for each rim point, because the clip may move either end
            // of the segment.
            float from[3] = {c[0], c[1], 0.0f};
            std::memcpy(clipped[e], rim[e], sizeof rim[e]);
            result[e] = Display_ClipSegment(from, clipped[e]);
        }
        // The cut points are used only as a pair. When both results are 1 the clip moved nothing,
        // so the clipped points equal the rim.
        const bool useClipped = (result[0] == 2 && result[1] == 2) || (result[0] == 1 && result[1] == 1);
        const float* points[3] = {nullptr, useClipped ? clipped[0] : rim[0], useClipped ? clipped[1] : rim[1]};
        const float centre[3] = {c[0], c[1], 0.0f};
        points[0] = centre;
        for (const float* p : points) {
            float q[3];
            DisplayToLocal(p[0], p[1], depthLayer, q);
            RyPrimVertex(0, q, colour);
        }
    }
    RyPrimEnd(0);
    return wedges;
}

void InteractiveDisplay::DrawWorld()
{
    depthLayer = 0.0f;
    // Each row is a band 0.02 high with its value as the grey level, so row 3 covers v from 0.06
    // to 0.08. A row of 0 is left out rather than drawn black.
    for (int32_t i = 0; i < kDisplayNoiseRows; ++i) {
        const uint32_t n = noiseRows[i];
        if (!n)
            continue;
        DrawQuad(DisplayPoint{0.0f, 0.02f * float(i), 0.0f, 0.0f}, DisplayPoint{1.0f, 0.02f * float(i + 1), 1.0f, 1.0f},
                 Tinted(n, n, n, 128, noiseMaterial), noiseMaterial, depthLayer, 0);
    }
}

int32_t Display_WrapLine(const char* text, int32_t remaining, int32_t width)
{
    // The upper limit keeps a line within DrawText's buffer, and the lower one makes sure that its
    // loop moves on.
    if (width > kDisplayWrapLimit)
        width = kDisplayWrapLimit;
    if (width < 1)
        width = 1;
    int32_t n = remaining < width ? remaining : width;
    // "hello big world" at width 8 would end inside "big", so the walk back finds the space at
    // index 5 and returns 6: the line keeps its trailing space and the next starts at "big". A
    // word with no space before it is cut at the width.
    if (remaining >= width && text[width - 1] != ' ') {
        // Back to just after the last space, when one lies after the first character.
        for (int32_t i = width - 1; i > 0; --i)
            if (text[i] == ' ') {
                n = i + 1;
                break;
            }
    }
    return n;
}

// Returns the number of lines, also when only measuring or when there is no font, so a caller can
// learn the height first. Unwrapped text counts as one line; empty text counts as none when
// wrapped.
int32_t InteractiveDisplay::DrawText(const char* text, const float position[2], float size, uint32_t flags, uint8_t r,
                                     uint8_t g, uint8_t b, uint8_t a, int32_t wrapWidth, bool measureOnly)
{
    if (!text)
        return 0;
    const uint32_t colour = uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    // The size is a fraction of the display's height, and extentV turns it into world units.
    const float scale = GetTextScale() * extentV * size;
    auto print = [&](const char* line, float u, float v) {
        if (measureOnly || !gDisplayFont)
            return;
        float m[16];
        std::memcpy(m, textMatrix, sizeof m);
        // Only the translation changes from line to line; the rotation is the one ComputeSurface
        // built from the edges.
        DisplayToWorld(u, v, depthLayer, &m[12]);
        m[15] = 1.0f;
        // The world-text printer scales by 0.004 of what it is given.
        WorldText_Draw(gDisplayFont, line, 0.0f, 0.0f, 0, scale / 0.004f, scale / 0.004f, flags, colour, m, 0);
    };
    if (wrapWidth <= 0) {
        print(text, position[0], position[1]);
        return 1;
    }
    char line[kDisplayWrapLimit + 1];
    int32_t lines = 0;
    float v = position[1];
    int32_t remaining = static_cast<int32_t>(std::strlen(text));
    const char* at = text;
    while (remaining > 0) {
        // The length is at least 1 and at most remaining, so the loop ends exactly at the end of
        // the text.
        const int32_t n = Display_WrapLine(at, remaining, wrapWidth);
        std::memcpy(line, at, size_t(n));
        line[n] = '\0';
        print(line, position[0], v);
        v += size;
        ++lines;
        at += n;
        remaining -= n;
    }
    return lines;
}

void InteractiveDisplay::DrawSceneObject(const float position[2], float scale, const RyHSpecial* object,
                                         uint32_t count)
{
    if (!object)
        return;
    // Scaled, stood up by a quarter turn about x, then placed at the lifted point.
    float m[16];
    std::memcpy(m, RyMtxIdentity, sizeof m);
    // A full turn is 65536, so 16384 is the quarter: the object's y axis goes to z and its z axis
    // to minus y. The turn is about the world's x axis and does not follow the surface's edges.
    const float c = Angle_Cos16(16384), s = Angle_Sin16(16384);
    const float rows[3][3] = {{scale, 0.0f, 0.0f}, {0.0f, c * scale, s * scale}, {0.0f, -s * scale, c * scale}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(&m[i * 4], rows[i], sizeof rows[i]);
    DisplayToWorld(position[0], position[1], depthLayer, &m[12]);
    for (uint32_t i = 0; i < count; ++i)
        RySpecialDraw(object, m, nullptr);
}

void InteractiveDisplay::StartEffectAt(const float position[2], int32_t effectType)
{
    // -1 stands for no effect.
    if (effectType == -1)
        return;
    float p[3];
    DisplayToWorld(position[0], position[1], depthLayer, p);
    // A one-shot effect: the emitter start fills a free handle the display does not keep.
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, effectType, p, 0);
}

// ---- caches --------------------------------------------------------------------

void DisplayCaches_Init()
{
    // Forgets the entries without destroying their textures, so textures still loaded have to be
    // released by world first.
    std::memset(gDisplayTextures, 0, sizeof gDisplayTextures);
    gMaterialTable = DisplayMaterialCache{};
    gDisplayMaterials = &gMaterialTable;
}

void DisplayCaches_Reset()
{
    std::memset(gDisplayTextures, 0, sizeof gDisplayTextures);
    // Material lookups return null from here until DisplayCaches_Init runs again.
    gDisplayMaterials = nullptr;
    gDisplayFont = nullptr;
}

uint32_t Display_HashName(const char* name)
{
    // The 32-bit FNV-1a hash, which relies on unsigned wrap-around. A null name hashes like an
    // empty one. Case counts here, unlike in the texture lookup.
    uint32_t h = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); p && *p; ++p)
        h = (h ^ *p) * 16777619u;
    return h;
}

// Looks for a material of this kind by the hashes of texture and world, and creates one in the
// first empty slot when there is none to use. Returns null when the cache is off or full, or when
// no material could be created.
RYMTL* Display_GetCachedMaterial(const char* textureName, const char* worldName, uint8_t kind)
{
    DisplayMaterialCache* c = gDisplayMaterials;
    if (!c)
        return nullptr;
    const bool named = textureName && worldName;
    // A request without both names uses 1 for each hash, so such requests share one material per
    // kind.
    const uint32_t th = named ? Display_HashName(textureName) : 1u;
    const uint32_t wh = named ? Display_HashName(worldName) : 1u;
    int32_t empty = -1;
    for (int32_t i = 0; i < kDisplayMaterialSlots; ++i) {
        RYMTL* m = c->materials[i];
        // Stale slots are emptied during the walk, before m->layer is read, so a record outside
        // the pool is never touched and its slot can be filled again below.
        if (m && !InPool(m))
            m = c->materials[i] = nullptr;
        if (!m) {
            if (empty < 0)
                empty = i;
            continue;
        }
        if (m->layer != kind)
            continue;
        for (int user = 0; user < 2; ++user)
            if (c->worldHashes[i][user] == wh && c->textureHashes[i][user] == th)
                return m;
        // A second world shares the slot while it has no second user.
        const uint32_t firstWorld = c->worldHashes[i][0];
        // The second world may bring a texture of its own. A third world finds the second place
        // taken and goes on to another slot. The tests against 1 keep the nameless materials out
        // of this sharing.
        if (firstWorld != 1u && wh != 1u && wh != firstWorld && c->worldHashes[i][1] == 0 &&
            c->textureHashes[i][1] == 0) {
            c->worldHashes[i][1] = wh;
            c->textureHashes[i][1] = th;
            return m;
        }
    }
    if (empty < 0)
        return nullptr;
    RYMTL* m = RyMtlCreateBlend(1, kind);
    if (!m)
        return nullptr;
    // Tinted relies on these zeros going with the cache: it does not scale colours by the factors
    // of a cached material.
    m->colour[0] = m->colour[1] = m->colour[2] = 0.0f;
    m->textureId = 0;
    // Each field of the state word is cleared before it is set and the other bits are kept: bits
    // 22 and 23 become 0, bits 8 to 11 become 1 and bits 12 and 13 become 2. The update follows
    // once all fields are in place.
    m->stateA &= ~(3u << 22);
    m->stateA = (m->stateA & ~(15u << 8)) | (1u << 8);
    m->stateA = (m->stateA & ~(3u << 12)) | (2u << 12);
    RyMtlUpdate(m);
    c->materials[empty] = m;
    c->worldHashes[empty][0] = wh;
    c->textureHashes[empty][0] = th;
    return m;
}

bool Display_IsCachedMaterial(const RYMTL* material)
{
    if (!material || !gDisplayMaterials)
        return false;
    for (const RYMTL* m : gDisplayMaterials->materials)
        if (m == material && InPool(m))
            return true;
    return false;
}

int32_t Display_GetCachedTexture(const char* name, WorldInfo* world)
{
    if (!name || !name[0])
        return 0;
    // The world is part of the key, so two worlds using one name each load it and each can be
    // released alone. The name is compared without regard to case.
    for (DisplayTextureEntry* e : gDisplayTextures)
        if (e && e->world == world && e->id > 0 && RyStrICmp(e->name, name) == 0)
            return e->id;
    int32_t slot = -1;
    for (int32_t i = 0; i < kDisplayTextureSlots && slot < 0; ++i)
        if (!gDisplayTextures[i])
            slot = i;
    if (slot < 0 || !world || !world->bufferCursor)
        return 0;
    // Remembered so that a failed load can hand back the entry's space.
    uint8_t* const mark = world->bufferCursor;
    uint8_t* const end = world->bufferEnd;
    // Allocated before the load, so a full buffer cannot leave a loaded texture that no entry
    // owns.
    auto* entry = static_cast<DisplayTextureEntry*>(Game_BumpAlloc(&world->bufferCursor, &end, sizeof(DisplayTextureEntry)));
    if (!entry)
        return 0;
    const int32_t id = RyTexLoadFile(name);
    if (id <= 0) {
        world->bufferCursor = mark; // the bump space goes back
        return 0;
    }
    *entry = DisplayTextureEntry{world, id, name};
    gDisplayTextures[slot] = entry;
    return id;
}

void Display_ReleaseWorldTextures(WorldInfo* world)
{
    // Taken by reference so that the slot in the table itself is cleared. The entry's memory stays
    // in the world's buffer.
    for (DisplayTextureEntry*& e : gDisplayTextures) {
        if (!e || e->world != world)
            continue;
        // A handle that no longer resolves has nothing left to destroy, but its slot is freed all
        // the same.
        if (RyTexture* texture = RyTexFromHandle(e->id))
            RyTexDestroy(texture);
        e = nullptr;
    }
}

void Display_EnsureFont()
{
    RyQFnt* game = gFrameworkFonts.mainFont ? gFrameworkFonts.mainFont : ryQFntState.defaultFont;
    // Cloned at most once until the caches are reset. With no game font yet the pointer stays
    // null, and a later call tries again.
    if (!gDisplayFont && game)
        gDisplayFont = RyQFntClone(game, 0, RY_MTL_LAYER_TEXT, nullptr);
}
