/*
 * Works out, for a light and a view, the shadow passes (render sets) to draw and which of them a
 * caster goes into. RyLightViewPass copies the camera into the view, drops lights it cannot see
 * and sets up the rest. Cascaded, fitted and spot set-ups make their passes there; point and tiled
 * lights make theirs as casters arrive. Sets, tables and caster lists come from
 * ryRenderFrameArena, and set-up clears a light's table before anything is acquired. Matrices act
 * on row vectors: a view's columns are its axes, row 3 its translation.
 */
#include "ry2api/ry3d/ryshadowsets.h"

#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

// While this is null no render set can be acquired and no cascade list is built, so lights get no
// shadow passes.
RyMemArena* ryRenderFrameArena = nullptr;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kUpZ[3] = {0, 0, 1};
const float kUpY[3] = {0, 1, 0};
const float kUpX[3] = {1, 0, 0};

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The result is built aside first, so o may be the same array as a or b.
void Cross(float* o, const float* a, const float* b)
{
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(o, r, sizeof r);
}

float Length(const float* v)
{
    const float l2 = Dot3(v, v);
    return l2 > 0.0f ? std::sqrt(l2) : 0.0f;
}

// Unit direction from a to b; zero when they coincide.
void DirectionTo(float* out, const float* a, const float* b)
{
    float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float l = Length(d);
    for (int i = 0; i < 3; ++i) out[i] = l > 0.0f ? d[i] / l : 0.0f;
}

float Trunc(float x) { return std::trunc(x); }
// Rounds towards zero to a multiple of q: with q = 2, 7.5 gives 6 and -7.5 gives -6. q must not be
// 0, since the product would then be NaN.
float Snap(float x, float q) { return Trunc(x / q) * q; }

void Column(float* out, const float* m, int j)
{
    for (int i = 0; i < 4; ++i) out[i] = m[i * 4 + j];
}

// x' = p x M for a point (x, y, z, 1).
void TransformPoint4(float* out, const float* p, const float* m)
{
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}

void Mul(float* out, const float* a, const float* b) { D3DXMatrixMultiply(out, a, b); }

void SetPlane(float* plane, const float* n, float d)
{
    plane[0] = n[0];
    plane[1] = n[1];
    plane[2] = n[2];
    plane[3] = d;
}
// Flips only the normal; d is taken as given. SetPlaneNeg(n, c + e) and SetPlane(n, e - c)
// together bound a slab of half width e around n . x = c, and both are non-negative inside it.
void SetPlaneNeg(float* plane, const float* n, float d)
{
    const float m[3] = {-n[0], -n[1], -n[2]};
    SetPlane(plane, m, d);
}

// Keeps the camera the pipe was set up with. The depth plane is the view's z column less the
// shadow distance, so with a distance of 50 a point 30 ahead gives -20.
void CopyPipeCamera(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    std::memcpy(L->cameraView[p], camera->view, sizeof L->cameraView[p]);
    std::memcpy(L->cameraProjection[p], camera->projection, sizeof L->cameraProjection[p]);
    Column(L->depthPlanes[p], camera->view, 2);
    L->depthPlanes[p][3] -= L->shadowDistance;
}

bool ShadowsCast(const RyDynamicLight* L)
{
    return RyEngineSettings.shadowsEnabled && L->shadowMode != 0 && L->shadowMode != 3;
}

// Orthographic projection of the square +-e, depth from 1 to far.
void Ortho(float* m, float e, float depthScale)
{
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = 1.0f / e;
    // Depth z becomes (z - 1) / depthScale, so 1 maps to 0 and depthScale + 1 maps to 1.
    m[10] = 1.0f / depthScale;
    m[12] = m[13] = -0.0f;
    m[14] = -1.0f / depthScale;
    m[15] = 1.0f;
}

// A render set's camera looking along D at the point P snapped to whole
// texels (q) along R and U, from 1000 units back, with an orthographic box of
// the half extent plus the margin m.
void PlaceOrthoView(RyShadowRenderSet* s, const float R[3], const float U[3], const float D[3], const float P[3],
                    float q, float halfExtent, float m)
{
    // Only the steps across the map are snapped, because moving along D shifts no texel. Without
    // the snap a moving target would slide by parts of a texel and still shadow edges would crawl.
    const float sr = Snap(Dot3(R, P), q), su = Snap(Dot3(U, P), q), sd = Dot3(D, P);
    float target[3], eye[3];
    for (int a = 0; a < 3; ++a) {
        target[a] = R[a] * sr + U[a] * su + D[a] * sd;
        eye[a] = target[a] - 1000.0f * D[a];
    }
    std::memcpy(s->target, target, sizeof target);
    s->target[3] = 1.0f;
    std::memcpy(s->eye, eye, sizeof eye);
    s->eye[3] = 1.0f;
    RyMtxLookAt(s->view, eye, target, U);
    // The far end is halfExtent past the target: for 50 the scale is 1049, the target at depth
    // 1000 maps to about 0.952 and depth 1050 to 1.
    Ortho(s->projection, halfExtent + m, halfExtent + 999.0f);
    Mul(s->viewProjection, s->view, s->projection);
}

// The light view of a directional light: eye, eye + D, up Z when D is near
// vertical, else `fixedUp`; other modes roll towards the camera in steps of
// one fifteenth.
void DirectionalLightView(RyDynamicLight* L, const float* eye, bool quantisedRoll, const float* fixedUp,
                          const RYCAMERA* camera)
{
    const float* D = L->direction;
    const float target[3] = {eye[0] + D[0], eye[1] + D[1], eye[2] + D[2]};
    // Within about 2.6 degrees of vertical a Y up vector would be almost parallel to D and leave
    // the look-at without a usable side axis.
    const bool vertical = std::fabs(D[1]) > 0.999f;
    const float* up = vertical ? kUpZ : fixedUp;
    if (!quantisedRoll) {
        RyMtxLookAt(L->lightView, eye, target, up);
        return;
    }
    float first[16];
    RyMtxLookAt(first, eye, target, camera->world + 8);
    const float U0[3] = {first[1], first[5], first[9]};
    RyMtxLookAt(L->lightView, eye, target, up);
    const float R1[3] = {L->lightView[0], L->lightView[4], L->lightView[8]};
    const float U1[3] = {L->lightView[1], L->lightView[5], L->lightView[9]};
    const float c = Dot3(U0, R1);
    // c is how far the camera-following up vector leans along the fixed view's right axis. Cutting
    // it to steps holds the roll still for small camera turns: 0.5 is 7.5 steps, so 7 stay, k is
    // about 0.467 and s about 0.884.
    const float k = Trunc(c / 0.06666667f) * 0.06666667f;
    const float s2 = 1.0f - k * k;
    const float s = s2 > 0.0f ? std::sqrt(s2) : 0.0f;
    float U[3], R[3];
    for (int i = 0; i < 3; ++i) U[i] = k * R1[i] + s * U1[i];
    // k and s are the sides of a unit vector, so U has length 1 and U x D gives the matching right
    // axis. Column 2, the direction itself, stays as it was.
    Cross(R, U, D);
    for (int i = 0; i < 3; ++i) {
        L->lightView[i * 4 + 0] = R[i];
        L->lightView[i * 4 + 1] = U[i];
    }
}

void LightAxes(const RyDynamicLight* L, float* R, float* U)
{
    for (int i = 0; i < 3; ++i) {
        R[i] = L->lightView[i * 4 + 0];
        U[i] = L->lightView[i * 4 + 1];
    }
}

// Grows the box around a set's casters. Reset leaves min at FLT_MAX and max at -FLT_MAX, so the
// first caster's box replaces them. RyPointShadowFrusta reads this box to decide whether another
// caster fits.
void WidenCasterBounds(RyShadowRenderSet* set, const float* min, const float* max)
{
    for (int i = 0; i < 4; ++i) {
        if (min[i] < set->casterMin[i]) set->casterMin[i] = min[i];
        if (max[i] > set->casterMax[i]) set->casterMax[i] = max[i];
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Angles

float RyShadowSin16(uint32_t units) { return RySinAngle(static_cast<int32_t>(units & 0xFFFF)); }
float RyShadowCos16(uint32_t units) { return RyCosAngle(static_cast<int32_t>(units & 0xFFFF)); }
// A turn has 65536 units, and 65536 / 360 is about 182.04445. The signed 64-bit step lets negative
// angles wrap: 45 gives 8192, and -90 gives -16384, which the mask turns into 49152, the same as
// 270.
uint32_t RyDegreesToUnits16(float degrees)
{
    return static_cast<uint32_t>(static_cast<int64_t>(degrees * 182.04445f)) & 0xFFFF;
}

// ---------------------------------------------------------------------------
// Render sets

uint32_t RyRenderSetTableSize() { return RyEngineSettings.qzAnimationMode ? 32 : 10; }

// Gives the set two new, empty caster lists from the arena and an empty bounding box. A failed
// allocation is stored as null, which RyRenderSetAcquire checks afterwards.
void RyRenderSetReset(RyShadowRenderSet* set, RyMemArena* arena)
{
    for (int i = 0; i < 2; ++i) {
        void* header = RyMemArenaAlloc(arena, 64, 16, "CasterListHeader");
        RYDLIST* list = static_cast<RYDLIST*>(RyMemArenaAlloc(arena, sizeof(RYDLIST), 16, "CasterList"));
        if (header) std::memset(header, 0, 64);
        if (list) new (list) RYDLIST();
        set->listHeaders[i] = header;
        set->casterLists[i] = list;
    }
    set->casterCount = 0;
    for (int i = 0; i < 4; ++i) {
        set->casterMin[i] = FLT_MAX;
        set->casterMax[i] = -FLT_MAX;
    }
}

// Returns pass n of a pipe, making the pipe's table and the set on first use. A slot used before
// keeps its matrices and planes but loses its casters, so call this to start a pass, not to find
// one. Returns null without an arena, for a pipe or n out of range, or when an allocation fails.
RyShadowRenderSet* RyRenderSetAcquire(RyDynamicLight* L, int32_t pipe, uint32_t n)
{
    RyMemArena* arena = ryRenderFrameArena;
    const uint32_t size = RyRenderSetTableSize();
    if (!L || pipe < 0 || pipe >= 3 || !arena || n >= size) return nullptr;
    RyShadowRenderSet**& table = L->renderSetTables[pipe];
    if (!table) {
        table = static_cast<RyShadowRenderSet**>(
            RyMemArenaAlloc(arena, size * static_cast<uint32_t>(sizeof(RyShadowRenderSet*)), 16, "RenderSetTable"));
        if (!table) return nullptr;
        std::memset(table, 0, size * sizeof(RyShadowRenderSet*));
    }
    RyShadowRenderSet* set = table[n];
    if (!set) {
        set = static_cast<RyShadowRenderSet*>(RyMemArenaAlloc(arena, sizeof(RyShadowRenderSet), 16, "RenderSet"));
        if (!set) return nullptr;
        std::memset(set, 0, sizeof *set);
        set->light = L;
        set->index = n;
        table[n] = set;
    }
    RyRenderSetReset(set, arena);
    // The set is already in its table here, which is why the cascaded, fitted and spot set-ups
    // drop the whole table on null.
    if (!set->casterLists[0] || !set->casterLists[1] || !set->listHeaders[0] || !set->listHeaders[1]) return nullptr;
    set->passIndex = n;
    return set;
}

// ---------------------------------------------------------------------------
// View pass

void RyLightViewPass(RYVIEW* V, const RYCAMERA* C)
{
    // The updated flag makes this run once until something clears it; a second run would copy the
    // new eye into previousEye.
    if (!V || !C || V->updated) return;
    const ptrdiff_t index = V - ryViewTable;
    const int32_t k = index >= 0 && index < RY_VIEW_COUNT ? static_cast<int32_t>(index) : ryCurrentView;

    std::memcpy(V->previousEye, V->eye, sizeof V->eye);
    V->updated = 1;
    std::memcpy(V->view, C->view, sizeof V->view);
    std::memcpy(V->projection, C->projection, sizeof V->projection);
    std::memcpy(V->viewProjection, C->viewProj, sizeof V->viewProjection);
    std::memcpy(V->eye, C->world + 12, sizeof V->eye);

    if (V->clipEnabled) {
        const float* P = V->clipPlane;
        float W[4], E[4];
        // The plane is given in clip space. For row vectors, p x M dotted with P equals p dotted
        // with M x P, so the matrix itself, with no inverse, gives the world plane W and the
        // view-space plane E.
        for (int i = 0; i < 4; ++i) {
            const float* rw = C->viewProj + i * 4;
            const float* re = C->projection + i * 4;
            W[i] = P[0] * rw[0] + P[1] * rw[1] + P[2] * rw[2] + P[3] * rw[3];
            E[i] = P[0] * re[0] + P[1] * re[1] + P[2] * re[2] + P[3] * re[3];
        }
        const float w2 = Dot3(W, W), e2 = Dot3(E, E);
        const float fw = w2 > 0.0f ? 1.0f / std::sqrt(w2) : kInf;
        const float fe = e2 > 0.0f ? 1.0f / std::sqrt(e2) : kInf;
        for (int i = 0; i < 4; ++i) {
            W[i] *= fw;
            E[i] *= fe;
        }
        const float Pc[4] = {P[0], P[1], P[2], P[3]};
        std::memcpy(V->clipSecond, W, sizeof W);
        std::memcpy(V->clipView, E, sizeof E);
        std::memcpy(V->clipClip, Pc, sizeof Pc);
        std::memcpy(V->clipFourth, E, sizeof E);
        std::memcpy(V->clipWorld, W, sizeof W);
    }

    V->lightCountCopy = V->lightCount;
    const int32_t count = V->lightCount < 0 ? 0 : V->lightCount > RY_VIEW_MAX_LIGHTS ? RY_VIEW_MAX_LIGHTS : V->lightCount;
    for (int32_t i = 0; i < count; ++i) {
        RyDynamicLight* L = V->lights[i];
        if (!L) continue;
        // A dropped light leaves a null hole in the list and lightCount does not shrink, so
        // readers have to skip nulls.
        auto drop = [&] {
            V->lights[i] = nullptr;
            if (k >= 0 && k < 3) L->listed[k] = 0;
        };
        if (!L->enabled) {
            drop();
            continue;
        }
        if (L->type == 2) {
            // Builds the spot's frustum in light space: four corners at the near distance, then
            // the same four scaled by range / near. A 90-degree cone with near 1, aspect 1 and
            // range 20 has corners at (1, 1, 1) and (20, 20, 20). nearDistance must not be 0.
            const uint32_t a = RyDegreesToUnits16(L->coneAngle * 0.5f);
            const float n = L->nearDistance;
            const float h = RyShadowSin16(a) * n / RyShadowCos16(a);
            const float w = h * L->aspect;
            const float r = L->range / n;
            float corners[8][3] = {{-w, -h, n}, {-w, h, n}, {w, h, n}, {w, -h, n}};
            for (int c = 0; c < 4; ++c)
                for (int j = 0; j < 3; ++j) corners[4 + c][j] = corners[c][j] * r;
            const float target[3] = {L->position[0] + L->direction[0], L->position[1] + L->direction[1],
                                     L->position[2] + L->direction[2]};
            float look[16];
            RyMtxLookAt(look, L->position, target, L->up);
            // The look-at is a rotation and a move, so its inverse needs only the transposed
            // rotation and a move back, which works out at the light's position.
            float toWorld[16] = {};
            for (int r0 = 0; r0 < 3; ++r0)
                for (int c0 = 0; c0 < 3; ++c0) toWorld[r0 * 4 + c0] = look[c0 * 4 + r0];
            for (int c0 = 0; c0 < 3; ++c0)
                toWorld[12 + c0] = -(look[12] * toWorld[0 * 4 + c0] + look[13] * toWorld[1 * 4 + c0] +
                                     look[14] * toWorld[2 * 4 + c0]);
            toWorld[15] = 1.0f;
            if (RyViewTestPoints(C, &corners[0][0], 8, toWorld) != 0) {
                drop();
                continue;
            }
        } else if (L->type == 1) {
            if (RyViewCullSphere(C, L->position, L->range, nullptr) != 0) {
                drop();
                continue;
            }
        }
        RyDynamicLightSetupPipeOf(L, k, C);
        if (L->viewClass == 0) V->lightSummary[0] = 1;
        if (L->viewClass == 1) V->lightSummary[1] = 1;
        if (ShadowsCast(L)) {
            V->lightSummary[2] = 1;
            if (RyEngineSettings.shadowMethod == 2) V->lightSummary[3] = 1;
        }
    }
    V->lightsDone = 1;
}

void RyDynamicLightSetupPipe(RyDynamicLight* light)
{
    RyDynamicLightSetupPipeOf(light, ryCurrentView, &ryFrameState.currentCamera);
}

// Sets up one light for one pipe. Point lights and the tiled kind only get a count of 0 here;
// their caster functions make the passes later.
void RyDynamicLightSetupPipeOf(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    if (!L || p < 0 || p >= 3 || !camera) return;
    // RyRenderSetAcquire reuses a table that is not null, so without this the pass would carry on
    // with the sets of an earlier set-up.
    L->renderSetTables[p] = nullptr;
    switch (L->type) {
    case 1:
        CopyPipeCamera(L, p, camera);
        L->renderSetCounts[p] = 0;
        break;
    case 2:
        RyShadowSetupSpot(L, p, camera);
        break;
    case 0:
        // The pipe makes as many passes as the light has cascades.
        if ((L->shadowKind == 0 || L->shadowKind == 1) && L->cascadeCounts[p] > 0)
            L->renderSetCounts[p] = uint32_t(L->cascadeCounts[p]);
        if (L->shadowKind == 1) RyShadowSetupCascaded(L, p, camera);
        else if (L->shadowKind == 5) RyShadowSetupTiled(L, p, camera);
        else if (L->shadowKind == 0) RyShadowSetupFitted(L, p, camera);
        break;
    default:
        break;
    }
    for (int i = 0; i < 16; ++i) L->absLightView[i] = std::fabs(L->lightView[i]);
    L->viewContext = ryViewTable[p].frameWord;
    // Has to come last, as it copies matrices out of the finished render sets.
    RyLightCascadesFromRenderSets(L, p);
}

// Repackages the passes of shadow kinds 0 and 1 as a cascade array. The list is emptied first, so
// a light whose set-up made or kept no table ends with null and 0.
void RyLightCascadesFromRenderSets(RyDynamicLight* L, int32_t p)
{
    if (!L || p < 0 || p >= 3) return;
    L->cascades[p] = nullptr;
    L->cascadeListCounts[p] = 0;
    // Directional lights only: the other kinds sort their casters into the
    // render sets themselves.
    RyShadowRenderSet** table = L->renderSetTables[p];
    const uint32_t n = L->renderSetCounts[p] < 4 ? L->renderSetCounts[p] : 4;
    if (L->type != 0 || (L->shadowKind != 0 && L->shadowKind != 1) || !table || n == 0 || !ryRenderFrameArena)
        return;
    auto* cascades = static_cast<RyShadowCascade*>(
        RyMemArenaAlloc(ryRenderFrameArena, uint32_t(n * sizeof(RyShadowCascade)), 16, "ShadowCascades"));
    if (!cascades) return;
    for (uint32_t k = 0; k < n; ++k) {
        const RyShadowRenderSet* set = table[k];
        RyShadowCascade& c = cascades[k];
        // The block is zeroed before the two lists are constructed in place; the other way round
        // would wipe them.
        std::memset(static_cast<void*>(&c), 0, sizeof c);
        new (&c.casters[0]) RYDLIST();
        new (&c.casters[1]) RYDLIST();
        c.light = L;
        c.index = int32_t(k);
        for (int i = 0; i < 4; ++i) {
            c.casterMin[i] = FLT_MAX;
            c.casterMax[i] = -FLT_MAX;
        }
        if (!set) continue;
        std::memcpy(c.lightView, set->view, sizeof c.lightView);
        std::memcpy(c.projection, set->projection, sizeof c.projection);
        std::memcpy(c.viewProjection, set->viewProjection, sizeof c.viewProjection);
        std::memcpy(c.sliceCorners, set->corners, sizeof c.sliceCorners);
        // The pass's margin, in texels of the 1024-texel map over its inner square.
        const float h = set->extent - set->margin;
        // For kind 1 the extent is half the split plus the margin, so h is half the split. A
        // hard-edged split of 1022 has margin 1 and h 511, which gives about 1.002 texels.
        c.borderTexels = L->shadowKind == 1 && h > 0.0f ? 512.0f * set->margin / h : 0.0f;
        c.planes = set->planes;
        c.outerPlaneCount = int32_t(set->planeCount);
        c.innerPlaneCount = int32_t(set->exclusionPlaneCount);
    }
    L->cascades[p] = cascades;
    L->cascadeListCounts[p] = int32_t(n);
    // Written back, so a count above 4 reads as 4 when the next set-up takes its pass count from
    // here.
    L->cascadeCounts[p] = int32_t(n);
}

// ---------------------------------------------------------------------------
// Cascaded directional shadows

void RyShadowSetupCascaded(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    // Only four passes are ever acquired.
    const uint32_t n = L->renderSetCounts[p] > 4 ? 4 : L->renderSetCounts[p];
    // The passes are squares around the same focus point, with the split sizes as widths, and
    // share one eye and target. The splits and the light's roll must be settled first, since
    // margins, planes and matrices are all derived from them.
    const float* F = L->focusPoints[p];
    const float* D = L->direction;

    if (n == 0 || !L->scaleSplits) {
        std::memcpy(L->workingSplits, L->splitSizes, sizeof L->workingSplits);
    } else {
        float d[3] = {camera->world[12] - F[0], camera->world[13] - F[1], camera->world[14] - F[2]};
        const float dist = Length(d);
        const float span = L->scaleFar - L->scaleNear;
        float t = 0.0f;
        if (span * (dist - L->scaleNear) != 0.0f) {
            t = (dist - L->scaleNear) / span;
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        }
        // Runs from 1 at scaleNear to scaleMax at scaleFar. With near 100, far 300, distance 200
        // and a maximum of 3, t is 0.5 and the factor 2, so a split of 100 becomes 200.
        const float factor = (L->scaleMax - 1.0f) * t + 1.0f;
        // Scaled splits are cut to multiples of 1/1024 of the last split, which itself is not
        // scaled, so they change in steps and not with every camera move.
        const float q = L->splitSizes[n - 1] * (1.0f / 1024.0f);
        if (n == 1) {
            L->workingSplits[0] = L->splitSizes[0];
        } else {
            for (uint32_t i = 0; i + 1 < n; ++i)
                L->workingSplits[i] = q != 0.0f ? Trunc(L->splitSizes[i] * factor / q) * q : 0.0f;
            L->workingSplits[n - 1] = L->splitSizes[n - 1];
        }
    }

    if (L->orientationMode == 0) DirectionalLightView(L, F, false, kUpY, camera);
    else if (L->orientationMode == 3) DirectionalLightView(L, F, false, kUpX, camera);
    else DirectionalLightView(L, F, true, kUpY, camera);
    float R[3], U[3];
    LightAxes(L, R, U);

    CopyPipeCamera(L, p, camera);
    if (!ShadowsCast(L) || n == 0) return;
    RyShadowRenderSet* sets[4];
    // All four sets are acquired even when fewer are used. If one fails the table is dropped, so
    // later code sees no passes and not a partly filled table.
    for (uint32_t i = 0; i < 4; ++i)
        if (!(sets[i] = RyRenderSetAcquire(L, p, i))) {
            L->renderSetTables[p] = nullptr;
            return;
        }

    for (uint32_t i = 0; i < n; ++i) {
        const float w = L->workingSplits[i];
        if (!L->softShadows) {
            sets[i]->texelScale = 1.0f;
            // One texel of border on each side: a split of 511 gets 0.5, and the full width of 512
            // over 1024 texels has texels of 0.5.
            sets[i]->margin = w / 1022.0f;
        } else {
            // This is the soft margin in texels: a margin of 10 around a split of 1004 makes 1024
            // units, so the scale is 10.
            sets[i]->texelScale = L->marginSize / (2.0f * L->marginSize + w) * 1024.0f;
            sets[i]->margin = L->marginSize;
        }
    }
    const float q = (2.0f * sets[n - 1]->margin + L->workingSplits[n - 1]) * (1.0f / 1024.0f);
    const float P0[3] = {F[0] - 1000.0f * D[0], F[1] - 1000.0f * D[1], F[2] - 1000.0f * D[2]};
    float target[3], eye[3];
    const float tr = Snap(Dot3(R, F), q), tu = Snap(Dot3(U, F), q), td = Dot3(D, F);
    // D is at right angles to R and U, so the eye has the same R and U parts as the focus, up to
    // rounding, and the line of sight stays along D.
    const float er = Snap(Dot3(R, P0), q), eu = Snap(Dot3(U, P0), q), ed = Dot3(D, P0);
    for (int j = 0; j < 3; ++j) {
        target[j] = R[j] * tr + U[j] * tu + D[j] * td;
        eye[j] = R[j] * er + U[j] * eu + D[j] * ed;
    }
    const float u0 = Dot3(U, P0), r0 = Dot3(R, P0);

    for (uint32_t i = 0; i < n; ++i) {
        RyShadowRenderSet* s = sets[i];
        const float h = L->workingSplits[i] * 0.5f;
        const float e = h + s->margin;
        // Planes 0 to 3 hold the pass's square with its margin. None of them limits the depth
        // along D, so casters at any distance towards the light stay within the planes.
        SetPlaneNeg(s->planes[0], U, u0 + e);
        SetPlane(s->planes[1], U, -u0 + e);
        SetPlaneNeg(s->planes[2], R, r0 + e);
        SetPlane(s->planes[3], R, -r0 + e);
        s->planeCount = 4;
        if (i > 0) {
            // Planes 4 to 7 hold the previous pass's square without its margin. They are counted
            // apart, so that they are not taken as bounds of this pass.
            const float hp = L->workingSplits[i - 1] * 0.5f;
            SetPlaneNeg(s->planes[4], U, u0 + hp);
            SetPlane(s->planes[5], U, -u0 + hp);
            SetPlaneNeg(s->planes[6], R, r0 + hp);
            SetPlane(s->planes[7], R, -r0 + hp);
            s->exclusionPlaneCount = 4;
        } else {
            s->exclusionPlaneCount = 0;
        }
        s->extent = e;
        std::memcpy(s->target, target, sizeof target);
        s->target[3] = 1.0f;
        std::memcpy(s->eye, eye, sizeof eye);
        s->eye[3] = 1.0f;
        RyMtxLookAt(s->view, eye, target, U);
        std::memset(s->projection, 0, sizeof s->projection);
        s->projection[0] = s->projection[5] = 2.0f / (e - (-e));
        s->projection[10] = 1.0f / (h + 1000.0f - 1.0f);
        s->projection[12] = s->projection[13] = (e + (-e)) / ((-e) - e);
        s->projection[14] = -1.0f / (h + 999.0f);
        s->projection[15] = 1.0f;
        Mul(s->viewProjection, s->view, s->projection);
    }
}

// ---------------------------------------------------------------------------
// View-fitted directional shadows

void RyCameraSliceCorners(const RYCAMERA* camera, float a, float b, float out[8][4])
{
    // Corners go round the rectangle at depth a (0 to 3), then the one at b (4 to 7) in the same
    // order, so 0 and 6 are opposite corners of the slice. With tangents 1 and 0.5 and a = 10,
    // corner 2 is 10 right, 5 up and 10 ahead.
    const float* X = camera->world;
    const float* Y = camera->world + 4;
    const float* Z = camera->world + 8;
    const float* P = camera->world + 12;
    const float tx = camera->tangents[0], ty = camera->tangents[1];
    const float sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 8; ++k) {
        const float d = k < 4 ? a : b;
        const float x = sx[k & 3] * tx * d, y = sy[k & 3] * ty * d;
        for (int j = 0; j < 3; ++j) out[k][j] = P[j] + X[j] * x + Y[j] * y + Z[j] * d;
        out[k][3] = 1.0f;
    }
}

namespace {

uint32_t RadiansToUnits16(float radians)
{
    return static_cast<uint32_t>(static_cast<int64_t>(radians * 10430.378f)) & 0xFFFF;
}
float Tan16(uint32_t u) { return RyShadowSin16(u) / RyShadowCos16(u); }

} // namespace

void RyShadowSetupFitted(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    // Here the splits are depths from the camera, not widths as in the cascaded set-up.
    std::memcpy(L->workingSplits, L->splitSizes, sizeof L->workingSplits);
    const float* D = L->direction;
    DirectionalLightView(L, L->position, L->orientationMode != 0, kUpY, camera);
    float R[3], U[3];
    LightAxes(L, R, U);
    CopyPipeCamera(L, p, camera);
    if (!ShadowsCast(L)) return;
    RyShadowRenderSet* sets[4];
    for (uint32_t i = 0; i < 4; ++i)
        if (!(sets[i] = RyRenderSetAcquire(L, p, i))) {
            L->renderSetTables[p] = nullptr;
            return;
        }
    const uint32_t n = L->renderSetCounts[p] > 4 ? 4 : L->renderSetCounts[p];
    const float* pos = camera->world + 12;
    const float* fwd = camera->world + 8;
    for (uint32_t i = 0; i < n; ++i) {
        RyShadowRenderSet* s = sets[i];
        const float a = L->workingSplits[i];
        // Pass i lies between two neighbouring splits: with 1, 20 and 60, pass 0 covers 1 to 20
        // and pass 1 covers 20 to 60, so n passes read n + 1 splits.
        const float b = i + 1 < 5 ? L->workingSplits[i + 1] : a;
        float m;
        if (!L->softShadows) {
            s->texelScale = 1.0f;
            m = (b - a) / 1024.0f;
        } else {
            s->texelScale = L->marginSize / (b - a) * 1024.0f;
            m = L->marginSize;
        }
        s->margin = m;
        RyCameraSliceCorners(camera, a, b, s->corners);

        const uint32_t A = RadiansToUnits16(camera->fov * 0.5f);
        const float ty = Tan16(A);
        const float tx = camera->aspect != 0.0f ? ty / camera->aspect : 0.0f;
        const uint32_t B = tx != 0.0f ? RadiansToUnits16(RyCameraATan(tx)) : 0;
        const float tb = Tan16(B);
        const float r2 = tb * tb + ty * ty;
        const float r = r2 > 0.0f ? std::sqrt(r2) : 0.0f;
        float c = 1.0f;
        if (r != 0.0f) {
            // Adding 0x4000, a quarter turn, makes the sine a cosine. Its square equals 1 / (1 + r
            // * r), where r is the tangent of the view's diagonal half angle.
            const float cs = RyShadowSin16(RadiansToUnits16(RyCameraATan(r)) + 0x4000);
            c = cs * cs;
        }
        float S[3];
        // This depth is equally far from the near and the far corners, so a sphere around S
        // through corner 0 holds the slice. With a = 1, b = 3 and r = 1, c is 0.5 and the depth 4;
        // corners at both ends are then the root of 10 away.
        for (int j = 0; j < 3; ++j) S[j] = pos[j] + fwd[j] * ((a + b) * 0.5f / c);
        const float dc[3] = {S[0] - s->corners[0][0], S[1] - s->corners[0][1], S[2] - s->corners[0][2]};
        const float rho = Length(dc);

        if (L->orientationMode == 0) {
            // Mode 0 fits the map to the sphere, whose radius does not depend on where the camera
            // looks, so the texel size holds while the camera turns.
            const float q = 2.0f * (rho + m) / 1024.0f;
            SetPlaneNeg(s->planes[0], U, rho + Dot3(U, S) + m);
            SetPlane(s->planes[1], U, rho - Dot3(U, S) + m);
            SetPlaneNeg(s->planes[2], R, rho + Dot3(R, S) + m);
            SetPlane(s->planes[3], R, rho - Dot3(R, S) + m);
            // Plane 4 limits only the side away from the light. Nothing bounds the side towards
            // it, since casters there can still shade the slice.
            SetPlaneNeg(s->planes[4], D, rho + Dot3(D, S) + m);
            s->planeCount = 5;
            s->exclusionPlaneCount = 0;
            s->extent = rho;
            PlaceOrthoView(s, R, U, D, S, q, rho, m);
        } else if (L->orientationMode == 1 || L->orientationMode == 2) {
            // Modes 1 and 2 measure the slice's box along the light's axes. It can be tighter than
            // the sphere, but its size changes as the camera turns.
            float Cc[3];
            for (int j = 0; j < 3; ++j) Cc[j] = (s->corners[0][j] + s->corners[6][j]) * 0.5f;
            const float CD[3] = {Cc[0] + D[0], Cc[1] + D[1], Cc[2] + D[2]};
            float M[16];
            RyMtxLookAt(M, Cc, CD, U);
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int k = 0; k < 8; ++k) {
                float t[4];
                TransformPoint4(t, s->corners[k], M);
                for (int j = 0; j < 3; ++j) {
                    lo[j] = t[j] < lo[j] ? t[j] : lo[j];
                    hi[j] = t[j] > hi[j] ? t[j] : hi[j];
                }
            }
            const float* Tt = M + 12;
            SetPlaneNeg(s->planes[0], U, hi[1] - Tt[1] + m);
            SetPlane(s->planes[1], U, Tt[1] - lo[1] - m);
            SetPlaneNeg(s->planes[2], R, hi[0] - Tt[0] + m);
            SetPlane(s->planes[3], R, Tt[0] - lo[0] - m);
            SetPlaneNeg(s->planes[4], D, hi[2] - Tt[2]);
            s->planeCount = 5;
            s->exclusionPlaneCount = 0;
            // The box is widened to whole steps of about a tenth of the radius, so its size
            // changes now and then and not with each small turn. With rho = 1024, g is 100: an
            // extent of 250 becomes 300, and one of 300 becomes 400.
            const float g = rho / 1024.0f * 100.0f;
            float qa[2] = {0, 0};
            for (int j = 0; j < 2; ++j) {
                const float ext = hi[j] - lo[j];
                if (ext > 0.0f && g > 0.0f) {
                    const float kk = (Trunc(ext / g) + 1.0f) * g / ext;
                    lo[j] *= kk;
                    hi[j] *= kk;
                }
                qa[j] = (hi[j] - lo[j]) / 1024.0f;
                if (qa[j] != 0.0f) {
                    lo[j] = Snap(lo[j], qa[j]);
                    hi[j] = Snap(hi[j], qa[j]);
                }
            }
            float C2[3];
            const float cr = qa[0] != 0.0f ? Snap(Dot3(R, Cc), qa[0]) : Dot3(R, Cc);
            const float cu = qa[1] != 0.0f ? Snap(Dot3(U, Cc), qa[1]) : Dot3(U, Cc);
            const float cd = Dot3(D, Cc);
            for (int j = 0; j < 3; ++j) C2[j] = R[j] * cr + U[j] * cu + D[j] * cd;
            s->extent = rho + m;
            std::memcpy(s->target, S, sizeof S);
            s->target[3] = 1.0f;
            for (int j = 0; j < 3; ++j) s->eye[j] = S[j] - 1000.0f * D[j];
            s->eye[3] = 1.0f;
            if (L->orientationMode == 1) {
                const float E2[3] = {C2[0] - 1000.0f * D[0], C2[1] - 1000.0f * D[1], C2[2] - 1000.0f * D[2]};
                RyMtxLookAt(s->view, E2, C2, U);
                std::memset(s->projection, 0, sizeof s->projection);
                s->projection[0] = 2.0f / (hi[0] - lo[0]);
                s->projection[5] = 2.0f / (hi[1] - lo[1]);
                s->projection[10] = 1.0f / (hi[2] + 999.0f);
                // The box need not be centred, so this offset shifts it: edges of -100 and 300
                // give a scale of 0.005 and an offset of -0.5, which puts them at -1 and 1.
                s->projection[12] = (hi[0] + lo[0]) / (lo[0] - hi[0]);
                s->projection[13] = (hi[1] + lo[1]) / (lo[1] - hi[1]);
                s->projection[14] = -1.0f / (hi[2] + 999.0f);
                s->projection[15] = 1.0f;
                Mul(s->viewProjection, s->view, s->projection);
            } else {
                std::memset(s->view, 0, sizeof s->view);
                for (int j = 0; j < 3; ++j) {
                    s->view[j * 4 + 0] = R[j];
                    s->view[j * 4 + 1] = -D[j];
                    s->view[j * 4 + 2] = U[j];
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Spot light shadows

void RyShadowSetupSpot(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    const float target[3] = {L->position[0] + L->direction[0], L->position[1] + L->direction[1],
                             L->position[2] + L->direction[2]};
    RyMtxLookAt(L->lightView, L->position, target, L->up);
    const uint32_t a = RyDegreesToUnits16(L->coneAngle * 0.5f);
    const float t = RyShadowSin16(a) / RyShadowCos16(a);
    const float xs = 1.0f / (L->aspect * t);
    const float ys = 1.0f / t;
    const float n = L->nearDistance, f = L->range;
    float* P = L->lightProjection;
    std::memset(P, 0, sizeof L->lightProjection);
    P[0] = xs;
    P[5] = ys;
    P[10] = f / (f - n);
    P[11] = 1.0f;
    // Depth n maps to 0 and f to 1 after the division by w, which is the view depth: with n = 1
    // and f = 101 the two terms are 1.01 and -1.01.
    P[14] = n * (-f) / (f - n);
    CopyPipeCamera(L, p, camera);
    if (!ShadowsCast(L)) return;
    // A frustum of no depth or a cone of half a turn or more makes no pass.
    if (!(f - n != 0.0f) || !(L->coneAngle < 180.0f) || !std::isfinite(xs) || !std::isfinite(ys)) return;
    RyShadowRenderSet* s = RyRenderSetAcquire(L, p, 0);
    if (!s) {
        L->renderSetTables[p] = nullptr;
        return;
    }
    L->renderSetCounts[p] = 1;
    L->workingSplits[0] = n;
    L->workingSplits[1] = f;
    std::memcpy(s->view, L->lightView, sizeof s->view);
    std::memcpy(s->projection, L->lightProjection, sizeof s->projection);
    Mul(s->viewProjection, s->view, s->projection);
    float M[16];
    Mul(M, L->lightView, L->lightProjection);
    float c[4][4];
    for (int j = 0; j < 4; ++j) Column(c[j], M, j);
    float planes[6][4];
    // A visible point has x and y between -w and w and z between 0 and w, and each of these limits
    // is a sum or difference of matrix columns. The order is far, left, right, top, bottom, near,
    // with non-negative values inside.
    for (int i = 0; i < 4; ++i) {
        planes[0][i] = c[3][i] - c[2][i];
        planes[1][i] = c[0][i] + c[3][i];
        planes[2][i] = c[3][i] - c[0][i];
        planes[3][i] = c[3][i] - c[1][i];
        planes[4][i] = c[1][i] + c[3][i];
        planes[5][i] = c[2][i];
    }
    for (int k = 0; k < 6; ++k) {
        const float l2 = Dot3(planes[k], planes[k]);
        const float fct = l2 > 0.0f ? 1.0f / std::sqrt(l2) : kInf;
        for (int i = 0; i < 4; ++i) s->planes[k][i] = planes[k][i] * fct;
    }
    s->planeCount = 6;
    s->exclusionPlaneCount = 0;
}

// ---------------------------------------------------------------------------
// Point light shadow casters

namespace {

// A 90-degree square frustum from near 0.1 to r.
void CubeProjection(float* m, float r)
{
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = 1.0f;
    m[10] = r / (r - 0.1f);
    m[11] = 1.0f;
    m[14] = -r * 0.1f / (r - 0.1f);
}

void LookAtFrom(float* out, const float* C, const float* dir, const float* up)
{
    const float t[3] = {C[0] + dir[0], C[1] + dir[1], C[2] + dir[2]};
    RyMtxLookAt(out, C, t, up);
}

void BoxCentre(float* out, const float* min, const float* max)
{
    for (int i = 0; i < 3; ++i) out[i] = (min[i] + max[i]) * 0.5f;
}

} // namespace

// Returns one bit for each render set the caster must be drawn into, or 0 for none. Early tests
// drop casters by range and view; the rest go to the function of the light's shadow kind. It reads
// the current view and camera, so those must be set to the view in hand.
uint32_t RyPointShadowCaster(uint32_t* mask, RyDynamicLight* L, const float min[4], const float max[4])
{
    *mask = 0;
    const float* C = L->position;
    const float r = L->range;
    float d[3];
    for (int a = 0; a < 3; ++a) {
        const float d0 = std::fabs(min[a] - C[a]), d1 = std::fabs(max[a] - C[a]);
        d[a] = d0 < d1 ? d0 : d1;
        if (r < d[a]) return *mask;
    }
    float lo[4] = {min[0], min[1], min[2], min[3]}, hi[4] = {max[0], max[1], max[2], max[3]};
    auto clampAxis = [&](int axis, float s) {
        const float a0 = C[axis] - s, a1 = C[axis] + s;
        if (lo[axis] < a0) lo[axis] = a0;
        if (hi[axis] > a1) hi[axis] = a1;
    };
    for (int a = 0; a < 3; ++a) {
        // A plane d away from the light cuts its sphere in a circle of radius sqrt(r * r - d * d),
        // and the other two axes are cut to that: range 5 and distance 3 leave 4 to each side.
        const float q = r * r - d[a] * d[a];
        const float s = q > 0.0f ? std::sqrt(q) : 0.0f;
        clampAxis((a + 1) % 3, s);
        clampAxis((a + 2) % 3, s);
    }
    const float xs[2] = {lo[0], hi[0]}, ys[2] = {lo[1], hi[1]}, zs[2] = {lo[2], hi[2]};
    const int order[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    float corners[8][4];
    bool anyInside = false;
    for (int k = 0; k < 8; ++k) {
        corners[k][0] = xs[order[k][0]];
        corners[k][1] = ys[order[k][1]];
        corners[k][2] = zs[order[k][2]];
        corners[k][3] = 1.0f;
        const float v[3] = {corners[k][0] - C[0], corners[k][1] - C[1], corners[k][2] - C[2]};
        if (Length(v) < r) anyInside = true;
    }
    if (!anyInside) return *mask;

    const RYCAMERA* camera = &ryFrameState.currentCamera;
    float pts[8][3];
    for (int k = 0; k < 8; ++k) std::memcpy(pts[k], corners[k], sizeof pts[k]);
    // A box outside the camera's view can still throw a shadow into it, so failing this test alone
    // does not drop the caster.
    if (RyViewTestPoints(camera, &pts[0][0], 8, nullptr) != 0) {
        float M[3];
        BoxCentre(M, lo, hi);
        const float mc[3] = {M[0] - C[0], M[1] - C[1], M[2] - C[2]};
        const float lm = Length(mc);
        float n[3];
        for (int i = 0; i < 3; ++i) n[i] = lm > 0.0f ? mc[i] / lm : kInf;
        const float c0[3] = {corners[0][0] - C[0], corners[0][1] - C[1], corners[0][2] - C[2]};
        const float dd = Length(c0);
        const float step = ((r / lm) * dd - dd) / 3.0f;
        bool culled = RyViewCullSphere(camera, M, dd, nullptr) != 0;
        for (int s = 1; culled && s <= 2; ++s) {
            for (int i = 0; i < 3; ++i) M[i] += n[i] / 3.0f;
            culled = RyViewCullSphere(camera, M, dd + s * step, nullptr) != 0;
        }
        if (culled) return *mask;
    }
    switch (L->shadowKind) {
    case 2:
        RyPointShadowFrusta(mask, L, lo, hi, corners);
        break;
    case 3:
        RyPointShadowCube(mask, L, lo, hi, corners);
        break;
    case 4:
        RyPointShadowDual(mask, L, lo, hi, corners);
        break;
    default:
        break;
    }
    return *mask;
}

void RyPointShadowCube(uint32_t* mask, RyDynamicLight* L, const float min[4], const float max[4],
                       const float corners[8][4])
{
    *mask = 0;
    const int32_t p = ryCurrentView;
    if (p < 0 || p >= 3) return;
    const float* C = L->position;
    const float r = L->range;
    // The first caster of the pipe makes all six faces, because set-up leaves the count at 0 and
    // the table null. Later casters go straight to the tests.
    if (L->renderSetCounts[p] == 0 || !L->renderSetTables[p]) {
        RyShadowRenderSet* sets[6];
        for (uint32_t i = 0; i < 6; ++i)
            if (!(sets[i] = RyRenderSetAcquire(L, p, i))) {
                L->renderSetTables[p] = nullptr;
                L->renderSetCounts[p] = 0;
                return;
            }
        L->renderSetCounts[p] = 6;
        float centre[3], f[3];
        BoxCentre(centre, min, max);
        DirectionTo(f, C, centre);
        // Face 4 looks at the first caster's centre, so that caster tends to fall into one face
        // and not across an edge. The other faces follow from its axes.
        LookAtFrom(sets[4]->view, C, f, std::fabs(f[1]) > 0.999f ? kUpZ : kUpY);
        float X[3], U[3], F[3];
        for (int i = 0; i < 3; ++i) {
            X[i] = sets[4]->view[i * 4 + 0];
            U[i] = sets[4]->view[i * 4 + 1];
            F[i] = sets[4]->view[i * 4 + 2];
        }
        const float nX[3] = {-X[0], -X[1], -X[2]}, nU[3] = {-U[0], -U[1], -U[2]}, nF[3] = {-F[0], -F[1], -F[2]};
        LookAtFrom(sets[0]->view, C, X, U);
        LookAtFrom(sets[1]->view, C, nX, U);
        // These two faces look along plus and minus U, so U cannot serve as their up vector; the
        // forward axis takes its place.
        LookAtFrom(sets[2]->view, C, U, nF);
        LookAtFrom(sets[3]->view, C, nU, F);
        LookAtFrom(sets[5]->view, C, nF, U);
        for (uint32_t i = 0; i < 6; ++i) {
            sets[i]->face = i;
            CubeProjection(sets[i]->projection, r);
            Mul(sets[i]->viewProjection, sets[i]->view, sets[i]->projection);
            RyRenderSetReset(sets[i], ryRenderFrameArena);
        }
    }
    for (uint32_t i = 0; i < L->renderSetCounts[p] && i < 32; ++i) {
        RyShadowRenderSet* s = L->renderSetTables[p][i];
        if (!s) continue;
        // A corner gets a bit for each side of the face it is beyond. If all corners share a bit
        // the box misses the face. A box across the right edge has codes 1 and 0, which share
        // none, so it counts as a hit.
        uint32_t all = 0xFFFFFFFFu, any = 0;
        for (int k = 0; k < 8; ++k) {
            float t[4];
            TransformPoint4(t, corners[k], s->viewProjection);
            const float x = t[0], y = t[1], w = t[3];
            uint32_t code = 0;
            if (w < 0.0f) code |= 0x20;
            if (x < -w) code |= 2;
            if (x > w) code |= 1;
            if (y < -w) code |= 8;
            if (y > w) code |= 4;
            all &= code;
            any |= code;
        }
        if (all == 0) {
            WidenCasterBounds(s, min, max);
            *mask |= 1u << i;
            // With all corners inside this face, no other face can hold part of the box.
            if (any == 0) break;
        }
    }
}

void RyPointShadowDual(uint32_t* mask, RyDynamicLight* L, const float min[4], const float max[4],
                       const float corners[8][4])
{
    *mask = 0;
    const int32_t p = ryCurrentView;
    if (p < 0 || p >= 3) return;
    const float* C = L->position;
    // Set 0 covers the half space in front of the light and set 1 the half behind. The first
    // caster makes set 0, aimed at its own centre.
    if (L->renderSetCounts[p] == 0 || !L->renderSetTables[p]) {
        RyShadowRenderSet* s = RyRenderSetAcquire(L, p, 0);
        if (!s) {
            L->renderSetTables[p] = nullptr;
            L->renderSetCounts[p] = 0;
            return;
        }
        L->renderSetCounts[p] = 1;
        float centre[3], f[3];
        BoxCentre(centre, min, max);
        DirectionTo(f, C, centre);
        LookAtFrom(s->view, C, f, std::fabs(f[1]) > 0.999f ? kUpZ : kUpY);
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Sends (x, y) to (y, -x), a quarter turn about the view axis.
        static const float kQ[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(s->projection, kIdentity, sizeof kIdentity);
        float vq[16];
        Mul(vq, s->view, kQ);
        Mul(s->viewProjection, vq, s->projection);
        RyRenderSetReset(s, ryRenderFrameArena);
    }
    RyShadowRenderSet* s0 = L->renderSetTables[p][0];
    const float F0[3] = {s0->view[2], s0->view[6], s0->view[10]};
    // Value 1 stands for the front half and 2 for the back; a corner exactly on the dividing plane
    // counts as back. Once both are set nothing more can change, so the loop ends.
    for (int k = 0; k < 8 && *mask != 3; ++k) {
        const float v[3] = {corners[k][0] - C[0], corners[k][1] - C[1], corners[k][2] - C[2]};
        *mask |= Dot3(v, F0) <= 0.0f ? 2u : 1u;
    }
    // If the second set cannot be made the count stays 1, the back bit is taken off the mask, and
    // the next caster tries again.
    if (L->renderSetCounts[p] == 1) {
        RyShadowRenderSet* s1 = RyRenderSetAcquire(L, p, 1);
        if (s1) {
            L->renderSetCounts[p] = 2;
            const float back[3] = {-F0[0], -F0[1], -F0[2]};
            LookAtFrom(s1->view, C, back, std::fabs(F0[1]) > 0.999f ? kUpZ : kUpY);
            std::memcpy(s1->projection, s0->projection, sizeof s1->projection);
            Mul(s1->viewProjection, s1->view, s1->projection);
            RyRenderSetReset(s1, ryRenderFrameArena);
        } else {
            *mask &= 1u;
        }
    }
    for (uint32_t i = 0; i < 2; ++i)
        if ((*mask & (1u << i)) && i < L->renderSetCounts[p]) WidenCasterBounds(L->renderSetTables[p][i], min, max);
}

namespace {

// Projects the eight corners with view x projection, dividing by w; false
// when a w is not positive (behind or on the eye plane). `onEyePlane` is set
// when a w is exactly 0 while another is positive.
bool ProjectCorners(const float corners[8][4], const float* vp, float out[8][4], bool* onEyePlane = nullptr)
{
    // All eight corners are visited even after a failure, so zero and positive cover the whole
    // box. out keeps w undivided, and RyPointShadowFrusta reads it as the depth from the light.
    bool zero = false, positive = false, ok = true;
    for (int k = 0; k < 8; ++k) {
        TransformPoint4(out[k], corners[k], vp);
        zero |= out[k][3] == 0.0f;
        positive |= out[k][3] > 0.0f;
        if (!(out[k][3] > 0.0f)) {
            ok = false;
            continue;
        }
        for (int j = 0; j < 3; ++j) out[k][j] /= out[k][3];
    }
    if (onEyePlane && zero && positive) *onEyePlane = true;
    return ok;
}

void BoxCorners(const float* lo, const float* hi, float out[8][4])
{
    const int order[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
    for (int k = 0; k < 8; ++k) {
        out[k][0] = order[k][0] ? hi[0] : lo[0];
        out[k][1] = order[k][1] ? hi[1] : lo[1];
        out[k][2] = order[k][2] ? hi[2] : lo[2];
        out[k][3] = 1.0f;
    }
}

} // namespace

void RyPointShadowFrusta(uint32_t* mask, RyDynamicLight* L, const float min[4], const float max[4],
                         const float corners[8][4])
{
    *mask = 0;
    const int32_t p = ryCurrentView;
    if (p < 0 || p >= 3) return;
    const float* C = L->position;
    const float r = L->range;
    // Half of 110 degrees is the widest opening allowed; its tangent t is about 1.428.
    const uint32_t half = RyDegreesToUnits16(110.0f * 0.5f);
    const float t = RyShadowSin16(half) / RyShadowCos16(half);

    int32_t best = -1;
    float bestScore = 0.0f, bestView[16], bestProjection[16];
    const uint32_t count = L->renderSetTables[p] ? L->renderSetCounts[p] : 0;
    // Tries to add the caster to each existing set: the view is aimed at the centre of both boxes
    // together, and both must fit the 110-degree frustum. The loop fills only local copies, so
    // sets that are not chosen stay as they were.
    for (uint32_t i = 0; i < count; ++i) {
        RyShadowRenderSet* s = L->renderSetTables[p][i];
        float lo[4], hi[4];
        for (int j = 0; j < 4; ++j) {
            lo[j] = s->casterMin[j] < min[j] ? s->casterMin[j] : min[j];
            hi[j] = s->casterMax[j] > max[j] ? s->casterMax[j] : max[j];
        }
        float centre[3];
        BoxCentre(centre, lo, hi);
        float V[16], P0[16] = {}, VP[16];
        RyMtxLookAt(V, C, centre, kUpY);
        // Only x, y and w are read from this projection, so its depth terms do not affect the
        // choice.
        P0[0] = P0[5] = 1.0f / t;
        P0[10] = 1.0101010f;
        P0[11] = 1.0f;
        P0[14] = -1.0101010f;
        Mul(VP, V, P0);
        float pc[8][4];
        bool onEyePlane = false;
        const bool projected = ProjectCorners(corners, VP, pc, &onEyePlane);
        // A corner on the eye plane gives no usable projection: no shadow this frame.
        if (onEyePlane) return;
        if (!projected) continue;
        bool within = true;
        for (int k = 0; k < 8; ++k)
            if (std::fabs(pc[k][0]) > 1.0f || std::fabs(pc[k][1]) > 1.0f) within = false;
        if (!within) continue;
        float sc[8][4], sp[8][4];
        BoxCorners(s->casterMin, s->casterMax, sc);
        if (!ProjectCorners(sc, VP, sp)) continue;
        float sx = 0.0f, sy = 0.0f, nmin = FLT_MAX;
        for (int k = 0; k < 8; ++k) {
            if (std::fabs(sp[k][0]) > 1.0f || std::fabs(sp[k][1]) > 1.0f) within = false;
            for (const float* q : {pc[k], sp[k]}) {
                sx = std::fabs(q[0]) > sx ? std::fabs(q[0]) : sx;
                sy = std::fabs(q[1]) > sy ? std::fabs(q[1]) : sy;
                nmin = q[3] < nmin ? q[3] : nmin;
            }
        }
        if (!within) continue;
        if (nmin < 0.05f) nmin = 0.05f;
        float P[16] = {};
        // The opening is narrowed to what both boxes need: sx = 0.5 makes the half tangent about
        // 0.714 and P[0] about 1.4.
        P[0] = 1.0f / (sx * t);
        P[5] = 1.0f / (sy * t);
        P[10] = r / (r - nmin);
        P[11] = 1.0f;
        P[14] = -r * nmin / (r - nmin);
        // A larger scale means a narrower frustum and more texels per unit, so each set is judged
        // by its worse axis: 1.4 beats 0.9. On a tie the earlier set stays.
        const float score = P[0] < P[5] ? P[0] : P[5];
        if (best < 0 || score > bestScore) {
            best = static_cast<int32_t>(i);
            bestScore = score;
            std::memcpy(bestView, V, sizeof V);
            std::memcpy(bestProjection, P, sizeof P);
        }
    }
    if (best >= 0) {
        RyShadowRenderSet* s = L->renderSetTables[p][best];
        std::memcpy(s->view, bestView, sizeof bestView);
        std::memcpy(s->projection, bestProjection, sizeof bestProjection);
        Mul(s->viewProjection, s->view, s->projection);
        WidenCasterBounds(s, min, max);
        *mask = 1u << best;
        return;
    }
    const uint32_t n = count;
    // No set could take the caster, so it needs a new one. With nine in use the mask stays 0 and
    // it goes without a shadow.
    if (n + 1 > 9) return;
    float centre[3];
    BoxCentre(centre, min, max);
    float V[16];
    RyMtxLookAt(V, C, centre, kUpY);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 8; ++k) {
        float q[4];
        TransformPoint4(q, corners[k], V);
        for (int j = 0; j < 3; ++j) {
            lo[j] = q[j] < lo[j] ? q[j] : lo[j];
            hi[j] = q[j] > hi[j] ? q[j] : hi[j];
        }
    }
    const float nz = lo[2] < 0.05f ? 0.05f : lo[2];
    const float ex = hi[0] - lo[0], ey = hi[1] - lo[1];
    const float w = ex > ey ? ex : ey;
    // Rejects a caster too wide for 110 degrees: a width of 4 at depth 1 gives 2, above 1.428; at
    // depth 2 it gives 1 and passes.
    if ((w / 2.0f) / nz > t) return;
    RyShadowRenderSet* s = RyRenderSetAcquire(L, p, n);
    if (!s) return;
    L->renderSetCounts[p] = n + 1;
    std::memcpy(s->view, V, sizeof V);
    std::memset(s->projection, 0, sizeof s->projection);
    // The frustum passes through a rectangle of the box's width and height at its nearest depth: 4
    // wide at depth 2 gives a scale of 1.
    s->projection[0] = 2.0f * nz / ex;
    s->projection[5] = 2.0f * nz / ey;
    s->projection[10] = r / (r - nz);
    s->projection[11] = 1.0f;
    s->projection[14] = -nz * r / (r - nz);
    Mul(s->viewProjection, s->view, s->projection);
    WidenCasterBounds(s, min, max);
    *mask = 1u << n;
}

// ---------------------------------------------------------------------------
// Tiled directional shadows

void RyShadowSetupTiled(RyDynamicLight* L, int32_t p, const RYCAMERA* camera)
{
    // The light view and, per level, the tile range that the camera sees out
    // to the shadow distance; the passes are made by the caster sorting.
    DirectionalLightView(L, L->position, false, kUpY, camera);
    CopyPipeCamera(L, p, camera);
    // Starting from 0, passes are added by RyTiledShadowCaster only for tiles that hold casters.
    L->renderSetCounts[p] = 0;
    const float farD = camera->farDist < L->shadowDistance ? camera->farDist : L->shadowDistance;
    float c[8][4];
    RyCameraSliceCorners(camera, camera->nearDist, farD, c);
    float lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    for (int k = 0; k < 8; ++k) {
        float q[4];
        TransformPoint4(q, c[k], L->lightView);
        for (int j = 0; j < 2; ++j) {
            lo[j] = q[j] < lo[j] ? q[j] : lo[j];
            hi[j] = q[j] > hi[j] ? q[j] : hi[j];
        }
    }
    for (int level = 0; level < 2; ++level) {
        int32_t* range = L->tileRanges[p] + level * 4;
        const float S = L->workingSplits[level];
        const float m = L->softShadows ? L->marginSize : S / 1022.0f;
        const float T = S + 2.0f * m;
        if (!(T > 0.0f) || !std::isfinite(lo[0]) || !std::isfinite(hi[0])) {
            // A last tile before the first makes the range empty, so the caster loops do nothing.
            range[0] = range[1] = 0;
            range[2] = range[3] = -1;
            continue;
        }
        // Tile i is centred on i * T, so adding 0.5 before the floor picks the nearest centre; one
        // more tile is then added on each side. With T = 100, x from -30 to 260 gives tiles 0 to
        // 3, widened to -1 to 4.
        range[0] = static_cast<int32_t>(std::floor(lo[0] / T + 0.5f)) - 1;
        range[1] = static_cast<int32_t>(std::floor(lo[1] / T + 0.5f)) - 1;
        range[2] = static_cast<int32_t>(std::floor(hi[0] / T + 0.5f)) + 1;
        range[3] = static_cast<int32_t>(std::floor(hi[1] / T + 0.5f)) + 1;
    }
}

uint32_t RyTiledShadowCaster(uint32_t* mask, RyDynamicLight* L, const float min[4], const float max[4],
                             int32_t levelFlag)
{
    *mask = 0;
    const int32_t p = ryCurrentView;
    if (p < 0 || p >= 3) return 0;
    float box[8][4], lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    BoxCorners(min, max, box);
    for (int k = 0; k < 8; ++k) {
        float q[4];
        TransformPoint4(q, box[k], L->lightView);
        for (int j = 0; j < 3; ++j) {
            lo[j] = q[j] < lo[j] ? q[j] : lo[j];
            hi[j] = q[j] > hi[j] ? q[j] : hi[j];
        }
    }
    const uint32_t level = levelFlag == 0 ? 0 : (L->workingSplits[1] > 0.0f ? 1 : 0);
    const float S = L->workingSplits[level];
    float m, T, texelScale;
    if (!L->softShadows) {
        m = S / 1022.0f;
        texelScale = 1.0f;
        T = S + 2.0f * m;
    } else {
        m = L->marginSize;
        T = 2.0f * m + S;
        texelScale = m / T * 1024.0f;
    }
    if (!(T > 0.0f)) return 0;
    const int32_t* range = L->tileRanges[p] + level * 4;
    auto tile = [T](float x) { return static_cast<int32_t>(std::floor(x / T + 0.5f)); };
    // The margin sends a caster near an edge into the neighbour whose border it touches as well:
    // with T = 100 and m = 5, 40 to 48 gives tiles 0 and 1. The clamp then keeps to the range made
    // for the camera.
    int32_t fx = tile(lo[0] - m), fy = tile(lo[1] - m), lx = tile(hi[0] + m), ly = tile(hi[1] + m);
    fx = fx < range[0] ? range[0] : fx;
    fy = fy < range[1] ? range[1] : fy;
    lx = lx > range[2] ? range[2] : lx;
    ly = ly > range[3] ? range[3] : ly;
    float R[3], U[3];
    LightAxes(L, R, U);
    const float* D = L->direction;
    const uint32_t size = RyRenderSetTableSize();
    for (int32_t i = fx; i <= lx; ++i) {
        for (int32_t j = fy; j <= ly; ++j) {
            RyShadowRenderSet* found = nullptr;
            const uint32_t count = L->renderSetTables[p] ? L->renderSetCounts[p] : 0;
            for (uint32_t k = 0; k < count && !found; ++k) {
                RyShadowRenderSet* s = L->renderSetTables[p][k];
                // Both levels share the table and their tile numbers overlap, so the level has to
                // match too.
                if (!s || s->passIndex != level) continue;
                // Recovers a set's tile from its view: the translations differ by the distance
                // between the two eyes along the axis, which is i * T give or take the texel snap,
                // so rounding gives i.
                const int32_t tx = tile(L->lightView[12] - s->view[12]);
                const int32_t ty = tile(L->lightView[13] - s->view[13]);
                if (tx == i && ty == j) found = s;
            }
            if (!found) {
                // A full table gives this tile no pass, but later tiles may still find an existing
                // one, so the loops go on.
                if (count + 1 > size) continue;
                RyShadowRenderSet* s = RyRenderSetAcquire(L, p, count);
                if (!s) continue;
                L->renderSetCounts[p] = count + 1;
                s->passIndex = level;
                s->texelScale = texelScale;
                s->margin = m;
                s->planeCount = 0;
                s->exclusionPlaneCount = 0;
                s->extent = T / 2.0f;
                float P[3];
                for (int a = 0; a < 3; ++a) P[a] = L->position[a] + R[a] * (i * T) + U[a] * (j * T);
                PlaceOrthoView(s, R, U, D, P, T / 1024.0f, T / 2.0f, m);
                found = s;
            }
            // The mask bit is the set's slot, not its tile. The table holds at most 32 sets, so
            // each has a bit of its own.
            WidenCasterBounds(found, min, max);
            *mask |= 1u << (found->index & 31);
        }
    }
    return *mask;
}
