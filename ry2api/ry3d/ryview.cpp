/*
 * Holds the view records, the viewport and the visibility tests that run against a camera and the
 * current view's clip plane. The setters write into the view that ryCurrentView names, while
 * RyViewSelect keeps a separate index and ties the bound render target to the chosen view. A
 * viewport change builds the adjustment matrix in ryFrameState and copies the current camera's
 * matrices into ryRenderState. Points are row vectors multiplied from the left, with the
 * translation in elements 12 to 14. The results differ in sense: the sphere tests return 1 for
 * culled, the box tests 1 for visible.
 */
#include "ry2api/ry3d/ryview.h"

#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

#include <cfloat>
#include <cmath>
#include <cstring>

RYVIEW ryViewTable[RY_VIEW_COUNT];
int32_t ryCurrentView = 0;
// Set by RyViewSelect, which leaves ryCurrentView alone; -1 until a view has been selected.
int32_t rySelectedView = -1;
int32_t ryScreenWidth = 640;
int32_t ryScreenHeight = 480;
int32_t ryCurrentRenderTarget = 0;
RyViewLightMasks ryViewLightMasks[RY_VIEW_COUNT];
RyViewportState ryViewportState = {{0, 0}, {1, 1}, {0, 1}, {0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, 1},
                                   {0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, 1}, 0};
float ryViewportSecondMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
uint8_t ryViewJointBoxSwitch = 0;
uint8_t ryViewJointBoxIndex = 0;
RYCAMERA ryViewAltCamera;
int32_t ryViewAltCameraWord = 0;
float ryViewBoundsInverse[16];
// With these start values the clamp in RyViewProjectBounds leaves finite results as they are.
float ryViewBoundsLo[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
float ryViewBoundsHi[3] = {FLT_MAX, FLT_MAX, FLT_MAX};

namespace {
// The views hold their start-up values before the engine's first call.
const bool g_viewsReady = (RyViewInit(), true);
} // namespace

namespace {

// An index outside the table falls back to view 0, so callers get a usable record in every case.
RYVIEW& Current() { return ryViewTable[ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0]; }

// Picks the current view's clip plane in the space the caller tests in: form 0 is view space, 1
// homogeneous clip space, anything else clipWorld. When it returns false the plane pointer is not
// written, so it must not be read.
bool ClipActive(float const** plane, int form)
{
    const RYVIEW& v = Current();
    // Pass kinds 8 and 9 (idle) ignore the clip plane even when it is enabled.
    if (v.passKind > 7 || !v.clipEnabled) return false;
    *plane = form == 0 ? v.clipView : form == 1 ? v.clipClip : v.clipWorld;
    return true;
}

// Only the switches and the camera-blur values are reset; the other parameters of each effect keep
// their last values.
void ClearPostEffects(RYVIEW& v)
{
    v.bloom.head.enabled = 0;
    v.exposure.head.enabled = 0;
    v.dof.head.enabled = 0;
    v.cameraBlur.on = 0;
    v.cameraBlur.suppress = 0;
    v.cameraBlur.amountA = v.cameraBlur.amountB = 0.0f;
    RyMtxSetIdentity(v.cameraBlur.matrix);
    v.ringEffect = 0;
    v.motionBlur[0].head.enabled = 0;
    v.motionBlur[1].head.enabled = 0;
    v.speedBlur.head.enabled = 0;
    v.processColour.head.enabled = 0;
    v.waterDistortion.head.enabled = 0;
    v.ssao.head.enabled = 0;
    v.lensFilter.head.enabled = 0;
}

// The world matrix in front of a camera matrix; null or the identity means none.
const float* Combined(float* out, const float* world, const float* matrix)
{
    // The identity is recognised by its address, not its contents, which saves a multiply. In that
    // case out stays unwritten, so callers must use the returned pointer.
    if (!world || world == RyMtxIdentity) return matrix;
    D3DXMatrixMultiply(out, world, matrix);
    return out;
}

// Takes the point's fourth coordinate as 1 and keeps the resulting w, which the callers use as
// depth or divisor.
void Transform4(float* out, const float* p, const float* m)
{
    for (int c = 0; c < 4; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

void Transform3(float* out, const float* p, const float* m)
{
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

} // namespace

void RyViewInit()
{
    for (RYVIEW& v : ryViewTable) {
        // Zero already means the screen for renderTarget, no request for the capture targets and
        // no callback for the passes; the lines below set the fields that start otherwise.
        std::memset(static_cast<void*>(&v), 0, sizeof v);
        v.screenScale[0] = 1.0f;
        v.screenScale[1] = 1.0f;
        v.surfaceFlag = 1;
        v.clearFlags = 0xB00;
        v.clearColour = 0xFF808080u;
        v.clearDepth = 1.0f;
        // Idle is 9, so ClipActive reports no plane until a pass kind is set.
        v.passKind = RY_VIEW_PASS_IDLE;
    }
    std::memset(ryViewLightMasks, 0, sizeof ryViewLightMasks);
    ryCurrentView = 0;
    rySelectedView = -1;
    ryViewportState = {{0, 0}, {1, 1}, {0, 1}, {0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, 1}, {0, 0, 1, 1, 0, 1},
                       {0, 0, 1, 1, 0, 1}, 0};
    RyMtxSetIdentity(ryViewportMatrix);
    RyMtxSetIdentity(ryViewportSecondMatrix);
}

// The clear colour and depth, pass callbacks, pass kind, lights and capture targets are not
// touched, so they carry over into the new frame.
void RyViewFrameBegin()
{
    for (RYVIEW& v : ryViewTable) {
        ClearPostEffects(v);
        v.renderTarget = 0;
        v.wordA = v.wordB = v.wordC = 0;
        v.clearFlags = 0;
        // The reference to the pointer is needed to clear the array element and not a copy of it.
        for (RyFrameSceneEntry*& e : v.sceneEntries) e = nullptr;
        v.updated = 0;
    }
}

void RyViewSetCaptureTarget(uint32_t target)
{
    // Unlike Current(), a bad index is ignored here, so it cannot place a capture request on view
    // 0.
    if (ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT) ryViewTable[ryCurrentView].captureTargets[0] = target;
}

void RyViewSetCaptureTargetSecondary(uint32_t target)
{
    if (ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT) ryViewTable[ryCurrentView].captureTargets[1] = target;
}

void RyViewSelect(int32_t view)
{
    if (view < 0 || view >= RY_VIEW_COUNT) return;
    rySelectedView = view;
    RYVIEW& v = ryViewTable[view];
    v.renderTarget = ryCurrentRenderTarget;
    const int32_t h = ryCurrentRenderTarget;
    // The handle is tested for being positive before the cast and the slot lookup, since slot =
    // handle - 1. For the screen (0) or a dead handle the view keeps its earlier offset and scale.
    if (h > 0 && static_cast<uint32_t>(h) <= ryTexSystem.capacity && ryTexSystem.handles &&
        ryTexSystem.handles[h - 1] && ryScreenWidth > 0 && ryScreenHeight > 0) {
        const RyTexture* t = ryTexSystem.handles[h - 1];
        v.screenOffset[0] = 0.0f;
        v.screenOffset[1] = 0.0f;
        const float sx = static_cast<float>(t->width) / static_cast<float>(ryScreenWidth);
        const float sy = static_cast<float>(t->height) / static_cast<float>(ryScreenHeight);
        // The scale is the texture's share of the screen, at most 1. On a 640x480 screen a 320x480
        // texture gives 0.5 and 1, and a 1024 wide one gives 1.6, held at 1.
        v.screenScale[0] = sx < 1.0f ? sx : 1.0f;
        v.screenScale[1] = sy < 1.0f ? sy : 1.0f;
    }
    v.surfaceFlag = 0;
}

// Returns the index last given to RyViewSelect, not ryCurrentView; -1 if there was none.
int32_t RyViewGetMain() { return rySelectedView; }

void RyViewSetVector(uint32_t flags, uint32_t colour, float depth)
{
    RYVIEW& v = Current();
    v.clearFlags = flags;
    v.clearColour = colour;
    v.clearDepth = depth;
}

void RyViewSetVectorEx(uint32_t flags, uint32_t, uint32_t colour, float depth) { RyViewSetVector(flags, colour, depth); }
void RyViewSetWordA(uint32_t value) { Current().wordA = value; }
void RyViewSetWordB(uint32_t value) { Current().wordB = value; }

void RyViewSetLightMasks(bool on)
{
    RyViewLightMasks& m = ryViewLightMasks[ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0];
    for (uint32_t& w : m.masks) w = on ? 0xFFFFFFFFu : 0u;
    // Marks the masks as set for both values of on, so all-zero masks can be told from masks
    // nobody has set.
    m.set = 1;
}

// With flag set, the whole window is squeezed into the rectangle. Without it, the window is moved
// by (-x, -y) and the viewport starts at the origin with the same size.
void RyViewportSet(float x, float y, float w, float h, uint8_t flag)
{
    ryViewportState.lastFlag = flag;
    if (flag)
        RyViewportSetRects(0.0f, 0.0f, 1.0f, 1.0f, x, y, w, h);
    else
        RyViewportSetRects(-x, -y, w, h, 0.0f, 0.0f, w, h);
}

// Stores the rectangles as given, then scaled and clamped to the screen, and builds a matrix that
// maps the window onto the part of the viewport that remains. Sizes are fractions of the screen.
// ww, wh and the clamped width and height are divisors, so they must not be 0.
void RyViewportSetRects(float wx, float wy, float ww, float wh, float vx, float vy, float vw, float vh)
{
    RyViewportState& s = ryViewportState;
    const float ox = s.screenOffset[0], oy = s.screenOffset[1];
    const float sx = s.screenScale[0], sy = s.screenScale[1];
    const float window[6] = {wx, wy, ww, wh, 0.0f, 1.0f};
    const float viewport[6] = {vx, vy, vw, vh, 0.0f, 1.0f};
    std::memcpy(s.window, window, sizeof window);
    std::memcpy(s.viewport, viewport, sizeof viewport);
    // With offset 0.25 and scale 0.5 a full viewport 0..1 becomes x = 0.25, w = 0.5.
    const float x = vx * sx + ox, y = vy * sy + oy, w = vw * sx, h = vh * sy;
    const float scaled[6] = {x, y, w, h, 0.0f, 1.0f};
    std::memcpy(s.scaledArea, scaled, sizeof scaled);
    const float cx = x > 0.0f ? x : 0.0f;
    const float cy = y > 0.0f ? y : 0.0f;
    const float cw = (x + w < 1.0f ? x + w : 1.0f) - cx;
    const float ch = (y + h < 1.0f ? y + h : 1.0f) - cy;
    const float clamped[6] = {cx, cy, cw, ch, 0.0f, 1.0f};
    std::memcpy(s.clampedArea, clamped, sizeof clamped);

    float W[16], A[16];
    RyMtxSetIdentity(W);
    // W stretches the window rectangle over the full clip range. For wx = 0.5, ww = 0.5 the scale
    // is 2 and the shift 2 * (0.5 - 0.75) / 0.5 = -1, so clip x 0..1 becomes -1..1. The y shift
    // divides by -wh because rectangles run downwards and clip y upwards.
    W[0] = 1.0f / ww;
    W[5] = 1.0f / wh;
    W[12] = 2.0f * (0.5f - (0.5f * ww + wx)) / ww;
    W[13] = 2.0f * (0.5f - (0.5f * wh + wy)) / (-wh);
    RyMtxSetIdentity(A);
    // A makes up for what clamping cut off, so the picture is cropped and not squeezed. For x =
    // -0.25, w = 0.5 the clamped width is 0.25, the scale 2 and the shift -1, which puts the
    // area's centre on the left screen edge. Without clamping A is the identity.
    A[0] = w / cw;
    A[5] = h / ch;
    A[12] = 2.0f * ((x + 0.5f * w) - (cx + 0.5f * cw)) / cw;
    A[13] = 2.0f * ((y + 0.5f * h) - (cy + 0.5f * ch)) / (-ch);
    // The window step must come first. The target is ryFrameState.viewportMatrix under another
    // name.
    D3DXMatrixMultiply(ryViewportMatrix, W, A);
    RyMtxSetIdentity(ryViewportSecondMatrix);

    RyRenderState& r = ryRenderState;
    const RYCAMERA& cam = ryFrameState.currentCamera;
    std::memcpy(r.view, cam.view, sizeof r.view);
    const float* p = cam.projViewport;
    // Takes eight elements of the current camera's stored projViewport, in the order the render
    // state keeps them; the matrix built above is not multiplied in here.
    const float entries[8] = {p[0], p[5], p[10], p[8], p[9], p[11], p[14], p[15]};
    std::memcpy(r.projection, entries, sizeof entries);
    std::memcpy(r.viewportArea, clamped, sizeof r.viewportArea);
    r.cameraWord = 0;
    // The serial and the camera counter must move with every change of these matrices; the counter
    // is 16 bits wide and wraps from 65535 to 0.
    ++r.serial;
    r.counters[RY_RS_CAMERA] = static_cast<uint16_t>(r.counters[RY_RS_CAMERA] + 1);
}

int32_t RyViewPassMode(const RYVIEW* view)
{
    // The highest pass wins: with callbacks 7 and 8 both set the mode is 8. A view with neither
    // gives 6, whether or not it has a callback 6.
    if (view->callbacks[8]) return 8;
    if (view->callbacks[7]) return 7;
    return 6;
}

// ---------------------------------------------------------------------------
// Culling and projection

uint32_t RyViewCullSphere(const RYCAMERA* camera, const float centre[3], float radius, const float* world)
{
    // Returns 1 when the sphere is wholly outside one plane, 0 when it may be visible. The world
    // matrix moves the centre but does not scale the radius, so the radius must already be in
    // world units.
    float c[3] = {centre[0], centre[1], centre[2]};
    if (world && world != RyMtxIdentity) Transform3(c, centre, world);
    float v[3];
    Transform3(v, c, camera->view);
    const float x = v[0], y = v[1], z = v[2];
    // With near 1, radius 2 and z = -2 this is -3 + 2 = -1, so the sphere is culled; one that just
    // touches the plane is kept.
    if ((z - camera->nearDist) + radius < 0.0f) return 1;
    if (0.0f > radius + (camera->farDist - z)) return 1;
    const float* P = camera->viewSidePlanes;
    // The four planes are stored by component, plane i in column i, with the inside on the
    // positive side.
    for (int i = 0; i < 4; ++i)
        if (-radius > x * P[i] + y * P[4 + i] + z * P[8 + i] + P[12 + i]) return 1;
    const float* plane = nullptr;
    if (ClipActive(&plane, 0) && -radius > x * plane[0] + y * plane[1] + z * plane[2] + plane[3]) return 1;
    return 0;
}

uint32_t RyViewCullSphereB(const RYCAMERA* camera, const float centre[3], float radius, const float* world)
{
    return RyViewCullSphere(camera, centre, radius, world);
}

// Tests against the current camera and returns 1 for a box that may be visible. A farOverride of 0
// or less keeps the camera's far distance.
uint32_t RyViewCullBox(const float min[4], const float max[4], const float* world, float farOverride)
{
    const RYCAMERA& cam = ryFrameState.currentCamera;
    const float far = farOverride > 0.0f ? farOverride : cam.farDist;
    const float near = cam.nearDist;
    float combined[16];
    const float* M = Combined(combined, world, cam.screen);
    const float* plane = nullptr;
    const bool clip = ClipActive(&plane, 1);
    uint32_t all = 0x3F;
    bool allBehind = true;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 is max x, min y, max z.
        const float p[3] = {(i & 1) ? max[0] : min[0], (i & 2) ? max[1] : min[1], (i & 4) ? max[2] : min[2]};
        float h[4];
        Transform4(h, p, M);
        if (clip && plane[0] * h[0] + plane[1] * h[1] + plane[2] * h[2] + plane[3] * h[3] >= 0.0f) allBehind = false;
        uint32_t code = 0;
        if (h[0] > h[3]) code |= 0x01;
        if (h[0] < -h[3]) code |= 0x02;
        if (h[1] > h[3]) code |= 0x04;
        if (h[1] < -h[3]) code |= 0x08;
        if (h[3] < near) code |= 0x10;
        if (h[3] > far) code |= 0x20;
        // A bit survives only if all eight corners lie outside that same plane. A box wider than
        // the view has corners with 0x01 and others with 0x02, which leaves 0 and so counts as
        // visible.
        all &= code;
    }
    if (clip && allBehind) return 0;
    return all ? 0 : 1;
}

uint32_t RyViewCullBoxPlanes(const RYCAMERA* camera, const float centre[4], const float halfExtents[4],
                             float farOverride)
{
    float planes[7][4];
    int n = 0;
    const float* S = camera->sidePlanes;
    const float* E = camera->depthPlanes;
    // The camera stores its planes by component; this turns them into one row per plane, the four
    // sides first and then the two depth planes.
    for (int i = 0; i < 4; ++i, ++n)
        for (int k = 0; k < 4; ++k) planes[n][k] = S[k * 4 + i];
    for (int i = 0; i < 2; ++i, ++n)
        for (int k = 0; k < 4; ++k) planes[n][k] = E[k * 4 + i];
    // Moves the plane in row 4 by the change in far distance: far 100 with an override of 60 adds
    // -40. Any non-zero override applies, negative ones too, unlike in RyViewCullBox.
    if (farOverride != 0.0f) planes[4][3] += farOverride - camera->farDist;
    const float* clip;
    if (ClipActive(&clip, 2)) {
        std::memcpy(planes[n], clip, sizeof planes[n]);
        ++n;
    }
    for (int i = 0; i < n; ++i) {
        const float* p = planes[i];
        const float d = p[0] * centre[0] + p[1] * centre[1] + p[2] * centre[2] + p[3];
        // The box's reach along the plane normal. For normal (0.6, 0.8, 0) and half sizes (1, 2,
        // 3) it is 2.2, so the box is rejected once its centre is more than 2.2 behind the plane.
        const float r = std::fabs(p[0]) * halfExtents[0] + std::fabs(p[1]) * halfExtents[1] + std::fabs(p[2]) * halfExtents[2];
        if (d < -r) return 0;
    }
    return 1;
}

uint32_t RyViewCullObjectBox(const RyViewBoundedObject* object, const float* world, const float* joints)
{
    // Without a box nothing can be ruled out, so the object counts as visible. The joint switch is
    // not used up on this path.
    if (!object || !object->box) return 1;
    const float* b = object->box;
    if (ryViewJointBoxSwitch) {
        // Cleared before the test, so the switch affects one object and the next one uses its
        // plain box again.
        ryViewJointBoxSwitch = 0;
        // Only the box's size is used here; it is centred on the joint. A box from 1 to 3 becomes
        // -1 to 1.
        const float half[3] = {(b[3] - b[0]) * 0.5f, (b[4] - b[1]) * 0.5f, (b[5] - b[2]) * 0.5f};
        const float lo[4] = {-half[0], -half[1], -half[2], 0.0f};
        const float hi[4] = {half[0], half[1], half[2], 0.0f};
        float m[16];
        std::memcpy(m, world ? world : RyMtxIdentity, sizeof m);
        if (joints) {
            const float* j = joints + 16 * ryViewJointBoxIndex;
            float t[3];
            // The joint's translation is carried through the world matrix and replaces the world
            // translation, while the world's rotation and scale stay. Without joints the box sits
            // at the object's origin.
            Transform3(t, j + 12, world ? world : RyMtxIdentity);
            m[12] = t[0];
            m[13] = t[1];
            m[14] = t[2];
        }
        return RyViewCullBox(lo, hi, m, 0.0f);
    }
    const float lo[4] = {b[0], b[1], b[2], 0.0f};
    const float hi[4] = {b[3], b[4], b[5], 0.0f};
    return RyViewCullBox(lo, hi, world, 0.0f);
}

// Returns 0 when the points may be visible; anything else means none can be. That is -1 for an
// empty list or when all points are behind the clip plane, and otherwise the bits of the planes
// that all points lie outside.
int32_t RyViewTestPoints(const RYCAMERA* camera, const float* points, int32_t n, const float* world)
{
    if (n < 1) return -1;
    float combined[16];
    const float* M = Combined(combined, world, camera->view);
    const float sx = camera->tangents[0], sy = camera->tangents[1];
    const float* plane = nullptr;
    const bool clip = ClipActive(&plane, 0);
    int32_t behind = 0;
    uint32_t all = 0xFFFFFFFFu;
    for (int32_t i = 0; i < n; ++i) {
        float v[3];
        Transform3(v, points + 3 * i, M);
        const float x = v[0], y = v[1], z = v[2];
        uint32_t code = 0;
        // The bits differ from those in RyViewCullBox: near and far are swapped, and so are left
        // and right.
        if (z < camera->nearDist) code |= 0x20;
        if (z > camera->farDist) code |= 0x10;
        // The view widens with depth: at z = 10 and a tangent of 0.5, x beyond 5 on either side is
        // outside.
        if (x < -sx * z) code |= 0x01;
        if (x > sx * z) code |= 0x02;
        if (y < -sy * z) code |= 0x08;
        if (y > sy * z) code |= 0x04;
        all &= code;
        if (clip && behind >= 0) {
            if (x * plane[0] + y * plane[1] + z * plane[2] + plane[3] < 0.0f)
                ++behind;
            else
                behind = -1;
        }
    }
    if (clip && behind == n) return -1;
    return static_cast<int32_t>(all);
}

void RyViewProjectPoints(const RYCAMERA* camera, float* out, const float* in, const float* world, int32_t n)
{
    float combined[16];
    const float* M = Combined(combined, world, camera->viewProj);
    for (int32_t i = n - 1; i >= 0; --i) {
        float h[4];
        Transform4(h, in + 3 * i, M);
        // A point with w = 0 has no projection and comes out as (0, 0, 0) instead of dividing by
        // zero.
        const float s = h[3] == 0.0f ? 0.0f : 1.0f / h[3];
        out[3 * i + 0] = h[0] * s;
        out[3 * i + 1] = h[1] * s;
        out[3 * i + 2] = h[2] * s;
    }
}

// Keeps w and does no divide. The fourth input word is skipped over and taken as 1, and the local
// result allows out and in to be the same array.
void RyViewTransformPoints4(const RYCAMERA* camera, float* out, const float* in, const float* world, int32_t n)
{
    float combined[16];
    const float* M = Combined(combined, world, camera->viewProj);
    for (int32_t i = n - 1; i >= 0; --i) {
        float h[4];
        Transform4(h, in + 4 * i, M);
        std::memcpy(out + 4 * i, h, sizeof h);
    }
}

void RyViewProjectBounds(const RyViewPointSet* list, float max[3], float min[3])
{
    const RYCAMERA& cam = ryViewAltCameraWord == 1 ? ryViewAltCamera : ryFrameState.currentCamera;
    const float* M = cam.viewProj2;
    // The inverse is refreshed even for an empty list, which leaves max and min unwritten.
    RyMtxInvert(ryViewBoundsInverse, M);
    if (!list || !list->points || list->n < 1) return;
    for (int32_t i = 0; i < list->n; ++i) {
        float h[4];
        Transform4(h, list->points + 3 * i, M);
        const float s = h[3] == 0.0f ? 0.0f : 1.0f / h[3];
        for (int c = 0; c < 3; ++c) {
            const float v = h[c] * s;
            // The first point seeds both bounds, so what the caller had in them does not matter.
            if (i == 0 || v > max[c]) max[c] = v;
            if (i == 0 || v < min[c]) min[c] = v;
        }
    }
    for (int c = 0; c < 3; ++c) {
        max[c] = std::fmax(ryViewBoundsLo[c], std::fmin(max[c], ryViewBoundsHi[c]));
        min[c] = std::fmax(ryViewBoundsLo[c], std::fmin(min[c], ryViewBoundsHi[c]));
    }
}
