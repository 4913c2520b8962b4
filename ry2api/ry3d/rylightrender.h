#pragma once

// Light render records: the view-specific block the render thread draws one
// light with (light volume or forward light, scissor rectangle, shadow maps),
// built at the frame hand-over in the frame scratch memory. The shadow
// cascade block inside a record is written by RyShadowCascadeFinish.

#include <cstdint>

class RyDynamicLight;
struct RyLightRenderRecord;
struct RyShadowCascade;

// A growable array from an arena: {count, arena, array, used, capacity}.
template <typename T>
struct RyLightRecordList {
    int32_t count;
    void* arena;
    T** array;
    int32_t used;
    int32_t capacity;
};

// The first constant block of a record's shadow constants: three vectors.
struct RyShadowCommonBlock {
    float strength;
    float fadeStart;
    float fadeScale;
    float depthScale; // 1 - shadow depth bias
    float reference[4]; // view-space direction (directional) or position
    float sampleCount;
    float halfSampleCount;
    float noiseIntensity;
    float unused;
};

// Directional light, shadow kind 0, sub-kind 0 or 1: 15 vectors.
struct RyCascadeBlockSlices {
    float thresholds[4];
    float farDistances[4];
    float textureMatrix[16];
    float xOffsets[4];
    float yOffsets[4];
    float zOffsets[4];
    float xScales[4];
    float yScales[4];
    float zScales[4];
    float blocker[4];
    float spread[4];
    float noise[4];
};

// Directional light, shadow kind 0, sub-kind 2: 18 vectors.
struct RyCascadeBlockWarped {
    float thresholds[4];
    float farDistances[4];
    float textureMatrices[4][16];
};

// Directional light, shadow kind 1: 12 vectors.
struct RyCascadeBlockRings {
    float textureMatrix[16];
    float innerRing[4];
    float outerRing[4];
    float stripScales[4];
    float zScales[4];
    float zOffsets[4];
    float blocker[4];
    float spread[4];
    float noise[4];
};

// Directional light, shadow kind 5 (one record per face): 5 vectors.
struct RyCascadeBlockFace {
    float textureMatrix[16];
    float blocker;
    float spread;
    float noise;
    float unused;
};

// Point light record of shadow kind 3: 6 vectors.
struct RyCascadeBlockPointCube {
    float textureMatrix[16];
    float nearDistance; // 0.1
    float farRatio;     // (end - 0.1) / end
    float m22;
    float m32;
    float attenuationStart;
    float attenuationInvRange;
    float attenuationEnd;
    float zero;
};

// Point light record of shadow kind 4: 6 vectors (the last two floats unused).
struct RyCascadeBlockPointPair {
    float textureMatrix[16];
    float attenuationStart;
    float attenuationInvRange;
    float nearDistance; // 0.15
    float nearInvRange; // 1 / (end - 0.15)
    float unused[4];
};

// Spot light records and the face records of point lights: 5 vectors.
struct RyCascadeBlockSpot {
    float textureMatrix[16];
    float attenuationA; // start, or end in a face record
    float attenuationB; // 1 / (end - start), or 0 in a face record
    float referenceDistance;
    float zero;
};

// Which cascade block a record holds.
enum RyCascadeBlockKind : uint8_t {
    RY_CASCADE_BLOCK_NONE = 0,
    RY_CASCADE_BLOCK_SLICES,
    RY_CASCADE_BLOCK_WARPED,
    RY_CASCADE_BLOCK_RINGS,
    RY_CASCADE_BLOCK_FACE,
    RY_CASCADE_BLOCK_POINT_CUBE,
    RY_CASCADE_BLOCK_POINT_PAIR,
    RY_CASCADE_BLOCK_SPOT,
};

struct RyLightRenderRecord {
    int32_t type; // 0 directional, 1 point, 2 spot
    int32_t shadowKind;
    int32_t shadowSubKind;
    uint8_t lightsScene;  // mode is not 2
    uint8_t shadow;       // shadows were set up for this view
    uint8_t softShadows;
    uint8_t noise;
    float position[3];
    float direction[3];
    float viewPosition[4];
    float viewDirection[4];
    float attenuationStart;
    float attenuationEnd;
    float spotConeAngle;
    float spotReferenceDistance;
    float spotAspect;
    const uint32_t* parameterBlock; // null unless the light's enable word is set
    float spotExtra;
    float lightSpaceMatrix[16];
    float cameraView[16];
    float cameraProjection[16];
    float colour[3];
    float intensities[3]; // ambient, diffuse, specular
    uint8_t fullLighting;
    RyLightRecordList<RyShadowCascade> cascades;
    RyLightRecordList<RyLightRenderRecord> faces;
    int32_t faceFlag;
    float scissor[4]; // x, y, width, height as fractions of the viewport
    uint8_t recordByte;
    float recordFloat;

    // Shadow constants.
    RyShadowCommonBlock common;
    RyCascadeBlockKind cascadeBlockKind;
    union {
        RyCascadeBlockSlices slices;
        RyCascadeBlockWarped warped;
        RyCascadeBlockRings rings;
        RyCascadeBlockFace face;
        RyCascadeBlockPointCube pointCube;
        RyCascadeBlockPointPair pointPair;
        RyCascadeBlockSpot spot;
    } cascade;

    // The shading block: 3 vectors, 7 with the spot texture matrix.
    float lightingVector[3];
    float attenuationScale;
    float shadingColour[3];
    float attenuationBias;
    float shaderIntensities[3]; // specular, ambient, diffuse
    int32_t zeroWord;
    float spotTextureMatrix[16];
};

// Builds the record of one light for view 0..2 from the frame scratch memory
// (through the cursor; null takes it from the global heap). Null when the
// light gives no record.
RyLightRenderRecord* RyRenderLightPrepare(RyDynamicLight* light, uint8_t** cursor, int view);
// One record per visible face of a light with one shadow map per face.
RyLightRenderRecord* RyRenderLightPrepareMulti(RyDynamicLight* light, uint8_t** cursor, int view);

// What the hand-over reads of a light: whether it joins the view's light
// list (else it serves as the main directional or point light), and the
// clearing of its per-frame words.
bool RyLightIsListed(const RyDynamicLight* light);
void RyLightClearFrameWords(RyDynamicLight* light);

// The per-frame animations the hand-over runs unless the engine is paused:
// material UV animations, the loaded scenes and the texture-animation scripts.
void RyRenderSyncAnimations(float frameTimeStep);

// Vectors of a record's cascade block by type, shadow kind and sub-kind
// (0 when the record uploads only its first block).
int RyLightRecordCascadeVectors(const RyLightRenderRecord* record);
// Writes the common block and the cascade block as consecutive vectors into
// out (room for 3 + 18 vectors); returns the cascade block's vector count.
int RyLightRecordPackConstants(const RyLightRenderRecord* record, float out[84]);

// The lights-off and shadows-off words of the frame state (0 at start).
extern uint32_t ryLightsOffWord;
extern uint32_t ryShadowsOffWord;
// The per-frame animation step of the materials, loaded scenes and texture
// animations, installed by their owners; null: none.
extern void (*ryRenderSyncAnimationHook)(float frameTimeStep);

struct RYCAMERA;

// Shadow geometry.
void RyLightShadowSetup(RyDynamicLight* light);
void RyShadowCascadeFit(RyShadowCascade* cascade, RyLightRenderRecord* record, int view);
void RyShadowCascadeFinish(RyLightRenderRecord* record, RyDynamicLight* light, int view, int face);
void RyShadowCascadeBounds(RyShadowCascade* cascade);
void RyMtxProjectionParams(const float projection[16], float* fovDegrees, float* aspect, float* nearZ, float* farZ);
void RyMtxLookAt(float out[16], const float eye[3], const float target[3], const float up[3]);
void RyFrustumCorners(const RYCAMERA* camera, float nearZ, float farZ, float out[8][3]);

// Cascade assignment of boxes, for the current view.
uint32_t RyLightCascadeAddBox(uint32_t mask[], RyDynamicLight* light, const float min[4], const float max[4]);
uint32_t RyLightCascadeTestBox(RyDynamicLight* light, const float points0[16], const float points1[16],
                               int32_t cascadeIndex);
inline uint32_t RyShadowSplitTestBox(RyDynamicLight* light, const float p0[16], const float p1[16], int32_t index)
{
    return RyLightCascadeTestBox(light, p0, p1, index);
}
