#pragma once

// Object submission: scene objects (specials) into the display lists of their
// materials with level of detail, distance fade and blend animation; the
// shadow caster tests of the split shadow maps; lighting at a point from the
// light sets.

#include "ry2api/ry3d/rykeytrack.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenegeometry.h"

#include <cstdint>

struct RYMTL;
class RyDynamicLight;
struct RySpecial;

// ---------------------------------------------------------------------------
// Material fields the submission reads.

inline const uint8_t* RyMtlTierBytes(const RYMTL* m) { return m->desc.bytes3; }
inline uint8_t RyMtlShadowClass(const RYMTL* m) { return m->desc.textured == 1 ? 1 : 0; }
inline bool RyMtlNoShadow(const RYMTL* m) { return RyMtlFlag(m->desc, 39); }
inline uint32_t RyMtlPassFlags(const RYMTL* m) { return (m->stateA >> 22) & 3u; }
// The render flags' no-caster bits live in bits 20-21 of stateC.
inline bool RyMtlNoCaster(const RYMTL* m) { return ((m->stateC >> 20) & 3u) != 0; }
inline RYMTL* RyMtlNextPass(const RYMTL* m) { return m->linkA; }
inline uint8_t RyMtlRemapSlot(const RYMTL* m) { return m->remapSlot; }
// The tier rule: true when the material is drawn on the current tier.
bool RyMtlOnTier(const RYMTL* m);

// ---------------------------------------------------------------------------
// Render-core switches and values read by object submission.

struct RyRndrSubmitState {
    int32_t clipOverride = -1;       // -1: compute the view test
    int32_t forcedLevel = -1;        // -1: none
    int32_t graphicsTier = 0;
    uint32_t occlusionTested = 0;    // boxes tested against the occluders
    uint32_t occlusionHidden = 0;    // and found hidden
    RYMTL** remapTable = nullptr;    // material remap, or null
    RYMTL* materialOverride = nullptr;
    uint8_t motionSwitch = 0;        // model drawing passes previous matrices
};
extern RyRndrSubmitState ryRndrSubmit;

// The render option block's fade and the render state's copy of it.
struct RyRenderFade {
    uint32_t active;
    uint8_t mode;
    float alpha;
    float colour[3];
    uint32_t flags;                  // bit 0 fade, bit 2 remap, bit 3 override
};
extern RyRenderFade ryRenderOptions;
extern RyRenderFade ryRenderStateFade;
// The render state's fade group counter: the display lists take the fade
// again (command 165) whenever it moves.
extern uint16_t& ryRenderFadeSerial;
void RySetRenderParams(uint32_t active, float alpha);
void RySetRenderParams2(const void* on, RYMTL** table);
void RySetRenderParams3(RYMTL* material);

// The lighting stack.
constexpr int32_t RY_LIGHTING_STACK = 12;

// ---------------------------------------------------------------------------
// Object drawing.

int RySpecialDraw(const RyHSpecial* handle, const float* matrix, const float* previous);
int RySpecialDrawFaded(const RyHSpecial* handle, const float* matrix, float opacity, const float* previous);
// A framework level object: its render instance (the special it shows) at a
// matrix with an opacity.
int PlaceableInstance_Draw(const RyHSpecial* renderInstance, const float* matrix, float opacity);
// The submission of one special: returns the view-test value (0 when not in
// the current view). Joint matrices select the skinned path.
uint32_t RySpecialSubmit(const RyHSpecial* handle, const float* matrix, int32_t partKind, const float* joints,
                         const float* weights, const float* previous, const float* previousJoints);
inline uint32_t RyObjectDraw(const RyHSpecial* handle, const float* matrix, int32_t partKind, const float* joints,
                             const float* weights, const float* previous, const float* previousJoints)
{
    return RySpecialSubmit(handle, matrix, partKind, joints, weights, previous, previousJoints);
}
inline int RySpecialDrawEx(const RyHSpecial* handle, const float* matrix, const float* previous)
{
    return RySpecialDraw(handle, matrix, previous);
}
// The same with the block and special given directly (the scene draw's form).
uint32_t RySpecialSubmitIn(RySceneGeometry* block, RySpecial* special, const float* matrix, const float* joints,
                           const float* weights, const float* previous, const float* previousJoints);

// The opacity of the distance fade pair at squared distance d2.
float RyFadeOpacity(float nearDistance, float farDistance, float d2);
// The level of detail of a threshold list at squared distance d2.
int32_t RySpecialChooseLevel(const float* thresholds, int32_t count, float d2);

// Samples a blend animation into {w, 1 - w, first, second}; returns 1.
int RyBlendAnimSample(const RyBlendAnimSet* set, int32_t track, int32_t channel, float time, float out[4]);

// ---------------------------------------------------------------------------
// Shadow caster tests.

void RyShadowLightTestBox(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                          int32_t update);
uint32_t RyShadowTestBox(const float min[3], const float max[3], const float* world, int32_t reset);
void RyShadowAddSceneInstances(RyDynamicLight* light, RySceneGeometry* block);
// True for a light of the current view that takes part in the split shadow maps.
bool RyShadowLightSplits(const RyDynamicLight* light);

// ---------------------------------------------------------------------------
// Lighting at a point.

struct alignas(16) RyObjectLighting {
    uint8_t lit;
    alignas(16) float directions[3][4];
    float colours[3][4];
    float ambient[4];
};

// One light list: three kinds of entries.
constexpr int32_t RY_LIGHT_ENTRY_BYTES[3] = {164, 188, 172};
struct RyLightList {
    const uint8_t* entries[3];
    int32_t counts[3];
};

// The accumulation routine of a light kind: adds the entry's contribution at
// the point to the three colours and the ambient; non-zero when it did.
using RyLightAccumulateFn = int (*)(const void* entry, const float point[4], float* colour0, float* colour1,
                                    float* colour2, float* ambient);
extern RyLightAccumulateFn ryLightAccumulate[3];

// The parameter object of the light-set system; its hook runs after sampling.
class RyLightSetParams {
public:
    virtual ~RyLightSetParams() = default;
    virtual void Reserved() {}
    virtual void Hook(const float point[4], RyObjectLighting* record) { (void)point, (void)record; }

    uint32_t words[2] = {};
    uint32_t mode = 0;               // 1: fold into the ambient
    uint32_t word3 = 0;
    float tint[4] = {1, 1, 1, 1};
    float levels[3] = {};            // minimum levels of the three colours
    float ambientLevel = 0.0f;
    uint32_t words12[4] = {};
    float scale[4] = {1, 1, 1, 1};
    uint32_t words20[4] = {};
    float offset[4] = {};
};

struct RyLightSetEntry {
    uint8_t enabled;
    const RyLightList* set;
};

struct RyLightSetSystem {
    uint8_t enabled = 0;
    uint8_t hasSets = 0;
    uint8_t noHook = 0;
    uint8_t noShaping = 0;
    uint8_t disabled = 0;
    RyLightSetParams* override = nullptr;
    RyLightSetParams builtIn;
    int32_t lastSet = -1;
    RyLightSetEntry sets[16] = {};
};
extern RyLightSetSystem ryLightSets;

void RyVec4Scale(float out[4], const float v[4], const float s[4]);
void RyVec4MaxSplat(float out[4], const float v[4]);
int RyLightListAccumulate(const RyLightList* list, const float point[4], float* colour0, float* colour1, float* colour2,
                          float* ambient, float* direction0, float* direction1, float* direction2);
uint8_t RyLightSetSample(RyLightSetSystem* system, const float point[3], RyObjectLighting* record, int ambientOnly,
                         int noHook);
uint8_t RyLightSetSampleAmbient(RyLightSetSystem* system, const float point[3], float out[3]);
int RyLightSetApplyAt(RyLightSetSystem* system, const float point[3]);
// Light evaluation at a point: the light sets sampled, then the current
// irradiance modifier lets its say on the record; the record's lit flag.
uint8_t RyLightsEvaluateAt(RyLightSetSystem* system, const float point[3], RyObjectLighting* record, int ambientOnly,
                           int noHook);
// Stores the light-evaluation mode word; the previous value.
int32_t RyLightsSetEvalMode(int32_t mode);
extern int32_t ryLightEvalMode;
// Makes the record the current lighting.
void RyLightingApply(const RyObjectLighting* record);
// The lighting stack: false when it is full (the push is refused).
bool RyLightingPush();
void RyLightingPop();
int32_t RyLightingDepth();

// ---------------------------------------------------------------------------
// Jointed models.

constexpr int32_t RY_MODEL_MAX_JOINTS = 255;
constexpr uint8_t RY_JOINT_ROOT = 255;

struct RyModelJoint {
    uint8_t parent;                  // 255: root; a parent precedes its children
    uint8_t data[95];
};

// A shadow-caster entry of a model: its joint and three work buffers. The
// stencil shadow pass reads buffer 0 as the entry's ellipsoids
// (RyShadowEllipsoid, counts[0] of them, at most one) and buffer 1 as its
// cylinders and capsules (RyShadowCapsule, counts[1], at most two), in the
// joint's space; buffer 2 is not read.
struct RyModelCasterEntry {
    uint8_t joint;
    void* buffers[3];                // 64, 112 and 96 bytes, made on first use
    int32_t counts[3];
};

struct RyModelBlock {
    const float (*local)[16];        // joint local matrices
    const float (*inverseBind)[16];
    RyModelCasterEntry* casters;
    int32_t casterCount;
    float box[6];                    // minimum, then maximum
};

struct RyModelLayer {
    uint32_t reserved;
    RyHSpecial* const* rigidA;       // one per joint, null = none
    RyHSpecial* skinnedA;
    RyHSpecial* const* rigidB;
    RyHSpecial* skinnedB;
};

struct RyModel {
    uint32_t version;                // the joint remap applies from 4
    RyModelBlock* block;
    uint8_t noCasters;
    int32_t jointCount;
    const RyModelJoint* joints;
    uint32_t idMapSize;
    const uint8_t* idMap;            // external joint id -> joint (255 = none)
    int32_t layerCount;
    const RyModelLayer* layers;
    const uint8_t* remap;            // joint j takes the matrix of remap[j], or null
    RyModel* base;
};

// Per-joint overrides are RyJointOverride records: rotation angles (radians),
// translation offset and the external joint id.

// The shadow-caster records of the caster shadow mode.
constexpr int32_t RY_SHADOW_CASTERS = 400;
struct RyShadowCasterSettings {
    uint32_t words[5];
    int8_t bias;
    uint8_t flag;
};
struct RyShadowCasterRecord {
    float matrix[16];
    void* buffers[3];
    int32_t counts[3];
    RyShadowCasterSettings settings;
    uint8_t view; // the view whose draw recorded it
};
struct RyShadowCasterTable {
    RyShadowCasterRecord records[RY_SHADOW_CASTERS];
    int32_t count;
    int32_t viewCounts[3];
    int32_t frameCount;
    uint8_t enabled = 1;
    RyShadowCasterSettings current;
    uint8_t viewHasCasters[3];
};
extern RyShadowCasterTable ryShadowCasters;

// Model drawing's switches: the model switch, the motion switch and its
// suppression, the motion matrix applied to previous world matrices.
struct RyRndrModelState {
    uint8_t modelSwitch = 1;
    uint8_t motion = 0;
    uint8_t motionSuppress = 0;
    float motionMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern RyRndrModelState ryRndrModel;

// Fills one model-space matrix per joint; false (nothing written) for a model
// of more than 255 joints or more than 255 overrides.
bool RyModelComputeJoints(const RyModel* model, int32_t count, const RyJointOverride* overrides, float (*out)[16]);
// Submits the model's parts; the OR of their view results. The joint array
// may be rewritten where the joint remap copies matrices.
uint32_t RyModelDraw(const RyModel* model, const float* world, int32_t layerCount, const int16_t* layerList,
                     float (*joints)[16], const float* weights, uint32_t unused, const float* previousWorld,
                     const float (*previousJoints)[16]);
inline uint32_t RyModelDrawSkinned(const RyModel* model, const float* world, int32_t layerCount,
                                   const int16_t* layerList, float (*joints)[16], const float* weights,
                                   uint32_t unused, const float* previousWorld, const float (*previousJoints)[16])
{
    return RyModelDraw(model, world, layerCount, layerList, joints, weights, unused, previousWorld, previousJoints);
}
uint32_t RyModelDrawBindPose(const RyModel* model, const float* world, int32_t layerCount, const int16_t* layerList);
void RyModelAddShadowCasters(const RyModel* model, const float* world, const float (*joints)[16],
                             const uint8_t* remap);
