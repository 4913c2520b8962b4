/*
 * Feeds light, exposure, tint, blend and table values to shader constants by two routes: most
 * routines hand them to RyShaderSetUniform or RyShaderSetUniformArray under a semantic, while the
 * parameter and light record uploads write registers through SetConstants. The light set and blend
 * routines remember what they last sent and skip repeats, so RyUniformCachesInvalidate has to run
 * once the registers may no longer hold it. Exposure and tint also keep their latest values in
 * globals.
 */
#include "ry2api/ry3d/PC/ryuniforms_pc.h"

#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryassert.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

const RyObjectLightSet* ryCurrentLightSet = nullptr;
uint32_t ryLightSetVersion = 0;
const RYMTL* ryCurrentMaterial = nullptr;
int32_t ryCurrentPassKind = 0;
uint8_t ryLightDirectionCompare = 1;
const float* ryPendingShineMatrix = nullptr;
float ryExposureValue[RY_EXPOSURE_SLOTS] = {1.0f, 1.0f, 1.0f, 1.0f};
float ryExposureScale[RY_EXPOSURE_SLOTS] = {1.0f, 1.0f, 1.0f, 1.0f};
uint32_t ryTintWordA = 0;
uint32_t ryTintWordB = 0;
float ryCurrentTint[4] = {};
float rySkinBlendWeights[2] = {};

namespace {

// Compared by address only, so a set edited in place is sent again only when ryLightSetVersion
// changes as well.
const RyObjectLightSet* g_cachedSet = nullptr;
uint32_t g_cachedVersion = 0;
float g_cachedDirections[3][4] = {};
float g_cachedBlend[2] = {};
bool g_blendKnown = false;

// Without a device, or with nothing to send, this succeeds and leaves ryLastResult as it was. The
// count is in four-float registers.
HRESULT SetConstants(bool vertex, uint32_t reg, const float* data, uint32_t vectors)
{
    if (!ryDevice || vectors == 0)
        return D3D_OK;
    return ryLastResult = vertex ? ryDevice->SetVertexShaderConstantF(reg, data, vectors)
                                 : ryDevice->SetPixelShaderConstantF(reg, data, vectors);
}

} // namespace

// For class 3, first and count are in matrices of four registers; for classes 1 and 2 they are in
// single registers. With base 10, 8 registers, first 1 and count 2, a matrix upload starts at 10 +
// 4 = 14 and sends min(8, 8 - 4) = 4 vectors.
HRESULT RyShaderParamUpload(const RyShaderParam* parameter, uint32_t first, uint32_t count, const float* data)
{
    if (!parameter || !data)
        return D3D_OK;
    int32_t base = int16_t(parameter->baseWord & 0xFFFFu);
    int32_t registers = int8_t(parameter->layoutWord & 0xFFu);
    uint32_t cls = (parameter->layoutWord >> 26) & 7u;
    bool vertex = ((parameter->layoutWord >> 29) & 7u) == 1;
    switch (cls) {
    case 1:
    case 2:
        return SetConstants(vertex, uint32_t(base + int32_t(first)), data, count);
    case 3: {
        // The stack buffer holds 32 matrices, so a larger count is cut to fit.
        uint32_t matrices = count < 32 ? count : 32;
        float transposed[32 * 16];
        for (uint32_t m = 0; m < matrices; ++m)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    transposed[m * 16 + c * 4 + r] = data[m * 16 + r * 4 + c];
        int32_t vectors = int32_t(4 * matrices);
        // Clipping to the registers left after the skipped matrices keeps the write inside the
        // parameter's own range.
        int32_t room = registers - int32_t(4 * first);
        if (room < vectors)
            vectors = room;
        // A first at or past the end leaves no room; a negative count would turn huge in the
        // unsigned cast below.
        if (vectors <= 0)
            return D3D_OK;
        return SetConstants(vertex, uint32_t(base + int32_t(4 * first)), transposed, uint32_t(vectors));
    }
    case 4:
        RyAssertFail("shaderbuilder/d3d/HLSLParameter", __LINE__, "0");
        return D3DERR_INVALIDCALL;
    default:
        return D3D_OK;
    }
}

void RyLightSetUpload()
{
    if (ryCurrentPassKind == 5)
        return;
    // Must be read before the next line overwrites the remembered pointer.
    bool setChanged = ryCurrentLightSet != g_cachedSet;
    g_cachedSet = ryCurrentLightSet;
    bool upload;
    if (ryLightSetVersion != g_cachedVersion) {
        g_cachedVersion = ryLightSetVersion;
        // A move to version 2 is recorded without sending, and so is the set pointer; a later call
        // with the same pair sends nothing either.
        upload = ryLightSetVersion != 2;
    } else {
        upload = setChanged;
    }
    if (!upload || !g_cachedSet)
        return;
    const RyObjectLightSet& set = *g_cachedSet;

    bool directions = true;
    // The comparison is bytewise and can be switched off, in which case the directions go out with
    // every upload.
    if (ryLightDirectionCompare && std::memcmp(set.directions, g_cachedDirections, sizeof(g_cachedDirections)) == 0)
        directions = false;
    else
        std::memcpy(g_cachedDirections, set.directions, sizeof(g_cachedDirections));

    // The colours and the directions as one block of seven vectors.
    float block[7][4];
    std::memcpy(block, set.colours, sizeof(set.colours));
    std::memcpy(block[4], set.directions, sizeof(set.directions));
    if (ryShaderLevel > 2) {
        // The colours lead the block, so the same pointer serves both the full and the
        // colours-only semantic.
        RyShaderSetUniform(0, directions ? SEMANTIC_LIGHTPARAMS_PS : SEMANTIC_LIGHTCOLORS_PS, block);
    } else if (ryShaderLevel == 2) {
        RyShaderSetUniform(0, directions ? SEMANTIC_LIGHTPARAMS_VS : SEMANTIC_LIGHTCOLORS_VS, block);
    } else {
        // Lower levels take each vector under its own semantic; colours[0] is the ambient, hence
        // the i + 1 for the lights.
        RyShaderSetUniform(0, SEMANTIC_SCENEAMBIENTCOLOR_VS, set.colours[0]);
        for (uint32_t i = 0; i < 3; ++i)
            RyShaderSetUniform(0, SEMANTIC_COLORLIGHT0 + i, set.colours[i + 1]);
        if (directions)
            for (uint32_t i = 0; i < 3; ++i)
                RyShaderSetUniform(0, SEMANTIC_DIRLIGHT0 + i, set.directions[i]);
    }
    if (ryCurrentMaterial && RyMtlFlag(ryCurrentMaterial->desc, 15)) {
        RyShaderSetUniform(0, SEMANTIC_MTXSHINEPS2, set.shineMatrix);
        ryPendingShineMatrix = nullptr;
    } else {
        // Keeps a pointer into the set, not a copy, so the set must outlive its use.
        ryPendingShineMatrix = set.shineMatrix;
    }
}

// The packed array opens with three vectors that are always sent; the optional block follows at
// float 12 and register reg + 3. The 84 floats hold 21 vectors, 3 plus at most 18.
void RyLightRecordUpload(const RyLightRenderRecord* record, uint32_t reg)
{
    if (!record)
        return;
    float constants[84];
    int vectors = RyLightRecordPackConstants(record, constants);
    SetConstants(false, reg, constants, 3);
    if (vectors > 0)
        SetConstants(false, reg + 3, constants + 12, uint32_t(vectors));
}

// Only enabled and extended together give scale 2; otherwise the scale is 1 and the context's
// colour and objects stay untouched. Enabled alone resets the slot's value to 1, and with enabled
// off the value is kept.
void RyExposureUpload(RyExposureContext* context, int32_t slot, uint8_t enabled, uint8_t extended, float value)
{
    if (slot < 0 || slot >= RY_EXPOSURE_SLOTS)
        return;
    float scale = 1.0f;
    float exposure = 1.0f;
    if (!extended) {
        if (enabled)
            ryExposureValue[slot] = 1.0f;
    } else if (enabled) {
        // Zero or a negative value means reuse what the slot already holds.
        if (value > 0.0f)
            ryExposureValue[slot] = value;
        exposure = ryExposureValue[slot];
        if (context && context->clamp) {
            if (exposure < context->minimum)
                exposure = context->minimum;
            if (exposure > context->maximum)
                exposure = context->maximum;
        }
        // The clamped result is stored, so a later call without a new value starts from it.
        ryExposureValue[slot] = exposure;
        scale = 2.0f;
    }
    if (scale != 1.0f && context) {
        uint32_t c = context->colour;
        uint32_t out = c & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // Halving truncates: 0xFF becomes 127.5 and then 0x7F. The top byte is carried over
            // unscaled.
            uint32_t channel = uint32_t(float((c >> shift) & 0xFFu) * (1.0f / scale));
            out |= (channel > 255 ? 255 : channel) << shift;
        }
        context->colour = out;
    }
    ryExposureScale[slot] = scale;
    if (enabled && extended && context && context->objects) {
        // The objects are multiplied in place, so repeated calls compound. Exposure 1.6 at scale 2
        // gives a factor of 0.8.
        float factor = exposure / scale;
        for (int32_t i = 0; i < context->count; ++i)
            if (RyExposureObject* object = context->objects[i])
                for (float& component : object->colour)
                    component *= factor;
    }
    RyExposureUniformUpload(slot);
}

void RyExposureUniformUpload(int32_t slot)
{
    if (slot < 0 || slot >= RY_EXPOSURE_SLOTS)
        return;
    const float e = ryExposureValue[slot];
    const float scale = ryExposureScale[slot] > 0.0f ? ryExposureScale[slot] : 1.0f;
    // The last component is the reciprocal of the second, but 1 above level 2 or when the exposure
    // is zero, which avoids dividing by zero. Exposure 1.6 and scale 2 give {1.6, 0.8, 0.5, 1.25}
    // at level 2.
    float vector[4] = {e, e / scale, 1.0f / scale, ryShaderLevel > 2 || e == 0.0f ? 1.0f : 1.0f / (e / scale)};
    RyShaderSetUniform(0, SEMANTIC_EXPOSURE, vector);
}

void RyTintUpload(const RyTintRecord* record)
{
    if (!record)
        return;
    ryTintWordA = record->a;
    float vector[4] = {record->c, record->d, record->e, 0.0f};
    // Copies the bits of b rather than converting the number: 0x3F800000 arrives as 1.0.
    std::memcpy(&vector[3], &record->b, sizeof(float));
    RyShaderSetUniform(0, SEMANTIC_KTINT, vector);
    std::memcpy(ryCurrentTint, vector, sizeof(ryCurrentTint));
    ryTintWordB = record->b;
}

void RyFastBlendUpload(const float weights[4])
{
    if (!weights)
        return;
    // Only the first two weights decide whether to upload; the other two are stored on every call.
    if (!g_blendKnown || weights[0] != g_cachedBlend[0] || weights[1] != g_cachedBlend[1]) {
        RyShaderSetUniform(0, SEMANTIC_FASTBLENDWEIGHTS, weights);
        g_cachedBlend[0] = weights[0];
        g_cachedBlend[1] = weights[1];
        g_blendKnown = true;
    }
    rySkinBlendWeights[0] = weights[2];
    rySkinBlendWeights[1] = weights[3];
}

void RyOffsetTableUpload(const RyOffsetTable* table)
{
    if (!table || !table->vectors)
        return;
    // At most eight vectors are sent; a zero or negative count sends none.
    int32_t n = table->count < 8 ? table->count : 8;
    for (int32_t i = 0; i < n; ++i)
        RyShaderSetUniformArray(77, uint32_t(i), 1, table->vectors + 4 * i);
}

void RyVertexGroupStatesUpload(const RyVertexGroupStates* states)
{
    if (!states || !states->vectors)
        return;
    // Four states share a vector, rounded up: 5 states need (5 + 3) / 4 = 2.
    int32_t groups = (states->count + 3) / 4;
    if (groups > 32) {
        RyAssertFail("ry3d/PC/rydlistPC", __LINE__, "nmajorgroups <= MAX_VERTEX_GROUPS4");
        groups = 32;
    }
    for (int32_t i = 0; i < groups; ++i)
        RyShaderSetUniformArray(SEMANTIC_VERTEXGROUP_STATES, uint32_t(i), 1, states->vectors + 4 * i);
}

void RyUniformCachesInvalidate()
{
    g_cachedSet = nullptr;
    g_blendKnown = false;
    // All-ones bytes are NaNs as floats, so ordinary directions cannot match and the next upload
    // includes them.
    std::memset(g_cachedDirections, 0xFF, sizeof(g_cachedDirections));
}
