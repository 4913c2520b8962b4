#pragma once

// The framework's post-effect blend: the level's post-effect regions weighed
// at a point and combined type by type, and the pairwise blend of two
// parameter blocks, both by the same per-field rules (averaged fields,
// fields padded with their neutral value, maxima, minima and flags).

#include "ry2api/ry3d/rypostfxparams.h"

#include <cstdint>

class PostEffectManager;

// One region's record (a pool slot of the level's post-effect manager).
using PostEffectData = RyPostEffectSet;

constexpr int32_t kRyPostEffectObjectsMax = 32;
constexpr int32_t kRyPostEffectTypes = 10;
constexpr uint32_t kRyPostEffectAllTypes = (1u << kRyPostEffectTypes) - 1;

// Weight of one region at a point: 0 unless it is enabled and the point lies
// inside its outer radius; 1 at or inside the inner radius, falling linearly
// to the outer one.
float RyPostEffectWeight(const RyPostEffectSet& object, const float position[3]);

// Combines the regions of the first count records (at most 32) whose type bit
// is in mask into out. used (null: all) marks the records in use. A type
// that no region reaches leaves its block disabled. Returns the mask of the
// requested types that received weight.
uint32_t PostEffect_SampleRecords(const RyPostEffectSet* records, const uint8_t* used, int32_t count,
                                  uint32_t mask, const float position[3], RyPostEffectSet* out);
// The same over the level manager's pool.
uint32_t PostEffect_Sample(const PostEffectManager* manager, uint32_t mask, const float position[3],
                           PostEffectData* out);
inline uint32_t PostEffect_BlendRecords(const PostEffectManager* manager, uint32_t mask, const float position[3],
                                        PostEffectData* out)
{
    return PostEffect_Sample(manager, mask, position, out);
}
// Every type of the first count objects (the effects manager's form).
uint32_t RyPostEffectsBlend(const RyPostEffectSet* objects, int32_t count, const float position[3],
                            RyPostEffectSet* out);

// Pairwise blends: a weighs 1 - t and b weighs t (t held to 0..1), each only
// when its block is enabled; out is disabled when neither counts. out may be
// a or b. Each returns out.
RyBloomParameters* PostEffect_BlendBloom(RyBloomParameters* out, const RyBloomParameters* a,
                                         const RyBloomParameters* b, float t);
RYDOFPARAMETERS* PostEffect_BlendDOF(RYDOFPARAMETERS* out, const RYDOFPARAMETERS* a, const RYDOFPARAMETERS* b,
                                     float t);
RYEXPOSURECONTROLPARAMETERS* PostEffect_BlendExposure(RYEXPOSURECONTROLPARAMETERS* out,
                                                      const RYEXPOSURECONTROLPARAMETERS* a,
                                                      const RYEXPOSURECONTROLPARAMETERS* b, float t);
RYPROCESSCOLOURPARAMETERS* PostEffect_BlendProcessColour(RYPROCESSCOLOURPARAMETERS* out,
                                                         const RYPROCESSCOLOURPARAMETERS* a,
                                                         const RYPROCESSCOLOURPARAMETERS* b, float t);
RyRingEffectParams* PostEffect_BlendRing(RyRingEffectParams* out, const RyRingEffectParams* a,
                                         const RyRingEffectParams* b, float t);
RYFOGPARAMS* PostEffect_BlendFog(RYFOGPARAMS* out, const RYFOGPARAMS* a, const RYFOGPARAMS* b, float t);
RYWATERDISTORTIONPARAMETERS* PostEffect_BlendWater(RYWATERDISTORTIONPARAMETERS* out,
                                                   const RYWATERDISTORTIONPARAMETERS* a,
                                                   const RYWATERDISTORTIONPARAMETERS* b, float t);
