#pragma once

// The small routines that feed per-object and per-frame values to the
// shaders' constant registers.

#include "Pellum/IUnknown.h"

#include <cstdint>

struct RYMTL;
struct RyLightRenderRecord;

enum : uint32_t {
    SEMANTIC_LIGHTPARAMS_VS = 3,
    SEMANTIC_COLORLIGHT0 = 4,
    SEMANTIC_DIRLIGHT0 = 7,
    SEMANTIC_LIGHTCOLORS_VS = 34,
    SEMANTIC_LIGHTCOLORS_PS = 35,
    SEMANTIC_LIGHTPARAMS_PS = 36,
    SEMANTIC_KTINT = 57,
    SEMANTIC_MTXSHINEPS2 = 72,
    SEMANTIC_VERTEXGROUP_STATES = 78,
    SEMANTIC_FASTBLENDWEIGHTS = 108,
    SEMANTIC_EXPOSURE = 119,
    SEMANTIC_SCENEAMBIENTCOLOR_VS = 144,
};

// A shader parameter: base register in the low 16 bits of the first word;
// the second word's low byte is the register count, bits 26-28 the class and
// bits 29-31 the stage (1 = vertex constants).
struct RyShaderParam {
    uint32_t baseWord;
    uint32_t layoutWord;
};
// Uploads count elements of a parameter straight to its registers.
HRESULT RyShaderParamUpload(const RyShaderParam* parameter, uint32_t first, uint32_t count, const float* data);
inline HRESULT HLSLParameterSetArray(const RyShaderParam* parameter, uint32_t first, uint32_t count,
                                     const float* data)
{
    return RyShaderParamUpload(parameter, first, count, data);
}

// An object's light set: ambient and three light colours, three directions,
// and the shine matrix.
struct RyObjectLightSet {
    float colours[4][4];
    float directions[3][4];
    float shineMatrix[16];
};
extern const RyObjectLightSet* ryCurrentLightSet;
extern uint32_t ryLightSetVersion;
extern const RYMTL* ryCurrentMaterial;
extern int32_t ryCurrentPassKind;
extern uint8_t ryLightDirectionCompare; // starts at 1
extern const float* ryPendingShineMatrix;
void RyLightSetUpload();

// Sends a light render record's first block and its cascade block.
void RyLightRecordUpload(const RyLightRenderRecord* record, uint32_t reg);

struct RyExposureObject {
    float colour[3];
};
struct RyExposureContext {
    uint32_t colour; // packed RGBA, red in the low byte
    uint8_t clamp;
    float minimum;
    float maximum;
    int32_t count;
    RyExposureObject** objects;
};
constexpr int RY_EXPOSURE_SLOTS = 4;
extern float ryExposureValue[RY_EXPOSURE_SLOTS];
extern float ryExposureScale[RY_EXPOSURE_SLOTS];
void RyExposureUpload(RyExposureContext* context, int32_t slot, uint8_t enabled, uint8_t extended, float value);
// Uploads the exposure vector from a slot's kept value and range scale.
void RyExposureUniformUpload(int32_t slot);

struct RyTintRecord {
    uint32_t a;
    uint32_t b;
    float c, d, e;
};
extern uint32_t ryTintWordA;
extern uint32_t ryTintWordB;
extern float ryCurrentTint[4];
void RyTintUpload(const RyTintRecord* record);

extern float rySkinBlendWeights[2];
void RyFastBlendUpload(const float weights[4]);

struct RyOffsetTable {
    int32_t count;
    const float* vectors;
};
void RyOffsetTableUpload(const RyOffsetTable* table);

struct RyVertexGroupStates {
    int32_t count;
    uint32_t word;
    const float* vectors;
};
void RyVertexGroupStatesUpload(const RyVertexGroupStates* states);

// Forgets the cached light set, tint and blend weights (frame begin).
void RyUniformCachesInvalidate();
