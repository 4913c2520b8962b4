/*
 * Turns the world and view commands of display lists into shader constants: world and previous
 * world, blur weight, environment rotation and mirrored lighting. Two sets of world handlers share
 * the helpers here; the reduced set, the default for view lists, leaves out the draw alpha and the
 * environment rotation. ryObjectConstants remembers what was sent so that repeats can be skipped,
 * and ryObjectTransforms keeps a copy of the world for the fixed-function path. RyDrawViewLists
 * runs in a fixed order: rejection test, camera and identity world, sampler states, then the lists
 * under a swapped operation table.
 */
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/d3d/ryshadernumerics.h"

#include <algorithm>
#include <cstring>

RyObjectConstantState ryObjectConstants;

namespace {

enum : DWORD { kCullCW = 2, kCullCCW = 3 };

bool VelocityPass() { return ryCurrentPassKind == RY_PASS_KIND_VELOCITY; }

uint8_t& SkipObject() { return ryMeshDrawValues.suppress[0]; }

// The fixed-function path's copy of the world, in register rows.
void RecordWorld(const float* registers, const float* previous)
{
    RyObjectTransforms& t = ryObjectTransforms;
    std::memcpy(t.world, registers, sizeof t.world);
    std::memcpy(t.previous, previous ? previous : registers, sizeof t.previous);
    t.changed = 1;
}

// Transposes: a translation in elements 12-14 of the rows ends up in 3, 7 and 11 of the registers.
// With no previous matrix given, the current one is recorded as both.
void RecordRowWorld(const float* rows)
{
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i * 4 + j] = rows[j * 4 + i];
    RecordWorld(r, nullptr);
}

void SetBlur(float weight)
{
    const float s = ryObjectConstants.blurScale * weight;
    const float v[4] = {s, s, 0.0f, 0.0f};
    RyShaderSetUniform(0, RY_UNIFORM_BLUR_PARAMS, v);
}

} // namespace

// The environment rotation of the current material, when it asks for one.
void RyDrawEnvironmentRotation()
{
    const RYMTL* m = ryCurrentMaterial;
    if (!m || !(RyMtlDescEnvFlags(m->desc) & (1u << 2)))
        return;
    const float* angles = &m->desc.compare[6];
    RyObjectConstantState& s = ryObjectConstants;
    if (angles[0] == s.envAngles[0] && angles[1] == s.envAngles[1] && angles[2] == s.envAngles[2])
        return;
    std::memcpy(s.envAngles, angles, sizeof s.envAngles);
    const float* view = ryRenderCamera.view;
    float r[16];
    if (angles[0] != 0.0f || angles[1] != 0.0f || angles[2] != 0.0f) {
        int32_t a16[3];
        // Degrees to 16-bit angle units, 65536 / 360 to the degree: 90 becomes 16384.
        for (int i = 0; i < 3; ++i)
            a16[i] = int32_t(RyTruncToInt64(angles[i] * 182.04445f));
        float e[16];
        RyEulerToMatrix16(e, a16);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += e[i * 4 + k] * view[k * 4 + j];
                r[i * 4 + j] = sum;
            }
    } else {
        std::memcpy(r, view, sizeof r);
    }
    // Three registers: the columns of the upper 3x3, w = 0.
    const float columns[12] = {r[0], r[4], r[8], 0.0f, r[1], r[5], r[9], 0.0f, r[2], r[6], r[10], 0.0f};
    RyShaderSetUniform(0, RY_UNIFORM_ENVROTATION, columns);
}

namespace {

// Steps 1, 2 and 4 of the world command; false when the object is skipped.
bool World(const float* matrix, float copy[16])
{
    std::memcpy(copy, matrix, 16 * sizeof(float));
    copy[11] = 0.0f;
    // Element 15 can carry the draw alpha, which must not reach the shader as w. The caller's
    // matrix stays untouched, so the alpha can still be read from it.
    copy[15] = 1.0f;
    RyObjectConstantState& s = ryObjectConstants;
    // Cleared before the test, or one skipped object would suppress those after it.
    SkipObject() = 0;
    if (VelocityPass()) {
        if (s.velocityWeight == 0.0f) {
            SkipObject() = 1;
            return false;
        }
        SetBlur(1.0f);
        // A single matrix has no history, so the current world also serves as the previous one.
        RyShaderSetUniform(0, RY_UNIFORM_PREVWORLD, copy);
    }
    return true;
}

void SendWorld(const float copy[16], int32_t flag)
{
    // Flag 1 alone can skip, and only after a command that set previousWorld. Flags 0, 1, 1 send
    // twice: the 0 clears the marker, the first 1 sends and sets it, the second finds it set. The
    // velocity pass sends each time.
    if (flag == 1 && ryObjectConstants.previousWorld && !VelocityPass())
        return;
    RyShaderSetUniform(0, RY_UNIFORM_WORLD, copy);
    RecordRowWorld(copy);
}

} // namespace

void RyDrawSetWorldMatrix(const float* matrix, int32_t flag)
{
    if (!matrix)
        return;
    float copy[16];
    const float v = matrix[15];
    if (!World(matrix, copy))
        return;
    // Stored after the skip test, so a skipped object leaves the earlier alpha in place.
    ryMeshDrawValues.alpha = v;
    SendWorld(copy, flag);
    RyDrawEnvironmentRotation();
    ryObjectConstants.previousWorld = uint8_t(flag != 0);
}

void RyDrawSetWorldMatrixReduced(const float* matrix, int32_t flag)
{
    if (!matrix)
        return;
    float copy[16];
    if (!World(matrix, copy))
        return;
    SendWorld(copy, flag);
    ryObjectConstants.previousWorld = uint8_t(flag != 0);
}

void RyDrawResendWorld()
{
    RyObjectTransforms& t = ryObjectTransforms;
    // t.world is already in register rows, so it takes the array call, as the pair matrices do.
    RyShaderSetUniformArray(RY_UNIFORM_WORLD, 0, 1, t.world);
    t.changed = 1;
}

// Compares the three axes of both matrices; the smallest dot product m, from the axis that turned
// most, decides. For unit axes m = 1 gives t = 1 and weight 1; m = 0.9 gives t = 0.7 and 0.8 x
// 0.343 + 0.2 = 0.474; below 2/3 the floor of 0.2 applies.
float RyWorldPairBlurWeight(const float* M, const float* P)
{
    const float dx = M[0] * P[0] + M[4] * P[4] + M[8] * P[8];
    const float dy = M[1] * P[1] + M[5] * P[5] + M[9] * P[9];
    const float dz = M[2] * P[2] + M[6] * P[6] + M[10] * P[10];
    const float m = std::min(dx, std::min(dy, dz));
    const float t = 3.0f * m - 2.0f;
    if (t < 0.0f)
        return 0.2f;
    if (t > 1.0f)
        return 1.0f;
    return 0.8f * t * t * t + 0.2f;
}

void RyDrawSetWorldMatrixPair(const float* matrices)
{
    if (!matrices)
        return;
    RyObjectConstantState& s = ryObjectConstants;
    // With the marker cleared, a keep command after a pair sends its matrix.
    s.previousWorld = 0;
    SkipObject() = 0;
    const float* M = matrices;
    const float* P = matrices + 16;
    if (VelocityPass()) {
        // -1 in the previous matrix's last element marks an object left out of the velocity pass;
        // other passes don't look at it.
        if (P[15] == -1.0f) {
            SkipObject() = 1;
            return;
        }
        RyShaderSetUniformArray(RY_UNIFORM_PREVWORLD, 0, 1, P);
        SetBlur(RyWorldPairBlurWeight(M, P));
    }
    ryMeshDrawValues.alpha = M[15];
    float copy[16];
    std::memcpy(copy, M, sizeof copy);
    copy[15] = 1.0f;
    // The pair is in register rows, so element 14 here corresponds to element 11 in the row layout
    // of World.
    copy[14] = 0.0f;
    RyShaderSetUniformArray(RY_UNIFORM_WORLD, 0, 1, copy);
    RecordWorld(copy, P);
    RyDrawEnvironmentRotation();
}

void RyDrawSetWorldMatrixPairReduced(const float* matrices)
{
    if (!matrices)
        return;
    RyObjectConstantState& s = ryObjectConstants;
    s.previousWorld = 0;
    SkipObject() = 0;
    const float* P = matrices + 16;
    if (VelocityPass()) {
        if (P[15] == -1.0f) {
            SkipObject() = 1;
            return;
        }
        // Unlike the full version, a fixed weight: the two matrices are not compared.
        SetBlur(1.0f);
        RyShaderSetUniformArray(RY_UNIFORM_PREVWORLD, 0, 1, P);
    }
    float copy[16];
    std::memcpy(copy, matrices, sizeof copy);
    copy[14] = 0.0f;
    copy[15] = 1.0f;
    RyShaderSetUniformArray(RY_UNIFORM_WORLD, 0, 1, copy);
    RecordWorld(copy, P);
}

void RyDrawSetCullSign(int32_t flag)
{
    RyObjectConstantState& s = ryObjectConstants;
    s.mirror = flag;
    const RYMTL* m = ryCurrentMaterial;
    if (!m)
        return;
    // Bits 20-21 hold the cull class: 0 culls counter-clockwise and 1 clockwise, each reversed by
    // a non-zero flag; 2 and 3 leave the state alone.
    const uint32_t cls = (m->stateA >> 20) & 3u;
    if (cls == 0)
        RySetRenderState(D3DRS_CULLMODE, flag ? kCullCW : kCullCCW);
    else if (cls == 1)
        RySetRenderState(D3DRS_CULLMODE, flag ? kCullCCW : kCullCW);
    if (flag != s.lastMirror) {
        s.lastMirror = flag;
        const float v[4] = {1.0f, flag == 1 ? -1.0f : 1.0f, 1.0f, 1.0f};
        RyShaderSetUniform(0, RY_UNIFORM_LIGHTINGADJUST, v);
    }
}

bool RyViewListsRejected(const RyViewLists* view)
{
    if (!view)
        return true;
    if (view->hasCamera) {
        const float* r = view->rect;
        // The rectangle is left, bottom, right, top within -1 to 1. {0, 0, 0, 1} is rejected for
        // its zero width, {1.2, 0, 1.5, 1} for lying outside.
        if (r[0] > 1.0f || r[1] > 1.0f || r[2] < -1.0f || r[3] < -1.0f || r[2] <= r[0] || r[3] <= r[1])
            return true;
    }
    for (const auto& set : view->lists)
        for (const RyDListCmd* list : set)
            if (list)
                return false;
    return true;
}

namespace {

void OpWorld(uint64_t operand) { RyDrawSetWorldMatrixReduced(RyDListOperandPtr<const float>(operand), 0); }
void OpWorldKeep(uint64_t operand) { RyDrawSetWorldMatrixReduced(RyDListOperandPtr<const float>(operand), 1); }
void OpWorldPair(uint64_t operand) { RyDrawSetWorldMatrixPairReduced(RyDListOperandPtr<const float>(operand)); }

} // namespace

RyRenderOpTable RyReducedRenderOps()
{
    RyRenderOpTable t = ryDefaultRenderOps;
    t.handlers[0x83 - RY_RENDER_OP_FIRST] = OpWorld;
    t.handlers[0xB2 - RY_RENDER_OP_FIRST] = OpWorldKeep;
    t.handlers[0x8C - RY_RENDER_OP_FIRST] = OpWorldPair;
    return t;
}

void RyViewMatricesSet(const RyViewLists* view)
{
    if (view->viewMatrix && view->projectionMatrix)
        RySetCameraMatrices(view->viewMatrix, view->projectionMatrix);
    // The view's lists start from the identity world.
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The identity equals its transpose, so it fits both layouts and can be recorded directly.
    RyShaderSetUniform(0, RY_UNIFORM_WORLD, kIdentity);
    RecordWorld(kIdentity, nullptr);
    if (view->cameraKind == 4) {
        const float v[4] = {view->cameraA, 1.0f, 1.0f, view->cameraB};
        RyShaderSetUniform(0, RY_UNIFORM_PROJECTION_PARAMS, v);
    }
}

int32_t RyDrawViewLists(const RyViewLists* view)
{
    if (RyViewListsRejected(view))
        return 0;
    ryObjectConstants.previousWorld = 0;
    RyViewMatricesSet(view);
    RyObjectConstantState& s = ryObjectConstants;
    for (uint32_t stage = 0; stage < uint32_t(RY_PACKED_SAMPLER_STAGES); ++stage) {
        RyPackedSamplerInvalidate(stage);
        RySetSamplerState(stage, D3DSAMP_MAGFILTER, 2);
        RySetSamplerState(stage, D3DSAMP_MINFILTER, 2);
        RySetSamplerState(stage, D3DSAMP_MIPFILTER, 2);
        RySetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, 0);
    }
    // No stage's texture is known any more: the view's first texture of every
    // stage reaches the device even when it is the one bound before.
    std::memset(static_cast<void*>(ryDeviceCache.textures), 0xFF, sizeof ryDeviceCache.textures);
    // Built from the default table on the first call and reused; later changes to that table are
    // not picked up.
    static RyRenderOpTable reduced = RyReducedRenderOps();
    RyRenderOpTable* previous = ryCurrentRenderOps;
    ryCurrentRenderOps = view->ops ? view->ops : &reduced;
    for (const auto& set : view->lists) {
        // Set again for each group, as the lists before may have changed the depth states. Compare
        // function 4 is less-or-equal.
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZWRITEENABLE, 1);
        RySetRenderState(D3DRS_ZFUNC, 4);
        RyShaderSetUniform(0, RY_UNIFORM_KTINT, s.tint);
        for (const RyDListCmd* list : set)
            if (list)
                RyRenderDispatchList(list);
    }
    ryCurrentRenderOps = previous;
    return 1;
}
