/*
 * Turns a dynamic light into the render records that the draw passes read, and fits its shadow
 * cascades to their casters. RyLightShadowSetup comes first for a view: it builds the light's view
 * matrix, copies the camera matrices and resets the cascade count. RyLightCascadeAddBox then sorts
 * caster boxes into cascades and grows their bounds. RyRenderLightPrepare, or its multi-face
 * variant, takes a record from scratch or heap memory, fills it, fits each cascade it uses and
 * finishes the shader block, and RyLightRecordPackConstants flattens that block into floats.
 * Matrices act on row vectors throughout, with the translation in elements 12 to 14, so a product
 * applies its left factor first.
 */
#include "ry2api/ry3d/rylightrender.h"

#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <cfloat>
#include <cmath>
#include <cstring>

// A nonzero value makes RyRenderLightPrepare return null for every light.
uint32_t ryLightsOffWord = 0;
// A nonzero value drops shadows only; lights that light the scene still get their records.
uint32_t ryShadowsOffWord = 0;
void (*ryRenderSyncAnimationHook)(float frameTimeStep) = nullptr;

namespace {

// A latch: RyShadowCascadeFit sets it and nothing here clears it, so one fit with the animation
// mode on affects every later fit.
uint8_t g_qzAnimationSeen = 0;

void Mul(float out[16], const float a[16], const float b[16]) { D3DXMatrixMultiply(out, a, b); }

// Takes w as 1. The result is written while p is still being read, so out must not overlap p.
void TransformPoint(float out[4], const float p[3], const float m[16])
{
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// Works in a temporary, so out may be the same array as p.
void TransformPoint4(float out[4], const float p[4], const float m[16])
{
    float r[4];
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + p[3] * m[12 + c];
    std::memcpy(out, r, sizeof(r));
}

// Uses the upper 3x3 part only, as directions must not pick up the translation. out must not
// overlap v.
void Rotate(float out[3], const float v[3], const float m[16])
{
    for (int c = 0; c < 3; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
}

// Takes a record from the frame scratch memory (through the cursor, aligned
// to 4 first) or, without a cursor, from the global heap.
void* TakeRecord(uint8_t** cursor, size_t bytes)
{
    // The heap call can fail, so callers test for null. The block's contents are not set here,
    // which is why callers clear each new record.
    if (!cursor)
        return RyMemAlloc(0, uint32_t(bytes), 16, "LIGHTRECORD");
    // Compares the cursor's address, not its value: only the engine's own scratch cursor goes
    // through the frame allocator.
    if (ryFrameMemory.cursor == cursor)
        return RyFrameMemAlloc(bytes, alignof(RyLightRenderRecord));
    // A caller's own cursor without an end: the caller sized it.
    uintptr_t p = (reinterpret_cast<uintptr_t>(*cursor) + alignof(RyLightRenderRecord) - 1) &
                  ~uintptr_t(alignof(RyLightRenderRecord) - 1);
    *cursor = reinterpret_cast<uint8_t*>(p + bytes);
    // The address was rounded up to the record's alignment: with an alignment of 8, 0x1005 becomes
    // 0x1008. No end is known here, so a caller's buffer must have room for the records, the list
    // arrays and this rounding.
    return reinterpret_cast<void*>(p);
}

template <typename T>
void ListInit(RyLightRecordList<T>& list)
{
    list = {};
    list.arena = nullptr; // the engine's default arena
}

// Appends to a record list; the array grows like a vector (capacity doubles
// from 2) from the memory the record came from.
template <typename T>
bool ListPush(RyLightRecordList<T>& list, T* item, uint8_t** cursor)
{
    // Capacity runs 0, 2, 4, 8. A failed allocation returns before the list is touched, so its old
    // contents stay valid.
    if (list.used >= list.capacity) {
        int32_t capacity = list.capacity ? list.capacity * 2 : 2;
        auto** array = static_cast<T**>(TakeRecord(cursor, size_t(capacity) * sizeof(T*)));
        if (!array)
            return false;
        // On the first growth there is no old array to copy from.
        if (list.used)
            std::memcpy(array, list.array, size_t(list.used) * sizeof(T*));
        list.array = array;
        list.capacity = capacity;
    }
    // Stores the pointer alone; the list does not own the item, which must live as long as the
    // record.
    list.array[list.used++] = item;
    list.count = list.used;
    return true;
}

bool MapBoundsUsable(const RyShadowCascade& c)
{
    // Without a last record the cascade has not been fitted yet, so its bounds say nothing and
    // must not reject it.
    if (!c.lastRecord)
        return true;
    // Order is min x, min y, max x, max y in the map's -1 to 1 space. Empty bounds are refused,
    // and so are bounds wholly beyond one edge, such as x from 1.2 to 1.5.
    const float* b = c.mapBounds;
    if (b[0] >= b[2] || b[1] >= b[3])
        return false;
    return !(b[2] < -1.0f || b[0] > 1.0f || b[3] < -1.0f || b[1] > 1.0f);
}

bool HasCasters(const RyShadowCascade& c) { return !c.casters[0].IsEmpty() || !c.casters[1].IsEmpty(); }

// A cascade handed to the render thread: its caster lists are complete, and
// each ends where its casters do (past them the list's block is empty).
void EndCasterLists(RyShadowCascade& c)
{
    for (RYDLIST& list : c.casters) {
        if (list.IsEmpty() || !list.block)
            continue;
        // Looking at the last command keeps a second END from being added when the same cascade is
        // handed over more than once.
        const RyDListCmd* last = list.count > 0 ? &list.block[list.count - 1] : nullptr;
        if (!last || last->opcode != RY_DL_END)
            RyDListAppend(&list, RY_DL_END, 4, 0);
    }
}

// Modes 1 and 2 are the ones that use shadows; all the global switches must agree as well.
bool ShadowsConsidered(const RyDynamicLight* light)
{
    const RySettings& s = RyEngineSettings;
    return s.shadowsEnabled && (light->shadowMode == 1 || light->shadowMode == 2) && s.shadowMethod == 2 &&
           ryShadowsOffWord == 0;
}

// Fills the fields every record of the light shares.
void FillCommon(RyLightRenderRecord* r, const RyDynamicLight* light, int v)
{
    r->type = light->type;
    r->shadowKind = light->shadowKind;
    r->shadowSubKind = light->orientationMode;
    // Mode 2 gives shadow without light, so its record is worth keeping only if it ends up with a
    // shadow.
    r->lightsScene = light->shadowMode != 2;
    r->softShadows = light->softShadows;
    r->noise = light->noise;
    // Kind 1 takes its position from this view's focus point, so the same light can have different
    // positions in different views.
    if (light->shadowKind == 1)
        std::memcpy(r->position, light->focusPoints[v], sizeof(r->position));
    else
        std::memcpy(r->position, light->position, sizeof(r->position));
    std::memcpy(r->direction, light->direction, sizeof(r->direction));
    const float* view = ryViewTable[v].view;
    // Both view-space vectors are derived from the record's own position and direction, so those
    // must be filled first.
    TransformPoint(r->viewPosition, r->position, view);
    Rotate(r->viewDirection, r->direction, view);
    r->attenuationStart = light->attenuationStart;
    r->attenuationEnd = light->range;
    if (light->type == 2) {
        r->spotConeAngle = light->coneAngle;
        r->spotReferenceDistance = light->nearDistance;
        r->spotAspect = light->aspect;
        r->spotExtra = light->innerConeAngle > 0.0f ? light->innerConeAngle : 0.0f;
    }
    // Points into the light itself, so the light must outlive the record.
    r->parameterBlock = light->word ? reinterpret_cast<const uint32_t*>(light->vector) : nullptr;
    std::memcpy(r->cameraView, light->cameraView[v], sizeof(r->cameraView));
    std::memcpy(r->cameraProjection, light->cameraProjection[v], sizeof(r->cameraProjection));
    std::memcpy(r->colour, light->colour, sizeof(r->colour));
    // The cheap path folds ambient and diffuse into one value, the larger of the two, and drops
    // specular. Ambient 0.2 and diffuse 0.8 give intensities of 0.8, 0 and 0.
    bool simplified = RyEngineSettings.dynamicLightQuality < 2 || light->shadowMode == 3;
    if (simplified) {
        r->intensities[0] = light->ambientIntensity > light->diffuseIntensity ? light->ambientIntensity
                                                                               : light->diffuseIntensity;
        r->intensities[1] = 0.0f;
        r->intensities[2] = 0.0f;
        r->fullLighting = 0;
    } else {
        r->intensities[0] = light->ambientIntensity;
        r->intensities[1] = light->diffuseIntensity;
        r->intensities[2] = light->specularIntensity;
        r->fullLighting = light->shadowMode != 3;
    }
    ListInit(r->cascades);
    ListInit(r->faces);
    r->faceFlag = 0;
    r->recordByte = uint8_t(light->words2b[0] & 0xFFu);
    // Copies the bits of the word as a float; an assignment would convert the integer value
    // instead.
    std::memcpy(&r->recordFloat, &light->words2b[1], sizeof(float));
    // The shading block.
    const float* lighting = light->type == 0 ? r->viewDirection : r->viewPosition;
    // Directional lights are shaded by direction, the others by position, both in view space.
    std::memcpy(r->lightingVector, lighting, sizeof(r->lightingVector));
    float range = r->attenuationEnd - r->attenuationStart;
    // Scale and bias form a line that is 1 at the start distance and 0 at the end. For 10 and 50
    // the scale is -0.025 and the bias 1.25, so distance 10 gives 1 and distance 50 gives 0.
    // Directional lights and a zero range get 0 for both, which also avoids the division.
    r->attenuationScale = light->type == 0 || range == 0.0f ? 0.0f : -1.0f / range;
    std::memcpy(r->shadingColour, r->colour, sizeof(r->shadingColour));
    r->attenuationBias = r->attenuationEnd * -r->attenuationScale;
    // The shader's order differs from the record's: specular, ambient, diffuse.
    r->shaderIntensities[0] = r->intensities[2];
    r->shaderIntensities[1] = r->intensities[0];
    r->shaderIntensities[2] = r->intensities[1];
    r->zeroWord = 0;
    if (light->type == 2) {
        // Light space: the spot orientation's rotation and its negated rotated position.
        float* m = r->lightSpaceMatrix;
        std::memset(m, 0, sizeof(r->lightSpaceMatrix));
        // Only the rotation is taken from the light view; the translation is rebuilt below from
        // the record's position.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                m[row * 4 + col] = light->lightView[row * 4 + col];
        float rotated[3];
        // The translation of a view matrix is the negated eye position expressed in the rotated
        // axes, so the rotation must already be in m.
        Rotate(rotated, r->position, m);
        m[12] = -rotated[0];
        m[13] = -rotated[1];
        m[14] = -rotated[2];
        m[15] = 1.0f;
        float inverseView[16], a[16];
        // Goes from camera space back to world, then into the light's view and its projection, so
        // a shader can start from a view-space position.
        RyMtxInvertRigid(inverseView, view);
        Mul(a, inverseView, light->lightView);
        Mul(r->spotTextureMatrix, a, light->lightProjection);
    }
}

// The scissor rectangle of a spot light in view v.
void SpotScissor(RyLightRenderRecord* r, const RyDynamicLight* light, int v)
{
    float half = 0.5f * light->coneAngle;
    // Degrees to the engine's angle units, 65536 to a full turn: a 45 degree half angle becomes
    // 8192. Adding 16384, a quarter turn, makes the sine a cosine.
    int32_t units = int32_t(half * 182.04445f);
    float s = RySinAngle(units), c = RySinAngle(units + 16384);
    float ref = light->nearDistance;
    // The tangent of the half angle times the reference distance gives the half height there; a
    // zero cosine gives 0 instead of a division by zero.
    float rr = (c != 0.0f ? s / c : 0.0f) * ref;
    float rx = rr * light->aspect;
    float scale = ref != 0.0f ? light->range / ref : 0.0f;
    float m[16];
    Mul(m, light->cameraView[v], light->cameraProjection[v]);
    // The starting values lie outside the -1 to 1 range in reverse order, so the first corner that
    // counts replaces them even when corner 0 was skipped.
    float minX = 2.0f, minY = 2.0f, maxX = -2.0f, maxY = -2.0f;
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        float corner[3] = {(i & 1) ? rx : -rx, (i & 2) ? rr : -rr, ref};
        // Corners 4 to 7 are the first four pushed out along the same rays to the light's range.
        if (i >= 4)
            for (float& k : corner)
                k *= scale;
        float t[4];
        TransformPoint(t, corner, m);
        // A corner at or behind the eye has no usable perspective divide and would land on the
        // wrong side, so it is left out of the rectangle.
        if (t[3] < 0.001f) {
            first = false;
            continue;
        }
        float x = t[0] / t[3], y = t[1] / t[3];
        if (first) {
            minX = x < 2.0f ? x : 2.0f;
            minY = y < 2.0f ? y : 2.0f;
            maxX = x > -2.0f ? x : -2.0f;
            maxY = y > -2.0f ? y : -2.0f;
            first = false;
            continue;
        }
        minX = x < minX ? x : minX;
        minY = y < minY ? y : minY;
        maxX = x > maxX ? x : maxX;
        maxY = y > maxY ? y : maxY;
    }
    // Converts to a 0 to 1 rectangle measured from the top left, so the largest y gives the top
    // edge. An x range of -0.5 to 0.5 becomes x 0.25 and width 0.5.
    float x = 0.5f + 0.5f * minX, y = 0.5f - 0.5f * maxY;
    // The extents are the room left up to the right and bottom edges; they cap the size below.
    float extentX = 1.0f - x, extentY = 1.0f - y;
    if (x < 0.0f) {
        x = 0.0f;
        extentX = 1.0f;
    }
    if (y < 0.0f) {
        y = 0.0f;
        extentY = 1.0f;
    }
    // Measured from the already clamped corner. With x from -2 to 0, the left edge moves from -0.5
    // to 0 and the width is 0.5, not 1.
    float w = 0.5f * maxX + 0.5f - x, h = -0.5f * minY + 0.5f - y;
    r->scissor[0] = x;
    r->scissor[1] = y;
    r->scissor[2] = extentX < w ? extentX : w;
    r->scissor[3] = extentY < h ? extentY : h;
}

} // namespace

namespace {

// The cursor is passed by reference and moves on, so the order of the calls is the layout of the
// constants.
void Put(float*& out, const float* values, int count)
{
    std::memcpy(out, values, size_t(count) * sizeof(float));
    out += count;
}

void Put(float*& out, float value) { *out++ = value; }

} // namespace

// Counts four-float vectors in the cascade block alone, without the three common ones. The numbers
// must match what RyLightRecordPackConstants writes: the slices block has two vectors, a matrix of
// four and nine more, which makes 15.
int RyLightRecordCascadeVectors(const RyLightRenderRecord* r)
{
    switch (r->type) {
    case 0:
        if (r->shadowKind == 0 && (r->shadowSubKind == 0 || r->shadowSubKind == 1))
            return 15;
        if (r->shadowKind == 0 && r->shadowSubKind == 2)
            return 18;
        if (r->shadowKind == 1)
            return 12;
        if (r->shadowKind == 5)
            return 5;
        return 0;
    case 1:
        if (r->shadowKind == 2)
            return 5;
        if (r->shadowKind == 3 || r->shadowKind == 4)
            return 6;
        return 0;
    case 2:
        return 5;
    default:
        return 0;
    }
}

int RyLightRecordPackConstants(const RyLightRenderRecord* r, float out[84])
{
    // Clears everything so a short block leaves zeros behind it. The 84 floats are 12 common ones
    // plus 72 for the largest block, the warped one with 18 vectors.
    std::memset(out, 0, 84 * sizeof(float));
    float* p = out;
    const RyShadowCommonBlock& c = r->common;
    Put(p, c.strength);
    Put(p, c.fadeStart);
    Put(p, c.fadeScale);
    Put(p, c.depthScale);
    Put(p, c.reference, 4);
    Put(p, c.sampleCount);
    Put(p, c.halfSampleCount);
    Put(p, c.noiseIntensity);
    Put(p, c.unused);

    // The count comes from the light type and shadow kind, the data from the block kind.
    // RyShadowCascadeFinish sets the block kind from the same fields, so a new kind must be added
    // in all three places.
    int vectors = RyLightRecordCascadeVectors(r);
    switch (r->cascadeBlockKind) {
    case RY_CASCADE_BLOCK_SLICES: {
        const RyCascadeBlockSlices& b = r->cascade.slices;
        Put(p, b.thresholds, 4);
        Put(p, b.farDistances, 4);
        Put(p, b.textureMatrix, 16);
        Put(p, b.xOffsets, 4);
        Put(p, b.yOffsets, 4);
        Put(p, b.zOffsets, 4);
        Put(p, b.xScales, 4);
        Put(p, b.yScales, 4);
        Put(p, b.zScales, 4);
        Put(p, b.blocker, 4);
        Put(p, b.spread, 4);
        Put(p, b.noise, 4);
        break;
    }
    case RY_CASCADE_BLOCK_WARPED: {
        const RyCascadeBlockWarped& b = r->cascade.warped;
        Put(p, b.thresholds, 4);
        Put(p, b.farDistances, 4);
        for (const auto& m : b.textureMatrices)
            Put(p, m, 16);
        break;
    }
    case RY_CASCADE_BLOCK_RINGS: {
        const RyCascadeBlockRings& b = r->cascade.rings;
        Put(p, b.textureMatrix, 16);
        Put(p, b.innerRing, 4);
        Put(p, b.outerRing, 4);
        Put(p, b.stripScales, 4);
        Put(p, b.zScales, 4);
        Put(p, b.zOffsets, 4);
        Put(p, b.blocker, 4);
        Put(p, b.spread, 4);
        Put(p, b.noise, 4);
        break;
    }
    case RY_CASCADE_BLOCK_FACE: {
        const RyCascadeBlockFace& b = r->cascade.face;
        Put(p, b.textureMatrix, 16);
        Put(p, b.blocker);
        Put(p, b.spread);
        Put(p, b.noise);
        Put(p, b.unused);
        break;
    }
    case RY_CASCADE_BLOCK_POINT_CUBE: {
        const RyCascadeBlockPointCube& b = r->cascade.pointCube;
        Put(p, b.textureMatrix, 16);
        Put(p, b.nearDistance);
        Put(p, b.farRatio);
        Put(p, b.m22);
        Put(p, b.m32);
        Put(p, b.attenuationStart);
        Put(p, b.attenuationInvRange);
        Put(p, b.attenuationEnd);
        Put(p, b.zero);
        break;
    }
    case RY_CASCADE_BLOCK_POINT_PAIR: {
        const RyCascadeBlockPointPair& b = r->cascade.pointPair;
        Put(p, b.textureMatrix, 16);
        Put(p, b.attenuationStart);
        Put(p, b.attenuationInvRange);
        Put(p, b.nearDistance);
        Put(p, b.nearInvRange);
        Put(p, b.unused, 4);
        break;
    }
    case RY_CASCADE_BLOCK_SPOT: {
        const RyCascadeBlockSpot& b = r->cascade.spot;
        Put(p, b.textureMatrix, 16);
        Put(p, b.attenuationA);
        Put(p, b.attenuationB);
        Put(p, b.referenceDistance);
        Put(p, b.zero);
        break;
    }
    default:
        break;
    }
    return vectors;
}


// Builds a view matrix whose columns are the side, up and forward axes, with forward pointing from
// eye to target. An up vector parallel to forward makes the cross product zero, and normalise then
// leaves a zero axis, so callers must pick another up vector.
void RyMtxLookAt(float out[16], const float eye[3], const float target[3], const float up[3])
{
    auto normalise = [](float v[3]) {
        float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (l > 0.0f)
            for (int i = 0; i < 3; ++i)
                v[i] /= l;
        else
            v[0] = v[1] = v[2] = 0.0f;
    };
    auto cross = [](float o[3], const float a[3], const float b[3]) {
        o[0] = a[1] * b[2] - a[2] * b[1];
        o[1] = a[2] * b[0] - a[0] * b[2];
        o[2] = a[0] * b[1] - a[1] * b[0];
    };
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalise(f);
    float x[3], y[3];
    cross(x, up, f);
    normalise(x);
    // Recomputed from the other two axes, since the given up vector need not be at right angles to
    // forward.
    cross(y, f, x);
    normalise(y);
    // The last row holds the negated eye position along each axis, which puts the eye at the
    // origin.
    float m[16] = {x[0], y[0], f[0], 0, x[1], y[1], f[1], 0, x[2], y[2], f[2], 0,
                   -(x[0] * eye[0] + x[1] * eye[1] + x[2] * eye[2]),
                   -(y[0] * eye[0] + y[1] * eye[1] + y[2] * eye[2]),
                   -(f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2]), 1};
    std::memcpy(out, m, sizeof(m));
}

// Expects a perspective matrix with depth running from 0 to 1 and element 10 not zero. Each output
// pointer may be null.
void RyMtxProjectionParams(const float p[16], float* fovDegrees, float* aspect, float* nearZ, float* farZ)
{
    float m00 = p[0], m11 = p[5], m22 = p[10], m32 = p[14];
    float n = -m32 / m22;
    if (nearZ)
        *nearZ = n;
    // With near 1 and far 5, element 10 is 1.25 and element 14 is -1.25; near comes back as 1 and
    // far as 1.25 / 0.25 = 5.
    if (farZ)
        *farZ = n * m22 / (m22 - 1.0f);
    if (aspect)
        *aspect = m11 / m00;
    if (fovDegrees) {
        float inv = 1.0f / m11;
        *fovDegrees = inv == 0.0f ? 0.0f : 2.0f * std::atan(inv) * 57.29578f;
    }
}

// Writes the four near corners first, then the four far ones, all in world space.
void RyFrustumCorners(const RYCAMERA* camera, float nearZ, float farZ, float out[8][3])
{
    // The field of view is in radians here: 10430.378 is 65536 divided by a full turn in radians.
    int32_t units = int32_t(camera->fov * 0.5f * 10430.378f);
    float s = RySinAngle(units), c = RySinAngle(units + 16384);
    float h = (c != 0.0f ? s / c : 0.0f) * nearZ;
    // This aspect is height over width, hence the division below; an unset one falls back to 0.75.
    float aspect = camera->aspect != 0.0f ? camera->aspect : 0.75f;
    float w = h / aspect;
    float corners[8][3] = {{-w, -h, nearZ}, {-w, h, nearZ}, {w, h, nearZ}, {w, -h, nearZ}};
    // The far corners lie on the same rays as the near ones. Near 0.5 and far 50 give a scale of
    // 100, while a zero near distance puts all eight at the camera.
    float scale = nearZ != 0.0f ? farZ / nearZ : 0.0f;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            corners[4 + i][k] = corners[i][k] * scale;
    for (int i = 0; i < 8; ++i) {
        float t[4];
        TransformPoint(t, corners[i], camera->world);
        out[i][0] = t[0];
        out[i][1] = t[1];
        out[i][2] = t[2];
    }
}

// Boxes the eight corners of the caster box again in light space. The result is kept until
// boundsValid is cleared, so casters added while it is set do not change it.
void RyShadowCascadeBounds(RyShadowCascade* c)
{
    if (c->boundsValid)
        return;
    float mn[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    float mx[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < 8; ++i) {
        float p[3] = {(i & 1) ? c->casterMax[0] : c->casterMin[0], (i & 2) ? c->casterMax[1] : c->casterMin[1],
                      (i & 4) ? c->casterMax[2] : c->casterMin[2]};
        float t[4];
        TransformPoint(t, p, c->lightView);
        for (int k = 0; k < 4; ++k) {
            mn[k] = t[k] < mn[k] ? t[k] : mn[k];
            mx[k] = t[k] > mx[k] ? t[k] : mx[k];
        }
    }
    std::memcpy(c->postMin, mn, sizeof(mn));
    std::memcpy(c->postMax, mx, sizeof(mx));
    c->boundsValid = 1;
}

// Must run before boxes are added and records prepared for the view, since those steps read the
// light view, the working splits and the camera matrices stored here.
void RyLightShadowSetup(RyDynamicLight* light)
{
    // An out-of-range view falls back to view 0 rather than indexing past the per-view arrays.
    int v = ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0;
    int n = ryLightCascadeCount < 5 ? ryLightCascadeCount : 5;
    for (int i = 0; i < n; ++i)
        light->workingSplits[i] = light->splitSizes[i];
    float target[3] = {light->position[0] + light->direction[0], light->position[1] + light->direction[1],
                       light->position[2] + light->direction[2]};
    // Close to straight up or down, the usual up axis is nearly parallel to the direction and the
    // side axis would collapse, so z is used instead.
    bool vertical = std::fabs(light->direction[1]) > 0.999f;
    static const float kZ[3] = {0, 0, 1}, kY[3] = {0, 1, 0}, kX[3] = {1, 0, 0};
    const RYCAMERA& camera = ryFrameState.currentCamera;
    if (light->orientationMode == 0) {
        RyMtxLookAt(light->lightView, light->position, target, vertical ? kZ : kY);
    } else if (light->orientationMode == 3) {
        RyMtxLookAt(light->lightView, light->position, target, vertical ? kZ : kX);
    } else {
        // The other modes turn the light's axes with the camera, but in steps. This first matrix
        // takes the camera's forward axis as up, and its y axis is the exact turn wanted.
        float first[16];
        RyMtxLookAt(first, light->position, target, &camera.world[8]);
        float k[3] = {first[1], first[5], first[9]};
        RyMtxLookAt(light->lightView, light->position, target, vertical ? kZ : kY);
        float x[3] = {light->lightView[0], light->lightView[4], light->lightView[8]};
        float y[3] = {light->lightView[1], light->lightView[5], light->lightView[9]};
        // Cuts the cosine between the two y axes toward zero to a multiple of 1/15, so small
        // camera turns leave the axes still. A cosine of 0.5 is 7.5 steps, becomes 7 and gives
        // about 0.467.
        float q = float(int32_t((k[0] * y[0] + k[1] * y[1] + k[2] * y[2]) / (1.0f / 15.0f))) * (1.0f / 15.0f);
        // The matching sine, with a guard against a slightly negative root argument, keeps the new
        // axis at unit length.
        float s = 1.0f - q * q > 0.0f ? std::sqrt(1.0f - q * q) : 0.0f;
        float y2[3] = {s * x[0] + q * y[0], s * x[1] + q * y[1], s * x[2] + q * y[2]};
        const float* d = light->direction;
        // The cross product with the light direction keeps the side axis at right angles to the
        // new y axis.
        float x2[3] = {y2[1] * d[2] - y2[2] * d[1], y2[2] * d[0] - y2[0] * d[2], y2[0] * d[1] - y2[1] * d[0]};
        for (int r = 0; r < 3; ++r) {
            light->lightView[r * 4 + 0] = x2[r];
            light->lightView[r * 4 + 1] = y2[r];
        }
    }
    std::memcpy(light->cameraView[v], camera.view, sizeof(light->cameraView[v]));
    std::memcpy(light->cameraProjection[v], camera.projection, sizeof(light->cameraProjection[v]));
    // The plane's value is the camera depth minus the shadow distance: at depth 60 with a distance
    // of 50 it gives 10, and it is negative within shadow range.
    light->depthPlanes[v][0] = camera.view[2];
    light->depthPlanes[v][1] = camera.view[6];
    light->depthPlanes[v][2] = camera.view[10];
    light->depthPlanes[v][3] = camera.view[14] - light->shadowDistance;
    // Starts the view without cascades; the functions below that loop over cascades do nothing
    // until the count is set again.
    light->cascadeCounts[v] = 0;
    float corners[8][3];
    RyFrustumCorners(&camera, camera.nearDist, light->shadowDistance, corners);
    float mn[2] = {FLT_MAX, FLT_MAX}, mx[2] = {-FLT_MAX, -FLT_MAX};
    for (auto& corner : corners) {
        float t[4];
        TransformPoint(t, corner, light->lightView);
        for (int k = 0; k < 2; ++k) {
            mn[k] = t[k] < mn[k] ? t[k] : mn[k];
            mx[k] = t[k] > mx[k] ? t[k] : mx[k];
        }
    }
    for (int g = 0; g < 2; ++g) {
        float cell = light->workingSplits[g];
        // Written this way round so that NaN is skipped along with zero and negative cell sizes.
        if (!(cell > 0.0f))
            continue;
        int32_t* out = &light->tileRanges[v][g * 4];
        // Rounds to the nearest cell, and floor keeps that right for negative values: -12.4 with a
        // cell of 10 gives -1.24, then -0.74, then -1.
        out[0] = int32_t(std::floor(mn[0] / cell + 0.5f));
        out[1] = int32_t(std::floor(mn[1] / cell + 0.5f));
        out[2] = int32_t(std::floor(mx[0] / cell + 0.5f));
        out[3] = int32_t(std::floor(mx[1] / cell + 0.5f));
    }
}

// Tightens the cascade's depth range to its casters, then derives its view-projection, map bounds
// and texture matrix. It reads the projection already in the cascade, so that must be set up
// before the call.
void RyShadowCascadeFit(RyShadowCascade* c, RyLightRenderRecord* r, int v)
{
    std::memset(c->mapBounds, 0, sizeof(c->mapBounds));
    // Has to be read before lastRecord is overwritten on the next line; after that the test could
    // not be true for a valid record.
    bool computeBounds = !c->lastRecord && HasCasters(*c);
    c->lastRecord = r;
    RyShadowCascadeBounds(c);
    const RyDynamicLight* light = c->light;
    float* p = c->projection;
    if (light && light->type == 0) {
        int kind = light->shadowKind, sub = light->orientationMode;
        if (kind == 1 || kind == 5) {
            float d = std::fabs(c->postMax[2] - c->postMin[2]);
            // The sideways scale and offset are kept; only the depth terms are made again.
            float m00 = p[0], m11 = p[5], m30 = p[12], m31 = p[13];
            std::memset(p, 0, 16 * sizeof(float));
            p[0] = m00;
            p[5] = m11;
            p[12] = m30;
            p[13] = m31;
            p[15] = 1.0f;
            // A huge or NaN depth span gets a fixed range that maps depth 1 to 0 and 10000 to 1.
            if (!(d < 10000.0f)) {
                p[10] = 1.0f / 9999.0f;
                p[14] = -1.0f / 9999.0f;
            } else {
                // Leaves a tenth of slack behind the farthest caster. Depths 10 to 110 give a
                // range of 110, so the near end maps to 0 and the far end to about 0.909.
                float range = 1.1f * (c->postMax[2] - c->postMin[2]);
                p[10] = 1.0f / range;
                p[14] = -c->postMin[2] / range;
            }
        } else if (kind == 0 && (sub == 0 || sub == 1)) {
            float cameraNear = 0.0f;
            RyMtxProjectionParams(light->cameraProjection[v], nullptr, nullptr, &cameraNear, nullptr);
            // Solves the present projection for the depth that maps to 1. Elements 10 and 14 are
            // replaced below, so this has to come first.
            float currentFar = (1.0f - p[14]) / p[10];
            // Keeps the near end between the camera's near distance and the present far end; a
            // caster at or past the far end is pulled to 30 units in front of it.
            float zMin = c->postMin[2];
            if (zMin >= currentFar)
                zMin = currentFar - 30.0f;
            else if (zMin < cameraNear)
                zMin = cameraNear;
            // Written back to the cached bounds, so the map bounds computed later use the same
            // near depth as the projection.
            c->postMin[2] = zMin;
            float range = c->postMax[2] - zMin;
            if (std::fabs(range) > 10000.0f)
                range = 10000.0f - zMin;
            p[10] = 1.0f / range;
            p[14] = -zMin / range;
            p[15] = 1.0f;
        } else if (kind == 0 && sub == 2) {
            float cmn[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, cmx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (auto& corner : c->sliceCorners) {
                float t[4];
                TransformPoint(t, corner, c->lightView);
                for (int k = 0; k < 3; ++k) {
                    cmn[k] = t[k] < cmn[k] ? t[k] : cmn[k];
                    cmx[k] = t[k] > cmx[k] ? t[k] : cmx[k];
                }
            }
            // Overlaps the caster box with the slice, so map space is not spent on casters outside
            // it or on parts of the slice without casters. In y the low end comes from the slice
            // and the high end from the casters.
            float minX = c->postMin[0] > cmn[0] ? c->postMin[0] : cmn[0];
            float maxX = c->postMax[0] < cmx[0] ? c->postMax[0] : cmx[0];
            float minZ = c->postMin[2] > cmn[2] ? c->postMin[2] : cmn[2];
            float maxZ = c->postMax[2] < cmx[2] ? c->postMax[2] : cmx[2];
            float minY = cmn[1], maxY = c->postMax[1];
            int i = c->index >= 0 && c->index < 4 ? c->index : 0;
            float s = light->splitSizes[i];
            float prod = light->splitSizes[i] * light->splitSizes[i + 1];
            // The geometric mean of this split and the next: 10 and 40 give 20.
            float g = prod > 0.0f ? std::sqrt(prod) : 0.0f;
            const float* lv = c->lightView;
            float X[3] = {lv[0], lv[4], lv[8]}, Y[3] = {lv[1], lv[5], lv[9]}, Z[3] = {lv[2], lv[6], lv[10]};
            const float* cv = light->cameraView[v];
            float fwd[3] = {cv[2], cv[6], cv[10]};
            float cc = std::fabs(Z[0] * fwd[0] + Z[1] * fwd[1] + Z[2] * fwd[2]);
            float d = minZ - (g + s) / (1.0f - cc);
            float eye[3], target[3];
            for (int k = 0; k < 3; ++k) {
                eye[k] = (minX + maxX) / 2 * X[k] + (minY + maxY) / 2 * Y[k] + d * Z[k];
                target[k] = eye[k] + Z[k];
            }
            // Keeps the old forward axis and up axis and moves only the eye, so the box limits
            // still refer to the same directions.
            RyMtxLookAt(c->lightView, eye, target, Y);
            std::memset(p, 0, 16 * sizeof(float));
            float n = minZ, f = maxZ;
            p[0] = 2 * n / (maxX - minX);
            p[5] = 2 * n / (maxY - minY);
            p[10] = f / (f - n);
            // A 1 in element 11 and a 0 in element 15 make this a perspective matrix; later code
            // recognises one by the zero in element 15.
            p[11] = 1.0f;
            p[14] = -n * f / (f - n);
            p[15] = 0.0f;
        }
    }
    // Must follow the branches above, as they change the projection and, in one case, the light
    // view.
    Mul(c->viewProjection, c->lightView, c->projection);

    if (RyEngineSettings.qzAnimationMode)
        g_qzAnimationSeen = 1;
    // Only the first fit since lastRecord was null computes these; otherwise the bounds stay at
    // the zeros set at the top, unless the latch below opens them.
    if (computeBounds) {
        float a[4], b[4];
        TransformPoint4(a, c->postMin, p);
        TransformPoint4(b, c->postMax, p);
        if (p[15] == 0.0f) {
            float n = 0.0f;
            RyMtxProjectionParams(p, nullptr, nullptr, &n, nullptr);
            // For a perspective matrix w is the depth, so a corner in front of the near plane is
            // held at the near distance to keep the divide from blowing up or changing sign.
            if (a[3] < n)
                a[3] = n;
        }
        // These two turn an infinity from a zero w into a finite limit, so the comparisons and the
        // padding still work.
        auto lo = [](float x) { return x > FLT_MAX ? FLT_MAX : x; };
        auto hi = [](float x) { return x < -FLT_MAX ? -FLT_MAX : x; };
        // Tries both depths because the sign decides which is the extreme. With w of 1 and 4, x of
        // -2 gives -2 and -0.5, so the near one wins, while x of 2 gives 2 and 0.5, so the far one
        // does.
        float minX = std::fmin(lo(a[0] / a[3]), a[0] / b[3]);
        float minY = std::fmin(lo(a[1] / a[3]), a[1] / b[3]);
        float maxX = std::fmax(hi(b[0] / a[3]), b[0] / b[3]);
        float maxY = std::fmax(hi(b[1] / a[3]), b[1] / b[3]);
        if (minX > maxX)
            std::swap(minX, maxX);
        if (minY > maxY)
            std::swap(minY, maxY);
        // Pads by 0.1, then clamps to the map. Bounds from 1.5 to 2 become 1 and 1, which have no
        // width, so MapBoundsUsable refuses the cascade next time.
        float bounds[4] = {minX - 0.1f, minY - 0.1f, maxX + 0.1f, maxY + 0.1f};
        for (float& x : bounds)
            x = x < -1.0f ? -1.0f : (x > 1.0f ? 1.0f : x);
        std::memcpy(c->mapBounds, bounds, sizeof(bounds));
    }
    // Once the animation mode has been seen, the whole map counts as used.
    if (g_qzAnimationSeen) {
        c->mapBounds[0] = c->mapBounds[1] = -1.0f;
        c->mapBounds[2] = c->mapBounds[3] = 1.0f;
    }
    std::memcpy(c->savedViewProjection, c->viewProjection, sizeof(c->savedViewProjection));

    // By default the four cascades are stacked as strips, each a quarter of the map high, with y
    // flipped. For index 2 the offset is 0.625, so y of 1 maps to 0.5 and y of -1 to 0.75.
    float sx = 0.5f, sy = -0.125f, ox = 0.5f, oy = 0.25f * float(c->index) + 0.125f;
    if (light) {
        bool whole = (light->type == 1 && light->shadowKind != 2) || (light->type == 0 && light->shadowKind == 1);
        bool firstStrip = (light->type == 1 && light->shadowKind == 2) || (light->type == 0 && light->shadowKind == 5);
        // These kinds keep plain projected coordinates, without strip or flip.
        if (whole) {
            sx = sy = 1.0f;
            ox = oy = 0.0f;
        } else if (firstStrip) {
            // Each face uses the first strip's place, whatever its index.
            oy = 0.125f;
        }
    }
    float atlas[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, 1, 0, ox, oy, 0, 1};
    float inverseView[16], t[16];
    // Starts from camera space, so the texture matrix takes a view-space position straight to the
    // shadow map.
    RyMtxInvert(inverseView, light ? light->cameraView[v] : ryViewTable[v].view);
    Mul(t, inverseView, c->savedViewProjection);
    Mul(c->textureMatrix, t, atlas);
}

namespace {

// What an orthographic cascade projection covers, in light-space units. lightView points into the
// cascade and is valid only as long as that is.
struct CascadeTerms {
    float width, height, depth, xMin, yMax, nearZ, border;
    const float* lightView;
};

// Solves the projection for its own limits, so elements 0, 5 and 10 must not be zero. A scale of
// 0.02 without offset gives a width of 100 and a left edge at -50.
CascadeTerms Terms(const RyShadowCascade* c)
{
    const float* P = c->projection;
    CascadeTerms t{};
    t.width = 2.0f / P[0];
    t.height = 2.0f / P[5];
    t.depth = 1.0f / P[10];
    t.xMin = -(P[12] + 1.0f) / P[0];
    t.yMax = (1.0f - P[13]) / P[5];
    t.nearZ = -P[14] / P[10];
    // The share of the map left inside the border: 8 border texels give 1024 / 1040, about 0.985.
    t.border = 1024.0f / (2.0f * c->borderTexels + 1024.0f);
    t.lightView = c->lightView;
    return t;
}

// Scales the light's softness settings by the cascade's width, so blur covers a like world size in
// each cascade. A blocker radius of 50 over a width of 100 gives 0.512, and over 200 half of that.
// A zero noise scale turns the noise off.
void SoftTerms(const RyDynamicLight* L, float width, float depth, float* blocker, float* spread, float* noise)
{
    *blocker = (L->blockerRadius / 1000.0f) * 1024.0f / width;
    *spread = (L->spreadRatio / 1000.0f) * 1024.0f / width * depth;
    *noise = L->noiseScale != 0.0f ? width * 16.0f / L->noiseScale : 0.0f;
}

} // namespace

// Fills the record's common block and the one cascade block that suits the light. It reads the
// projections and texture matrices of the view's cascades, so they must be fitted first. face
// matters for directional kind 5 alone; other callers pass -1.
void RyShadowCascadeFinish(RyLightRenderRecord* r, RyDynamicLight* L, int v, int face)
{
    int c = L->cascadeCounts[v];
    RyShadowCascade* cascades = L->cascades[v];
    const float* split = L->splitSizes;
    float ds = 1.0f - L->depthBias;

    RyShadowCommonBlock& common = r->common;
    // A light that also lights the scene shadows at full strength; only the shadow-only mode uses
    // its own setting.
    common.strength = L->shadowMode == 2 ? L->shadowStrength : 1.0f;
    common.fadeStart = L->distanceJ;
    // Turns the fade length into a factor: a start of 40 and a shadow distance of 50 give 0.1.
    // Equal distances give 0 rather than a division by zero.
    float fade = L->shadowDistance - L->distanceJ;
    common.fadeScale = fade != 0.0f ? 1.0f / fade : 0.0f;
    common.depthScale = ds;
    const float* reference = L->type == 0 ? r->viewDirection : r->viewPosition;
    std::memcpy(common.reference, reference, sizeof(common.reference));
    common.sampleCount = float(L->sampleCount);
    common.halfSampleCount = float(L->sampleCount / 2);
    common.noiseIntensity = L->noiseIntensity;
    common.unused = 0.0f;

    r->cascadeBlockKind = RY_CASCADE_BLOCK_NONE;
    // The block is cleared because entries for absent cascades are mostly left unwritten below.
    std::memset(&r->cascade, 0, sizeof(r->cascade));
    auto present = [&](int j) { return j < c && cascades; };

    if (L->type == 0) {
        int kind = L->shadowKind, sub = L->orientationMode;
        if (kind == 0 && (sub == 0 || sub == 1 || sub == 2)) {
            // An absent cascade gets a threshold of 10000 and a far distance of 0, a range that
            // holds no depth. With two cascades the thresholds are split 0, split 1, 10000 and
            // 10000.
            float thresholds[4] = {split[0], c >= 2 ? split[1] : 10000.0f, c >= 3 ? split[2] : 10000.0f,
                                   c >= 4 ? split[3] : 10000.0f};
            float fars[4] = {split[1], c >= 2 ? split[2] : 0.0f, c >= 3 ? split[3] : 0.0f, c >= 4 ? split[4] : 0.0f};
            if (sub == 2) {
                RyCascadeBlockWarped& b = r->cascade.warped;
                r->cascadeBlockKind = RY_CASCADE_BLOCK_WARPED;
                std::memcpy(b.thresholds, thresholds, sizeof(thresholds));
                std::memcpy(b.farDistances, fars, sizeof(fars));
                // Each warped cascade has its own perspective, so a full matrix is needed for
                // each; scales and offsets from the first would not do.
                for (int j = 0; j < 4 && present(j); ++j)
                    std::memcpy(b.textureMatrices[j], cascades[j].textureMatrix, sizeof(b.textureMatrices[j]));
                return;
            }
            RyCascadeBlockSlices& b = r->cascade.slices;
            r->cascadeBlockKind = RY_CASCADE_BLOCK_SLICES;
            std::memcpy(b.thresholds, thresholds, sizeof(thresholds));
            std::memcpy(b.farDistances, fars, sizeof(fars));
            // Only cascade 0 has a full matrix; the others are reached from it by a scale and an
            // offset.
            if (present(0))
                std::memcpy(b.textureMatrix, cascades[0].textureMatrix, sizeof(b.textureMatrix));
            CascadeTerms t0 = present(0) ? Terms(&cascades[0]) : CascadeTerms{1, 1, 1, 0, 0, 0, 1, nullptr};
            static const float kStrip[4] = {0.0f, 0.25f, 0.5f, 0.75f};
            b.xScales[0] = 1.0f;
            b.yScales[0] = 1.0f;
            b.zScales[0] = ds;
            for (int i = 1; i < 4; ++i) {
                // An absent cascade keeps its strip offset, while its scales stay zero.
                if (!present(i) || !present(0)) {
                    b.yOffsets[i] = kStrip[i];
                    continue;
                }
                CascadeTerms ti = Terms(&cascades[i]);
                const float* V0 = t0.lightView;
                const float* Vi = ti.lightView;
                // Subtracting each view's translation puts both left edges in the same rotated
                // world axes. This holds only while the cascades' light views share one rotation.
                float ox = ((ti.xMin - Vi[12]) - (t0.xMin - V0[12])) / t0.width;
                float oy = -((ti.yMax - Vi[13]) - (t0.yMax - V0[13])) / t0.height * 0.25f;
                float oz = ((ti.nearZ - Vi[14]) - (t0.nearZ - V0[14])) / t0.depth;
                float sx = ti.width / t0.width, sy = ti.height / t0.height * 0.25f, sz = ti.depth / t0.depth;
                b.xOffsets[i] = -ox / sx;
                b.yOffsets[i] = -oy * 0.25f / sy + kStrip[i];
                b.zOffsets[i] = -oz / sz * ds;
                // A cascade twice as wide as the first has sx of 2 and so a scale of 0.5: the same
                // step in the world covers half as much of its map.
                b.xScales[i] = 1.0f / sx;
                b.yScales[i] = 0.25f / sy;
                b.zScales[i] = 1.0f / sz * ds;
            }
            for (int i = 0; i < 4; ++i) {
                float width = 1.0f, depth = 1.0f;
                if (present(i)) {
                    CascadeTerms ti = Terms(&cascades[i]);
                    width = ti.width;
                    depth = ti.depth;
                }
                SoftTerms(L, width, depth, &b.blocker[i], &b.spread[i], &b.noise[i]);
            }
            return;
        }
        if (kind == 1) {
            RyCascadeBlockRings& b = r->cascade.rings;
            r->cascadeBlockKind = RY_CASCADE_BLOCK_RINGS;
            if (present(0)) {
                std::memcpy(b.textureMatrix, cascades[0].textureMatrix, sizeof(b.textureMatrix));
                // Undoes the border share, so the usable area, not the whole map, spans -1 to 1.
                // With 8 border texels, 0.985 is stretched back to about 1.
                float k = (2.0f * cascades[0].borderTexels + 1024.0f) / 1024.0f;
                for (int row = 0; row < 4; ++row) {
                    b.textureMatrix[row * 4 + 0] *= k;
                    b.textureMatrix[row * 4 + 1] *= k;
                }
            }
            float s0 = split[0];
            auto ratio = [&](float a) { return s0 != 0.0f ? a / s0 : 0.0f; };
            // Rings are measured in units of the first split. Splits 10, 20 and 40 with three
            // cascades give inner radii 0, 1, 2 and 1000, and outer radii 1, 2, 4 and 0; the
            // fourth ring is empty.
            float inner[4] = {0.0f, c >= 2 ? 1.0f : 1000.0f, c >= 3 ? ratio(split[1]) : 1000.0f,
                              c >= 4 ? ratio(split[2]) : 1000.0f};
            float outer[4] = {1.0f, c >= 2 ? ratio(split[1]) : 0.0f, c >= 3 ? ratio(split[2]) : 0.0f,
                              c >= 4 ? ratio(split[3]) : 0.0f};
            for (int i = 0; i < 4; ++i) {
                // The block holds squared radii, so they must be compared with a squared distance.
                b.innerRing[i] = inner[i] * inner[i];
                b.outerRing[i] = outer[i] * outer[i];
            }
            CascadeTerms t0 = present(0) ? Terms(&cascades[0]) : CascadeTerms{1, 1, 1, 0, 0, 0, 1, nullptr};
            b.stripScales[0] = t0.border;
            b.zScales[0] = ds;
            for (int i = 1; i < 4; ++i) {
                if (!present(i) || !present(0))
                    continue;
                CascadeTerms ti = Terms(&cascades[i]);
                // Shrinks coordinates by the ratio of the first split to this one, then keeps them
                // inside the border.
                b.stripScales[i] = (split[i] != 0.0f ? s0 / split[i] : 0.0f) * ti.border;
                float zo = ((ti.nearZ - ti.lightView[14]) - (t0.nearZ - t0.lightView[14])) / t0.depth;
                float zs = ti.depth / t0.depth;
                b.zScales[i] = 1.0f / zs * ds;
                b.zOffsets[i] = -zo / zs * ds;
            }
            for (int i = 0; i < 4; ++i)
                if (present(i)) {
                    CascadeTerms ti = Terms(&cascades[i]);
                    SoftTerms(L, ti.width, ti.depth, &b.blocker[i], &b.spread[i], &b.noise[i]);
                }
            return;
        }
        if (kind == 5) {
            RyCascadeBlockFace& b = r->cascade.face;
            r->cascadeBlockKind = RY_CASCADE_BLOCK_FACE;
            // An index outside the cascades leaves the block zeroed, with its kind still set.
            if (face >= 0 && face < c && cascades) {
                std::memcpy(b.textureMatrix, cascades[face].textureMatrix, sizeof(b.textureMatrix));
                CascadeTerms tf = Terms(&cascades[face]);
                SoftTerms(L, tf.width, tf.depth, &b.blocker, &b.spread, &b.noise);
            }
            return;
        }
        return;
    }
    float start = r->attenuationStart, end = r->attenuationEnd;
    // Equal start and end distances give 0 instead of a division by zero.
    float invRange = end != start ? 1.0f / (end - start) : 0.0f;
    // From here on the record's type decides, not the light's: RyRenderLightPrepareMulti turns a
    // point light's face into type 2 so that it ends in the spot branch.
    if (r->type == 1 && r->shadowKind == 3) {
        RyCascadeBlockPointCube& b = r->cascade.pointCube;
        r->cascadeBlockKind = RY_CASCADE_BLOCK_POINT_CUBE;
        // The fifth cascade's light view serves as the reference axes for the lookup, so all five
        // must be present.
        if (c > 4 && cascades) {
            float inverseView[16];
            RyMtxInvert(inverseView, L->cameraView[v]);
            Mul(b.textureMatrix, inverseView, cascades[4].lightView);
        }
        b.nearDistance = 0.1f;
        b.farRatio = end != 0.0f ? (end - 0.1f) / end : 0.0f;
        if (present(0)) {
            // Cascade 0 stands for all faces here, so they must share the same depth terms.
            b.m22 = cascades[0].projection[10];
            b.m32 = cascades[0].projection[14];
        }
        b.attenuationStart = start;
        b.attenuationInvRange = invRange;
        b.attenuationEnd = end;
        b.zero = 0.0f;
        return;
    }
    if (r->type == 1 && r->shadowKind == 4) {
        RyCascadeBlockPointPair& b = r->cascade.pointPair;
        r->cascadeBlockKind = RY_CASCADE_BLOCK_POINT_PAIR;
        if (present(0))
            std::memcpy(b.textureMatrix, cascades[0].textureMatrix, sizeof(b.textureMatrix));
        b.attenuationStart = start;
        b.attenuationInvRange = invRange;
        b.nearDistance = 0.15f;
        b.nearInvRange = end != 0.15f ? 1.0f / (end - 0.15f) : 0.0f;
        return;
    }
    if (r->type == 2) {
        RyCascadeBlockSpot& b = r->cascade.spot;
        r->cascadeBlockKind = RY_CASCADE_BLOCK_SPOT;
        // Prefers the cascade listed in the record, because a face record carries its own face,
        // which need not be cascade 0. The face must therefore be listed before this call.
        const RyShadowCascade* first = r->cascades.used > 0 ? r->cascades.array[0] : (present(0) ? &cascades[0] : nullptr);
        if (first)
            std::memcpy(b.textureMatrix, first->textureMatrix, sizeof(b.textureMatrix));
        if (r->faceFlag) {
            b.attenuationA = end;
            b.attenuationB = 0.0f;
        } else {
            b.attenuationA = start;
            b.attenuationB = invRange;
        }
        b.referenceDistance = r->spotReferenceDistance;
        b.zero = 0.0f;
    }
}

// Returns null when the light would add nothing in this view. A record that is returned has its
// shadow work done, with cascades fitted and caster lists ended.
RyLightRenderRecord* RyRenderLightPrepare(RyDynamicLight* light, uint8_t** cursor, int v)
{
    if (!light || v < 0 || v > 2 || ryLightsOffWord || !light->enabled)
        return nullptr;
    const RySettings& s = RyEngineSettings;
    // A black light adds nothing, but a shadow-only light may well be black, so that one is judged
    // by its strength.
    if (light->shadowMode != 2) {
        if (light->colour[0] == 0.0f && light->colour[1] == 0.0f && light->colour[2] == 0.0f)
            return nullptr;
    } else if (s.shadowsEnabled && light->shadowStrength == 0.0f) {
        return nullptr;
    }
    // Sent on before any memory is taken, as the other function takes its own records.
    if ((light->type == 1 && light->shadowKind == 2) || (light->type == 0 && light->shadowKind == 5))
        return RyRenderLightPrepareMulti(light, cursor, v);

    auto* r = static_cast<RyLightRenderRecord*>(TakeRecord(cursor, sizeof(RyLightRenderRecord)));
    if (!r)
        return nullptr;
    // Later steps fill some fields only for some light types; the rest must read as zero.
    std::memset(r, 0, sizeof(*r));
    FillCommon(r, light, v);
    if (light->type == 2) {
        SpotScissor(r, light, v);
    } else {
        r->scissor[0] = r->scissor[1] = 0.0f;
        r->scissor[2] = r->scissor[3] = 1.0f;
    }
    uint8_t shadow = s.shadowsEnabled && (light->shadowMode == 1 || light->shadowMode == 2);
    if (ShadowsConsidered(light)) {
        RyShadowCascade* cascades = light->cascades[v];
        int32_t count = light->cascadeCounts[v];
        bool qualifies = false;
        // One cascade with casters and usable bounds is enough to keep the shadow.
        for (int32_t i = 0; cascades && i < count; ++i) {
            if (!MapBoundsUsable(cascades[i]))
                continue;
            if (HasCasters(cascades[i])) {
                qualifies = true;
                break;
            }
        }
        if (!qualifies) {
            shadow = 0;
        } else {
            // Once one qualifies, all are listed, even the empty ones, so positions in the list
            // match the cascade numbers.
            for (int32_t i = 0; i < count; ++i) {
                EndCasterLists(cascades[i]);
                ListPush(r->cascades, &cascades[i], cursor);
            }
            // All cascades are fitted before the finish, which describes the later ones relative
            // to the first.
            for (int32_t i = 0; i < count; ++i)
                RyShadowCascadeFit(&cascades[i], r, v);
            RyShadowCascadeFinish(r, light, v, -1);
        }
    } else {
        shadow = 0;
    }
    r->shadow = shadow;
    // A shadow-only light without a usable shadow ends here with null.
    return (r->lightsScene || r->shadow) ? r : nullptr;
}

// Makes one record for the light itself and one for each shadow face the camera may see, hung on
// the first record's face list. It does not check the lights-off word, the enabled flag or the
// colour; RyRenderLightPrepare does that.
RyLightRenderRecord* RyRenderLightPrepareMulti(RyDynamicLight* light, uint8_t** cursor, int v)
{
    if (!light || v < 0 || v > 2)
        return nullptr;
    RyLightRenderRecord* main = nullptr;
    // A shadow-only light has no lighting record, so its first visible face takes the main place
    // further down.
    if (light->shadowMode != 2) {
        main = static_cast<RyLightRenderRecord*>(TakeRecord(cursor, sizeof(RyLightRenderRecord)));
        if (!main)
            return nullptr;
        std::memset(main, 0, sizeof(*main));
        FillCommon(main, light, v);
        main->scissor[2] = main->scissor[3] = 1.0f;
        main->lightsScene = 1;
        main->shadow = 0;
        main->faceFlag = 0;
    }
    if (!ShadowsConsidered(light))
        return main;
    RyShadowCascade* faces = light->cascades[v];
    int32_t count = light->cascadeCounts[v];
    const RYCAMERA& camera = ryFrameState.currentCamera;
    for (int32_t f = 0; faces && f < count; ++f) {
        RyShadowCascade& face = faces[f];
        if (!MapBoundsUsable(face) || !HasCasters(face))
            continue;
        // The face's eight corners in the camera's space, with outcodes.
        float corners[8][3];
        const float* P = face.projection;
        float inverseView[16];
        RyMtxInvert(inverseView, face.lightView);
        if (P[15] == 0.0f) {
            float fov = 0, aspect = 1, n = 0, fz = 0;
            RyMtxProjectionParams(P, &fov, &aspect, &n, &fz);
            float h = std::tan(fov * 0.5f / 57.29578f);
            float w = aspect != 0.0f ? h / aspect : h;
            // Bits 0 and 1 of the index choose the side, and the first four corners are on the
            // near plane. Width and height grow with depth, as the projection is a perspective
            // one.
            for (int i = 0; i < 8; ++i) {
                float z = i < 4 ? n : fz;
                corners[i][0] = ((i & 1) ? w : -w) * z;
                corners[i][1] = ((i & 2) ? h : -h) * z;
                corners[i][2] = z;
            }
        } else {
            // For a parallel projection, near and far are the depths that map to 0 and 1; the span
            // is capped at 10000.
            float n = -P[14] / P[10];
            float fz = n + 1.0f / P[10];
            if (fz > n + 10000.0f)
                fz = n + 10000.0f;
            for (int i = 0; i < 8; ++i) {
                float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
                // Inverts the projection's scale and offset, with no dependence on depth.
                corners[i][0] = (x - P[12]) / P[0];
                corners[i][1] = (y - P[13]) / P[5];
                corners[i][2] = i < 4 ? n : fz;
            }
        }
        // Starts with all six bits set and is reduced by each corner's code. A bit left at the end
        // means all eight corners lie beyond the same plane, so the face can't be seen. Codes 17
        // and 1 leave 1, while 1 and 2 leave 0 and the face is kept.
        uint32_t shared = 63;
        for (auto& corner : corners) {
            float world[4], cam[4];
            TransformPoint(world, corner, inverseView);
            TransformPoint(cam, world, camera.view);
            uint32_t code = 0;
            float z = cam[2];
            if (z < camera.nearDist)
                code |= 32;
            if (z > light->shadowDistance)
                code |= 16;
            // The side planes widen with depth: a tangent of 1 at depth 10 allows x from -10 to
            // 10.
            float tx = camera.tangents[0] * z, ty = camera.tangents[1] * z;
            if (cam[0] > tx)
                code |= 1;
            if (cam[0] < -tx)
                code |= 2;
            if (cam[1] > ty)
                code |= 4;
            if (cam[1] < -ty)
                code |= 8;
            shared &= code;
        }
        // Some faces outside the view still pass, which costs a record but loses no shadow.
        if (shared)
            continue;
        auto* r = static_cast<RyLightRenderRecord*>(TakeRecord(cursor, sizeof(RyLightRenderRecord)));
        // Out of memory stops the loop, but the faces already made are still returned.
        if (!r)
            break;
        std::memset(r, 0, sizeof(*r));
        FillCommon(r, light, v);
        // These overrides must follow FillCommon, which writes the type and lightsScene from the
        // light.
        r->type = light->type == 1 ? 2 : 0;
        r->lightsScene = 0;
        r->shadow = 1;
        r->faceFlag = 1;
        r->scissor[2] = r->scissor[3] = 1.0f;
        // With no lighting record the first face becomes the main one and the later faces are
        // added to its list.
        if (!main)
            main = r;
        else {
            ListPush(main->faces, r, cursor);
            main->shadow = 1;
        }
        EndCasterLists(face);
        // List, fit, finish, in that order: the finish reads the listed cascade and the matrices
        // the fit has made.
        ListPush(r->cascades, &face, cursor);
        RyShadowCascadeFit(&face, r, v);
        RyShadowCascadeFinish(r, light, v, f);
    }
    return main;
}

// Finds the cascades a caster box touches, sets their bits and grows their caster bounds. Boxes
// must be added before the fit, since bounds already cached are not worked out again.
uint32_t RyLightCascadeAddBox(uint32_t mask[], RyDynamicLight* light, const float mn[4], const float mx[4])
{
    // One word is enough: at most five splits are looked at, so the highest bit is 5.
    mask[0] = 0;
    int v = ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0;
    int32_t n = light ? light->cascadeCounts[v] : 0;
    RyShadowCascade* cascades = light ? light->cascades[v] : nullptr;
    if (n <= 0 || !cascades)
        return mask[0];
    float c[3], h[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = (mn[k] + mx[k]) * 0.5f;
        h[k] = (mx[k] - mn[k]) * 0.5f;
    }
    const float* A = light->lightView;
    const float* B = light->absLightView;
    auto col = [](const float* m, const float v3[3], int j) { return v3[0] * m[j] + v3[1] * m[4 + j] + v3[2] * m[8 + j]; };
    float d1 = std::fabs(col(A, c, 1) + A[13]), d2 = std::fabs(col(A, c, 2) + A[14]);
    float d = d1 > d2 ? d1 : d2;
    float e0 = col(B, h, 0), e1 = col(B, h, 1);
    float e = e0 > e1 ? e0 : e1;
    // Doubled because the splits are compared as full widths around the light's axis. A distance
    // of 8 with an extent of 3 gives 10 and 22, and a box that reaches the axis gives 0 for the
    // near end.
    float nearD = d - e > 0.0f ? 2.0f * (d - e) : 0.0f;
    float farD = 2.0f * (d + e);
    int32_t splits = n < 5 ? n : 5;
    int32_t first = 0, last = 0;
    // Relies on the splits rising. With splits 8, 16 and 32 and distances 10 and 22, first becomes
    // 1 and last 2.
    for (int32_t i = 0; i < splits; ++i) {
        if (light->workingSplits[i] <= nearD)
            first = i + 1;
        if (light->workingSplits[i] <= farD)
            last = i + 1;
    }
    if (last > n - 1)
        last = n - 1;
    // A box beyond the last cascade has first equal to the count, so nothing is marked.
    if (first < n && first <= last) {
        for (int32_t k = first; k <= last; ++k) {
            mask[k / 32] |= 1u << (k % 32);
            RyShadowCascade& cc = cascades[k];
            for (int q = 0; q < 4; ++q) {
                cc.casterMin[q] = mn[q] < cc.casterMin[q] ? mn[q] : cc.casterMin[q];
                cc.casterMax[q] = mx[q] > cc.casterMax[q] ? mx[q] : cc.casterMax[q];
            }
        }
    }
    return mask[0];
}

// Returns 0 when the box need not be drawn into the cascade, 1 when it is wholly inside the outer
// planes and 2 when it crosses a deciding plane. The eight corners come as two groups of four,
// each with all x values first, then y, z and w.
uint32_t RyLightCascadeTestBox(RyDynamicLight* light, const float points0[16], const float points1[16], int32_t index)
{
    int v = ryCurrentView >= 0 && ryCurrentView < 3 ? ryCurrentView : 0;
    if (!light || index < 0 || index >= light->cascadeCounts[v] || !light->cascades[v])
        return 0;
    const RyShadowCascade& c = light->cascades[v][index];
    if (!c.planes)
        return 0;
    auto value = [&](const float* plane, int i) {
        const float* src = i < 4 ? points0 : points1;
        int j = i & 3;
        return plane[0] * src[j] + plane[1] * src[4 + j] + plane[2] * src[8 + j] + plane[3] * src[12 + j];
    };
    bool crosses = false;
    for (int32_t p = 0; p < c.outerPlaneCount; ++p) {
        int inside = 0;
        for (int i = 0; i < 8; ++i)
            inside += value(c.planes[p], i) > 0.0f;
        // All corners behind one outer plane settles it; a corner exactly on a plane counts as
        // behind.
        if (inside == 0)
            return 0;
        if (inside < 8)
            crosses = true;
    }
    // A box that crosses an outer plane is needed whatever the inner planes say.
    if (crosses)
        return 2;
    if (c.innerPlaneCount <= 0)
        return 1;
    for (int32_t p = 0; p < c.innerPlaneCount; ++p) {
        // The inner planes are stored straight after the outer ones. They bound a volume that is
        // left out, so a box must be in front of all of them to be dropped.
        const float* plane = c.planes[c.outerPlaneCount + p];
        int inside = 0;
        for (int i = 0; i < 8; ++i)
            inside += value(plane, i) > 0.0f;
        if (inside == 8)
            continue;
        // The first inner plane that does not hold the whole box decides: 2 if the box straddles
        // it, 1 if the box is fully behind it.
        return inside > 0 ? 2 : 1;
    }
    return 0;
}

bool RyLightIsListed(const RyDynamicLight* light) { return light && light->wordB != 0; }

// Clears the listed words only; wordB, which RyLightIsListed reads, keeps its value.
void RyLightClearFrameWords(RyDynamicLight* light)
{
    if (!light)
        return;
    for (uint32_t& word : light->listed)
        word = 0;
}

void RyRenderSyncAnimations(float frameTimeStep)
{
    // Without a hook the call does nothing.
    if (ryRenderSyncAnimationHook)
        ryRenderSyncAnimationHook(frameTimeStep);
}
