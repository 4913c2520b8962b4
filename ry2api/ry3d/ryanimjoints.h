#pragma once

// Posing a skeleton from an animation of either form: key-track animations
// joint by joint down the parent chain, compressed ones decoded into a joint
// state and handed to the matrix builders; blends of two, decoding into a
// caller's state for a joint and its subtree; locator matrices, single joint
// matrices and Euler angles of a rotation matrix.

#include "ry2api/ry3d/ryanimdata.h"
#include "ry2api/ry3d/rykeytrack.h"
#include "ry2api/ry3d/ryskeleton.h"

#include <cstdint>

struct RySkeletonRecord;
struct RyGScene;

// An animation of either form from a loaded block: the first word tells them
// apart. `keyTrack` is the storage the key-track view lives in. False when
// the record fails its checks (no animation).
bool RyAnimFromBlock(const RyLoadedBlock& block, uint32_t offset, RyAnimData* out, RyKeyTrackAnim* keyTrack);

// A skeleton over a stored skeleton record: `defs` (room for the record's
// joints) receives bind matrix, pivot, parent and flags.
bool RySkeletonFromRecord(const RySkeletonRecord* record, RyJointDef* defs, uint32_t defCount, RySkeleton* out);

// The override hook, called after decoding when overrides were passed.
using RyAnimOverrideHook = void (*)(RyAnimJointState* state, const RySkeleton* skeleton, int32_t count,
                                    const RyJointOverride* overrides);
RyAnimOverrideHook RyAnimSetOverrideHook(RyAnimOverrideHook hook);
// The hook over a skeleton's joint map (RyJointOverrideApply's rule).
void RyJointOverrideApplySkeleton(RyAnimJointState* state, const RySkeleton* skeleton, int32_t count,
                                  const RyJointOverride* overrides);

// The largest joint count sampled through RyAnimSampleJointsEx.
extern int32_t ryAnimMaxSampledJoints;

void RyAnimSampleJoints(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                        const RyJointOverride* overrides, float* out, const uint8_t* enable);
void RyAnimSampleJointsEx(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                          const RyJointOverride* overrides, float* out, RyAnimRootCallback rootCallback,
                          void* callbackArg, const uint8_t* enable);
void RyAnimSampleCompressed(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                            const RyJointOverride* overrides, float* out, RyAnimRootCallback rootCallback,
                            void* callbackArg, const uint8_t* enable);
// Decodes (replace) or blends the animation into the state (null: the
// default pose) for joint s and its subtree (every joint when s = 0).
void RyAnimSampleRange(RyAnimJointState* state, const RyAnimData* anim, float time, int replace, float weight,
                       uint32_t s, const RySkeleton* skeleton, float* rootOut, const uint8_t* enable);
void RyAnimSampleBlend2Ex(const RySkeleton* skeleton, const RyAnimData* a, float timeA, const RyAnimData* b,
                          float timeB, float weight, int32_t overrideCount, const RyJointOverride* overrides, float* out,
                          RyAnimRootCallback rootCallback, void* callbackArg, const uint8_t* enable);
void RyAnimSampleBlend2(const RySkeleton* skeleton, const RyAnimData* a, float timeA, const RyAnimData* b, float timeB,
                        float weight, int32_t overrideCount, const RyJointOverride* overrides, float* out,
                        const uint8_t* enable);

// A locator of a model: local matrix, a word, the parent joint (255 none).
struct RyJointLocator {
    float local[16];
    uint32_t word;
    uint8_t parent;
};
// The locator's matrix: its local matrix, times the parent joint's matrix of
// `joints` unless the parent is 255 or not below jointCount. Nothing is
// written for a locator number past the count.
void RyLocatorGetMatrix(const RyJointLocator* locators, uint32_t locatorCount, uint8_t n, const float* joints,
                        uint32_t jointCount, float* out);

// The matrix of one joint of an animation at a time (frames from 1), with
// its visibility (1 without a visibility channel).
void RyAnimGetJointMatrix(const RyAnimData* anim, int32_t joint, float time, float* out, float* visibility);

// The 16-bit Euler angles (X first, then Y, then Z) of a rotation matrix.
void RyMtxGetEulerAngles(const float* m, int32_t* x, int32_t* y, int32_t* z);
void RyRowsGetEulerAngles(const float* row0, const float* row2, int32_t* x, int32_t* y, int32_t* z);
// Single-precision arctangent of y / x by quadrant.
float RyAtan2(float y, float x);
