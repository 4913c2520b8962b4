/*
 * Works out which static instances can be seen by walking from the camera's zone through portals,
 * and queues a geometry block's draws in its materials' lists. RySceneDrawRecord decides whether a
 * block may draw again and calls RySceneDraw, which first runs RySceneVisibilityUpdate when zones
 * filter the scene. The update captures the camera, builds a root region and recurses through
 * RySceneVisibilityVisitZone, setting bits that the drawing then reads. Camera copy, path stack,
 * region pool and visibility bits are file-level state, so one walk must end before another
 * begins.
 */
#include "ry2api/ry3d/ryrndrscene_gen.h"

#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryview.h"

#include <cmath>
#include <cstring>

RyRndrSceneSwitches ryRndrScene;
// One bit per instance, shared by all scene records: scene->visible points here, so a result lasts
// only until the next update.
uint8_t ryVisibleInstances[RY_VISIBLE_BYTES];
int32_t ryCameraZone = -1;

namespace {

// The walk's path stack and the camera captured at the start of an update.
uint16_t gPath[RY_PORTAL_DEPTH];
float gEye[3];
// Copy of the camera's world matrix: right starts at element 0, up at 4, forward at 8 and the
// position at 12.
float gCamera[16];
float gNearPlane[4];
float gCameraPlane[4];

// Regions are carved off in order and never freed singly. The pool is emptied as a whole, so
// region pointers must not be kept across a reset.
alignas(16) uint8_t gPool[RY_REGION_POOL_BYTES];
size_t gPoolUsed = 0;
uint32_t gPoolFrame = 0;
// Needed because gPoolFrame starts at 0, which could equal the first frame number and hide that no
// frame has been seen yet.
bool gPoolFrameSeen = false;

// The header is rounded up to a multiple of 16 so that the planes behind it start aligned: 100
// bytes would become 112.
constexpr size_t kRegionHeader = (sizeof(RyPortalRegion) + 15) & ~size_t(15);

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Region and zone planes face inwards: a result of zero or more is inside, a negative one outside.
float PlaneAt(const float* p, const float* v) { return p[0] * v[0] + p[1] * v[1] + p[2] * v[2] + p[3]; }

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(float v[3])
{
    const float l = std::sqrt(Dot3(v, v));
    if (l > 0.0f) v[0] /= l, v[1] /= l, v[2] /= l;
}

// Instance 13 is bit 5 of byte 1.
void Mark(uint8_t* bits, int32_t i) { bits[i >> 3] = uint8_t(bits[i >> 3] | (1u << (i & 7))); }

// Debug colours (caller form).
constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlue = 0xFFFF0000u, kMagenta = 0xFFFF00FFu, kRed = 0xFF0000FFu;

void Line(const float* a, const float* b, uint32_t colour) { RyDrawLine3D(a[0], a[1], a[2], b[0], b[1], b[2], colour); }

// The camera ray through a clip-space point (x, y): forward + x.hx.right + y.hy.up.
void RayThrough(float out[3], float x, float y)
{
    const RYCAMERA& cam = ryFrameState.currentCamera;
    for (int c = 0; c < 3; ++c)
        out[c] = gCamera[8 + c] + x * cam.tangents[0] * gCamera[c] + y * cam.tangents[1] * gCamera[4 + c];
}

// Where the ray from the camera along dir leaves the zone: the nearest
// positive hit on its planes; false when it has none.
bool RayExit(const RySceneZone& zone, const float dir[3], float out[3])
{
    if (!zone.planes || zone.planeCount == 0) return false;
    float best = -1.0f;
    for (uint8_t k = 0; k < zone.planeCount; ++k) {
        const float* n = zone.planes[k];
        const float along = Dot3(n, dir);
        if (along >= 0.0f) continue;
        const float t = -PlaneAt(n, gEye) / along;
        if (t > 0.0f && (best < 0.0f || t < best)) best = t;
    }
    if (best < 0.0f) return false;
    for (int c = 0; c < 3; ++c) out[c] = gEye[c] + best * dir[c];
    return true;
}

// The exit is searched from the eye even when the line starts at another point; that works because
// callers pass a start lying on the same ray. Without an exit the line goes to the world origin.
void DrawRayToExit(const RySceneZone& zone, const float* from, const float dir[3], uint32_t colour)
{
    static const float origin[3] = {0, 0, 0};
    float exit[3];
    Line(from, RayExit(zone, dir, exit) ? exit : origin, colour);
}

// A region with room for n planes, registered in the scene's list; null when
// the pool or the list is full.
RyPortalRegion* NewRegion(RySceneRecord* scene, int32_t n, int32_t zone)
{
    if (scene->regionCount >= RY_SCENE_REGIONS || n < 0) return nullptr;
    const size_t bytes = kRegionHeader + size_t(n) * 16;
    // Both limits are tested before anything changes, so a refused request leaves the pool and the
    // scene's list as they were.
    if (gPoolUsed + bytes > sizeof gPool) return nullptr;
    auto* r = reinterpret_cast<RyPortalRegion*>(gPool + gPoolUsed);
    // Header and planes are both multiples of 16 bytes, so the next region starts aligned as well.
    gPoolUsed += bytes;
    std::memset(static_cast<void*>(r), 0, bytes);
    r->planes = reinterpret_cast<const float(*)[4]>(reinterpret_cast<uint8_t*>(r) + kRegionHeader);
    r->planeCount = int16_t(n);
    r->zone = int16_t(zone);
    scene->regions[scene->regionCount++] = r;
    return r;
}

float (*Planes(RyPortalRegion* r))[4] { return const_cast<float(*)[4]>(r->planes); }

// The four-by-four copy of the first eight planes; free lanes hold the camera plane.
void FillBlock(RyPortalRegion* r)
{
    for (int g = 0; g < 2; ++g)
        for (int lane = 0; lane < 4; ++lane) {
            const int i = g * 4 + lane;
            const float* p = i < r->planeCount ? r->planes[i] : gCameraPlane;
            for (int c = 0; c < 4; ++c) r->block[g][c][lane] = p[c];
        }
}

// The box holds its centre in elements 0 to 2 and its half sizes in 4 to 6. It is outside once its
// centre lies further behind one plane than its reach: with a reach of 2, a distance of -3 is
// outside and -1 is not. A box near a corner of the region can pass without being visible, so the
// test errs towards drawing.
bool BoxOutside(const RyPortalRegion* r, const float* box)
{
    for (int16_t k = 0; k < r->planeCount; ++k) {
        const float* n = r->planes[k];
        const float reach = std::fabs(n[0]) * box[4] + std::fabs(n[1]) * box[5] + std::fabs(n[2]) * box[6];
        if (PlaneAt(n, box) < -reach) return true;
    }
    return false;
}

// Adds the zone's instances to the visible bits and never removes any, so a zone reached by
// several paths gathers what each region lets through. Missing boxes, a missing region or a region
// without planes count as visible.
void MarkZoneInstances(const RySceneRecord* scene, const RySceneZone& z, int32_t zone, const RyPortalRegion* r)
{
    const RySceneGeometry* g = scene->geometry;
    uint8_t* bits = ryVisibleInstances;
    if (!z.instances) return;
    for (int16_t k = 0; k < z.instanceCount; ++k) {
        const int32_t i = z.instances[k];
        if (i < 0 || i >= RY_VISIBLE_INSTANCES) continue;
        // The camera's own zone is marked without any test. Hidden or absent instances marked here
        // are still dropped by DrawStaticInstances.
        if (zone == scene->cameraZone) {
            Mark(bits, i);
            continue;
        }
        // Already accepted through an earlier region, so the box test can be skipped.
        if (RyVisibleInstance(bits, i)) continue;
        if (!g || i >= g->instanceCount || !g->instanceFlags) continue;
        if (g->alwaysVisible && ((g->alwaysVisible[i >> 3] >> (i & 7)) & 1u)) {
            Mark(bits, i);
            continue;
        }
        const uint8_t f = g->instanceFlags[i];
        if (!(f & RY_INST_PRESENT) || (f & RY_INST_HIDDEN)) continue;
        if ((f & RY_INST_NO_BOX_TEST) || !r || r->planeCount == 0 || !g->boxes || !BoxOutside(r, g->boxes[i]))
            Mark(bits, i);
    }
}

} // namespace

void RyPortalRegionPoolReset() { gPoolUsed = 0; }

// Returns the zone of highest priority that contains the point, or -1. A point exactly on a plane
// counts as inside, a zone without planes is never chosen, and on equal priority the lower index
// wins.
int32_t RySceneRecordFindZone(const RySceneRecord* scene, const float point[3])
{
    if (!scene || !scene->zones || !point) return -1;
    int32_t best = -1;
    for (int32_t z = 0; z < scene->zoneCount; ++z) {
        const RySceneZone& zone = scene->zones[z];
        if (!zone.planes || zone.planeCount == 0) continue;
        bool inside = true;
        for (uint8_t k = 0; k < zone.planeCount && inside; ++k) inside = PlaneAt(zone.planes[k], point) >= 0.0f;
        if (inside && (best < 0 || zone.priority > scene->zones[best].priority)) best = z;
    }
    return best;
}

// Turns a clip-space rectangle into four planes through the eye. It reads gCamera and gEye, so
// RySceneVisibilityUpdate must have captured the camera first.
RyPortalRegion* RyPortalRegionFromRect(RySceneRecord* scene, const float mn[3], const float mx[3], int32_t zone)
{
    RyPortalRegion* r = NewRegion(scene, 4, zone);
    if (!r) return nullptr;
    for (int c = 0; c < 3; ++c) r->screenMin[c] = mn[c], r->screenMax[c] = mx[c];
    const RYCAMERA& cam = ryFrameState.currentCamera;
    const int32_t half = int32_t(cam.fov * 0.5f * 10430.378f);
    const float cosine = RyCosAngle(half);
    const float t = cosine != 0.0f ? RySinAngle(half) / cosine : 0.0f;
    const float aspect = cam.aspect != 0.0f ? cam.aspect : 1.0f;
    const float tx = t / aspect;
    // In camera space, in the order maximum x, minimum x, minimum y, maximum y. With tx = 0.5 and
    // mx[0] = 1, a point at depth 10 is inside the first plane up to x = 5.
    float local[4][3] = {{-1, 0, tx * mx[0]}, {1, 0, -tx * mn[0]}, {0, 1, -t * mn[1]}, {0, -1, t * mx[1]}};
    float (*planes)[4] = Planes(r);
    for (int i = 0; i < 4; ++i) {
        Normalise(local[i]);
        float n[3];
        for (int c = 0; c < 3; ++c)
            n[c] = local[i][0] * gCamera[c] + local[i][1] * gCamera[4 + c] + local[i][2] * gCamera[8 + c];
        planes[i][0] = n[0], planes[i][1] = n[1], planes[i][2] = n[2];
        // The offset makes the plane pass through the eye, where all four sides of the region
        // meet.
        planes[i][3] = -Dot3(n, gEye);
    }
    FillBlock(r);
    return r;
}

// Returns 1 only when the portal walk has run. The camera must already be set for the view, since
// matrix, field of view and screen offset are read here.
int RySceneVisibilityUpdate(RySceneRecord* scene)
{
    if (!scene) return 0;
    scene->visible = ryVisibleInstances;
    // With portals switched off every bit is set, so a later filter lets all instances through.
    if (!ryRndrScene.portalVisibility) {
        std::memset(ryVisibleInstances, 0xFF, sizeof ryVisibleInstances);
        return 0;
    }
    if (scene->portalCount <= 0 || !scene->portals || scene->zoneCount <= 0 || !scene->zones || !scene->visWord)
        return 0;
    // The first update of a frame empties the pool; further updates in that frame add to it, so
    // regions built for earlier scenes stay intact.
    if (!gPoolFrameSeen || gPoolFrame != ryFrameNumber) {
        gPoolFrameSeen = true;
        gPoolFrame = ryFrameNumber;
        RyPortalRegionPoolReset();
    }
    scene->regionCount = 0;
    std::memset(ryVisibleInstances, 0, sizeof ryVisibleInstances);

    const RYCAMERA& cam = ryFrameState.currentCamera;
    std::memcpy(gCamera, cam.world, sizeof gCamera);
    std::memcpy(gEye, &cam.world[12], sizeof gEye);
    const float nearDistance = cam.nearDist;

    // The query point only replaces the eye in choosing the start zone; the region planes are
    // still built from the real camera position.
    const float* query = ryRndrScene.zoneQuery ? ryRndrScene.zoneQuery : gEye;
    const int32_t zone = RySceneRecordFindZone(scene, query);
    ryCameraZone = zone;
    scene->cameraZone = zone;
    // The bits were cleared above, so a camera outside all zones sees only the instances that skip
    // the box test.
    if (zone < 0) return 0;

    const float* f = &gCamera[8];
    const float nearPoint[3] = {gEye[0] + nearDistance * f[0], gEye[1] + nearDistance * f[1],
                                gEye[2] + nearDistance * f[2]};
    gNearPlane[0] = f[0], gNearPlane[1] = f[1], gNearPlane[2] = f[2], gNearPlane[3] = -Dot3(f, nearPoint);
    gCameraPlane[0] = f[0], gCameraPlane[1] = f[1], gCameraPlane[2] = f[2], gCameraPlane[3] = -Dot3(f, gEye);

    float a = 0.0f, b = 0.0f;
    a = ryViewportState.screenOffset[0];
    b = ryViewportState.screenOffset[1];
    // The rectangle follows the view's screen offset: offsets of 0.1 give x from -1.2 to 0.8 and y
    // from -0.8 to 1.2.
    const float mn[3] = {-1.0f - 2.0f * a, -1.0f + 2.0f * b, -1.0f};
    const float mx[3] = {1.0f - 2.0f * a, 1.0f + 2.0f * b, 1.0f};
    // The root carries -2 as its zone, which matches no zone index.
    RyPortalRegion* root = RyPortalRegionFromRect(scene, mn, mx, -2);
    if (!root) return 0;
    if (ryRndrScene.debugDraw) {
        const float corners[4][2] = {{mn[0], mn[1]}, {mx[0], mn[1]}, {mx[0], mx[1]}, {mn[0], mx[1]}};
        float ends[4][3];
        for (int i = 0; i < 4; ++i) {
            float dir[3];
            RayThrough(dir, corners[i][0], corners[i][1]);
            for (int c = 0; c < 3; ++c) ends[i][c] = gEye[c] + 0.2f * dir[c];
            Line(gEye, ends[i], kWhite);
        }
        for (int i = 0; i < 4; ++i) Line(ends[i], ends[(i + 1) % 4], kBlue);
    }
    for (int32_t z = 0; z < scene->zoneCount; ++z) scene->zones[z].visited = 0;
    // Passing -1 as the zone it came from keeps the start zone from ruling out any neighbour.
    RySceneVisibilityVisitZone(scene, root, zone, -1, 0);
    return 1;
}

// Marks what region R shows of zone z, then narrows R through each usable portal and recurses into
// the zone behind it. A zone may be entered again by another path, because only the current path
// is checked for loops. When no region can be allocated, that portal is skipped and the walk goes
// on.
void RySceneVisibilityVisitZone(RySceneRecord* scene, const RyPortalRegion* R, int32_t z, int32_t from, int32_t k)
{
    if (!scene || !R || z < 0 || z >= scene->zoneCount) return;
    if (k >= RY_PORTAL_DEPTH) return;
    if (k >= 2)
        for (int32_t i = 0; i <= k - 2; ++i)
            if (gPath[i] == uint16_t(z)) return;
    gPath[k] = uint16_t(z);
    RySceneZone& zone = scene->zones[z];
    MarkZoneInstances(scene, zone, z, R);
    zone.visited = 1;
    // Tested after marking, so a zone at the depth limit still shows its instances; a maxDepth of
    // 0 leaves only the camera's zone.
    if (uint32_t(k) >= scene->maxDepth || zone.portalCount == 0 || !zone.portals) return;

    for (uint8_t pi = 0; pi < zone.portalCount; ++pi) {
        const int32_t index = zone.portals[pi];
        if (index < 0 || index >= scene->portalCount) continue;
        const RyScenePortal& p = scene->portals[index];
        if (!p.vertices || p.vertexCount <= 0) continue;
        const bool firstSide = p.firstZone == z;
        const int32_t o = firstSide ? p.secondZone : p.firstZone;
        // Skips the way straight back, portals whose lowest flag bit is clear and neighbours with
        // an invalid index.
        if (o == from || !(p.flags & 1u) || o < 0 || o >= scene->zoneCount) continue;
        const float s = PlaneAt(p.plane, gEye);
        // A neighbour of higher priority is entered from one side only: from the first zone when s
        // is not positive, from the second when s is not negative. Other neighbours are not
        // limited by the eye's side.
        if (scene->zones[o].priority > zone.priority) {
            if ((firstSide && s > 0.0f) || (p.secondZone == z && s < 0.0f)) continue;
        }
        bool rejected = false;
        int32_t inFront = 0;
        for (int16_t q = 0; q < R->planeCount && !rejected; ++q) {
            int32_t behind = 0;
            for (int16_t v = 0; v < p.vertexCount; ++v) behind += PlaneAt(R->planes[q], p.vertices[v]) < 0.0f;
            // All vertices behind a single plane prove the portal is out of the region. Vertices
            // behind different planes prove nothing, so those portals go on to the tests below.
            if (behind == p.vertexCount) rejected = true;
            inFront += p.vertexCount - behind;
        }
        if (rejected) continue;

        // inFront adds up over all planes: a four-sided portal in a four-plane region is wholly
        // inside at 16.
        if (inFront == int32_t(R->planeCount) * p.vertexCount) {
            // Wholly inside: one plane per portal edge through the camera.
            RyPortalRegion* r = NewRegion(scene, p.vertexCount, o);
            if (!r) continue;
            float (*planes)[4] = Planes(r);
            for (int16_t j = 0; j < p.vertexCount; ++j) {
                const float* v0 = p.vertices[j];
                const float* v1 = p.vertices[(j + 1) % p.vertexCount];
                const float e0[3] = {gEye[0] - v0[0], gEye[1] - v0[1], gEye[2] - v0[2]};
                const float e1[3] = {gEye[0] - v1[0], gEye[1] - v1[1], gEye[2] - v1[2]};
                // The cross product of the two vectors from the edge's ends to the eye is normal
                // to the plane holding both the edge and the eye.
                float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
                Normalise(n);
                // The vertex order looks reversed from the portal's other side, so the normals are
                // turned by the eye's side to keep them facing inwards.
                if (s >= 0.0f) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
                planes[j][0] = n[0], planes[j][1] = n[1], planes[j][2] = n[2];
                planes[j][3] = -Dot3(n, gEye);
            }
            const RyViewPointSet points = {&p.vertices[0][0], p.vertexCount};
            // The maximum is passed before the minimum; swapping them would turn the rectangle
            // inside out.
            RyPortalScreenBounds(&points, r->screenMax, r->screenMin);
            FillBlock(r);
            if (ryRndrScene.debugDraw) {
                for (int16_t j = 0; j < p.vertexCount; ++j) {
                    const float* v = p.vertices[j];
                    Line(v, p.vertices[(j + 1) % p.vertexCount], kMagenta);
                    const float dir[3] = {v[0] - gEye[0], v[1] - gEye[1], v[2] - gEye[2]};
                    DrawRayToExit(scene->zones[o], v, dir, kMagenta);
                }
            }
            RySceneVisibilityVisitZone(scene, r, o, z, k + 1);
            continue;
        }

        int32_t front = 0;
        for (int16_t v = 0; v < p.vertexCount; ++v) front += PlaneAt(gCameraPlane, p.vertices[v]) >= 0.0f;
        // A portal wholly behind the camera plane cannot be looked through.
        if (front == 0) continue;
        if (front == p.vertexCount) {
            float mx[3], mn[3];
            const RyViewPointSet points = {&p.vertices[0][0], p.vertexCount};
            RyPortalScreenBounds(&points, mx, mn);
            // The comparison is strict, so rectangles that only touch along an edge do not let the
            // walk through.
            if (R->screenMin[0] < mx[0] && R->screenMin[1] < mx[1] && mn[0] < R->screenMax[0] &&
                mn[1] < R->screenMax[1]) {
                // The new rectangle is the overlap of both: a portal from 0.5 to 1.4 in a parent
                // from -1 to 1 leaves 0.5 to 1.
                for (int c = 0; c < 3; ++c) {
                    if (mn[c] < R->screenMin[c]) mn[c] = R->screenMin[c];
                    if (mx[c] > R->screenMax[c]) mx[c] = R->screenMax[c];
                }
                if (ryRndrScene.debugDraw) {
                    // The clamped rectangle in clip space (sixteenths of a unit), then its corner rays.
                    const float c[4][2] = {{mn[0], mn[1]}, {mx[0], mn[1]}, {mx[0], mx[1]}, {mn[0], mx[1]}};
                    // Four edges with two end points each; the first two floats of a point are its
                    // position and the rest stay zero.
                    float lines[8][7] = {};
                    for (int i = 0; i < 4; ++i) {
                        lines[2 * i][0] = c[i][0] * 16.0f, lines[2 * i][1] = c[i][1] * 16.0f;
                        lines[2 * i + 1][0] = c[(i + 1) % 4][0] * 16.0f, lines[2 * i + 1][1] = c[(i + 1) % 4][1] * 16.0f;
                    }
                    RyPrim2DModePush(1, 0);
                    RyDrawLines2D(&lines[0][0], nullptr, 8);
                    RyPrim2DModePop(0);
                    for (const auto& corner : c) {
                        float dir[3];
                        RayThrough(dir, corner[0], corner[1]);
                        DrawRayToExit(scene->zones[o], gEye, dir, kRed);
                    }
                }
                if (RyPortalRegion* r = RyPortalRegionFromRect(scene, mn, mx, o))
                    RySceneVisibilityVisitZone(scene, r, o, z, k + 1);
            }
            continue;
        }
        // Straddling the camera plane: the parent region goes on unchanged.
        RyPortalRegion* r = NewRegion(scene, R->planeCount, o);
        if (!r) continue;
        // Copied field by field because r->planes must keep pointing at the new region's own
        // storage and r->zone must stay o.
        std::memcpy(r->block, R->block, sizeof r->block);
        std::memcpy(r->screenMin, R->screenMin, sizeof r->screenMin);
        std::memcpy(r->screenMax, R->screenMax, sizeof r->screenMax);
        if (R->planeCount > 0) std::memcpy(Planes(r), R->planes, size_t(R->planeCount) * 16);
        RySceneVisibilityVisitZone(scene, r, o, z, k + 1);
    }
}

// ---------------------------------------------------------------------------
// Scene drawing

namespace {

// The temporary record of a block without one: torn down on every way out.
struct TemporaryRecord {
    RySceneRecord record;
    TemporaryRecord() { RySceneRecordInit(&record); }
    ~TemporaryRecord() { RySceneRecordFree(&record); }
    // A copied record would be freed twice by the two destructors, so copying is ruled out.
    TemporaryRecord(const TemporaryRecord&) = delete;
    TemporaryRecord& operator=(const TemporaryRecord&) = delete;
};

// A NaN fails both comparisons and comes out as 0.
float Clamp01(float v) { return v > 1.0f ? 1.0f : v > 0.0f ? v : 0.0f; }

void AppendCopy(RYDLIST* list, const RyDListCmd& src, uint8_t opcode)
{
    if (RyDListCmd* d = RyDListAppend(list, opcode, 3, src.operand, src.value)) d->spare = src.spare;
}

// Walks the instances and their runs of levels side by side: j marks where the current instance's
// run starts, so each way of skipping an instance must still move j to next. For each instance
// drawn it picks one level by distance and copies that level's items into the lists of its
// materials.
void DrawStaticInstances(RySceneGeometry* block, const RySceneRecord* record, bool zoneFilter)
{
    RyFrameMemAlign(16);
    const float* eye = &ryFrameState.currentCamera.world[12];
    // Without fade pairs the mask is 0, so no instance counts as fading and the missing table is
    // never read.
    const uint8_t fadeMask = block->fadePairs ? RY_INST_FADE : 0;
    if (!block->levels || !block->thresholds || !block->instanceFlags || !block->boxes) return;
    const uint8_t* visible = record ? record->visible : nullptr;
    int32_t j = 0;
    for (int32_t i = 0; i < block->instanceCount && j < block->levelCount; ++i) {
        const int32_t start = j;
        // The instance's list ends with a 0 threshold.
        int32_t end = j;
        while (end < block->levelCount && block->thresholds[end] != 0.0f) ++end;
        const int32_t next = end + 1;
        const uint8_t flags = block->instanceFlags[i];
        const bool filtered = zoneFilter && !(flags & RY_INST_NO_BOX_TEST) && !RyVisibleInstance(visible, i);
        if (filtered || !(flags & RY_INST_PRESENT) || (flags & RY_INST_HIDDEN)) {
            j = next;
            continue;
        }
        const float* box = block->boxes[i];
        float d2 = 0.0f;
        for (int c = 0; c < 3; ++c) d2 += (box[c] - eye[c]) * (box[c] - eye[c]);
        int32_t at = start;
        // Thresholds are compared with the squared distance, farthest level first. With 100, 25, 0
        // a squared distance of 200 picks entry 0, 50 picks entry 1 and 10 picks the closing entry
        // 2.
        if (block->thresholds[at] != 0.0f)
            while (at < end && block->thresholds[at] > d2) ++at;
        // A run that reaches the end of the table without a closing 0 can leave at one past the
        // last level.
        if (at >= block->levelCount) break;
        float drawDistance = block->drawDistances ? block->drawDistances[at] : 0.0f;
        const bool fades = (flags & fadeMask) != 0;
        // A valid fade range replaces the level's own draw distance, so the cull does not cut the
        // instance off before its fade has ended.
        if (fades && block->fadePairs[i][0] < block->fadePairs[i][1]) drawDistance = block->fadePairs[i][1];
        if (!RyViewCullCentreBox(&ryFrameState.currentCamera, box, box + 4, drawDistance)) {
            j = next;
            continue;
        }
        const float opacity = fades ? RyFadeOpacity(block->fadePairs[i][0], block->fadePairs[i][1], d2) : 1.0f;
        // Written as a negated test so that a NaN opacity is skipped too.
        if (!(opacity > 0.0f)) {
            j = next;
            continue;
        }
        const RySceneLevel& entry = block->levels[at];
        const int32_t group = int32_t(entry.id >> 1);
        for (int32_t k = 0; k < entry.secondCount && entry.partIndices && entry.second; ++k) {
            const uint32_t mi = entry.partIndices[k], ii = entry.second[k];
            if (!block->materials || mi >= uint32_t(block->materialCount)) continue;
            // Index 0 is refused because the matrix item is read from ii - 1.
            if (!block->items || ii < 1 || ii >= uint32_t(block->itemCount)) continue;
            RYMTL* m = block->materials[mi];
            if (!m || !m->dlistRecord) continue;
            RYDLISTMTL* own = m->dlistRecord;
            RYDLIST* list = &own->st_list;
            if (block->usedMaterials) block->usedMaterials[mi >> 5] |= 1u << (mi & 31);
            // The frame draws the lists its sets mark as drawn.
            RyDListMarkDrawn(own);
            // word11 holds the scene stream's last group index.
            if (group != 0 && uintptr_t(group) != own->word11 && RyMtlFlag(m->desc, 2) && group < block->itemCount) {
                // The group item is appended only when the group differs from the last one
                // recorded for this material, so neighbouring parts of one group share it.
                const RyDListCmd& g = block->items[group];
                AppendCopy(list, g, RyMtlFlag(m->desc, 24) ? uint8_t(RY_DL_TABLE_ENTRY) : g.opcode);
                own->word11 = uintptr_t(group);
            }
            // The matrix item sits directly before its draw item and has to be appended first, to
            // be in force for the draw.
            const RyDListCmd& matrixItem = block->items[ii - 1];
            AppendCopy(list, matrixItem, matrixItem.opcode);
            AppendCopy(list, block->items[ii], block->items[ii].opcode);
            // Element 15 of the matrix record carries the opacity. It is written for unfaded
            // instances as well, so that an old fade value does not remain.
            if (float* record = RyDListOperandPtr<float>(matrixItem.operand)) record[15] = Clamp01(opacity);
        }
        j = next;
    }
}

// Undoes RySetRenderParams after a faded special. The options are changed first, because the fade
// state is then copied from them.
void FadeOff()
{
    ryRenderOptions.active = 0;
    ryRenderOptions.flags &= ~1u;
    ryRenderStateFade = ryRenderOptions;
    ++ryRenderState.serial;
    ++ryRenderFadeSerial;
}

} // namespace

// Draws a block's static instances and specials and then offers it to the view's shadow lights. A
// block already flagged as drawn returns at once, so none of these steps is repeated until
// RySceneDrawRecord clears the flag.
void RySceneDraw(RySceneGeometry* block)
{
    TemporaryRecord temporary;
    if (!block || !ryRndrScene.sceneDrawing || (block->flags & RY_BLOCK_DRAWN)) return;
    if (block->scene && !RySceneShown(block->scene->file)) return;
    if (block->stateCopy) {
        *block->stateCopy = ryRenderState;
        block->stateCopy->colourBlockCopy = nullptr;
    }
    RySceneRecord* record = block->scene ? block->scene : &temporary.record;
    bool drawStatic = true;
    bool zoneFilter = false;
    if (ryRndrScene.zoneVisibility) {
        record->counters[0] = record->counters[1] = 0;
        record->currentZone = record->zoneSource ? *record->zoneSource : record->defaultZone;
        record->visFlags &= ~(1u | 4u | 16u);
        // Filtering by zone needs all three: zone visibility, a zone set on the record and portal
        // visibility.
        zoneFilter = record->zoneSet && ryRndrScene.portalVisibility;
        if (zoneFilter) RySceneVisibilityUpdate(record);
        if (record->visFlags & 1u) drawStatic = false;
    }
    if (drawStatic) DrawStaticInstances(block, record, zoneFilter);
    if (block->levelCount > 0) block->flags |= RY_BLOCK_DRAWN;

    if (!(block->flags & RY_BLOCK_NO_SPECIALS) && ryRndrScene.specials && block->specials && block->specialCount > 0) {
        const bool filterSpecials = ryRndrScene.zoneVisibility && ryRndrScene.zoneForSpecials && record->zoneSet &&
                                    ryRndrScene.portalVisibility;
        for (int32_t s = 0; s < block->specialCount; ++s) {
            RySpecial* sp = &block->specials[s];
            if (!(sp->flags & 2u)) continue;
            // Bit 26 gives 1 and bit 28 gives 4, so the layer is 0, 1, 4 or 5.
            const uint32_t layer = ((sp->flags >> 26) & 1u) | (((sp->flags >> 28) & 1u) << 2);
            if (!ryRndrScene.drawLayers[layer]) continue;
            if (filterSpecials) {
                const int32_t inst = sp->instance;
                // Instances exempt from the box test are exempt from the zone filter as well, as
                // they are for static drawing.
                const bool noTest = inst >= 0 && inst < block->instanceCount && block->instanceFlags &&
                                    (block->instanceFlags[inst] & RY_INST_NO_BOX_TEST);
                if (!noTest && !RyVisibleInstance(record->visible, inst)) continue;
            }
            const intptr_t link = reinterpret_cast<intptr_t>(sp->linkPtr);
            // Both 0 and -1 stand for no locator, so the special's own matrix is used; any other
            // value is followed as a pointer.
            const float* matrix = link == 0 || link == -1 ? &sp->matrix.m[0][0]
                                                          : &static_cast<const RyAnimLocator*>(sp->linkPtr)->world.m[0][0];
            const bool faded = (sp->flags & (1u << 16)) != 0;
            // Bits 17 to 24 hold the opacity as 0 to 255: 51 gives 0.2.
            if (faded) RySetRenderParams(1, float((sp->flags >> 17) & 255u) / 255.0f);
            RySpecialSubmitIn(block, sp, matrix, nullptr, nullptr, nullptr, nullptr);
            // Reset at once, since the fade is global state and would carry over to the next
            // special.
            if (faded) FadeOff();
        }
    }

    // An index outside the table falls back to view 0.
    const int32_t v = ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0;
    const RYVIEW& view = ryViewTable[v];
    const int32_t n = view.lightCountCopy < RY_VIEW_MAX_LIGHTS ? view.lightCountCopy : RY_VIEW_MAX_LIGHTS;
    for (int32_t i = 0; i < n; ++i) {
        RyDynamicLight* light = view.lights[i];
        if (RyShadowLightSplits(light) && light->terrainShadows) RyShadowAddSceneInstances(light, block);
    }
}

void RySceneDrawRecord(RySceneRecord* record)
{
    if (!record) return;
    // "Drawn this frame" lasts one frame: a record last drawn in an earlier
    // frame draws its block again. The views cut from a split screen each
    // show the scene, so for them it lasts one view.
    const int32_t view = ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0;
    // Views without a mask polygon share the key -1, so two of them in one frame queue the block
    // once. Masked views 0 and 1 have keys 0 and 1, so the block is queued for each.
    const int32_t key = ryViewTable[view].points.count >= 3 ? view : -1;
    if ((record->frame != ryFrameNumber || record->view != key) && record->geometry)
        record->geometry->flags &= ~RY_BLOCK_DRAWN;
    // Stored only after the comparison above, which needs the values from the previous draw.
    record->frame = ryFrameNumber;
    record->view = key;
    RySceneDraw(record->geometry);
}
