#pragma once

// Channel sets of key-track animations: the channels of a list of items
// sampled into value records from the per-frame pools, blended into records
// already filled, or sampled from two animations and blended. Records are
// {0, channel count, that many f32} and live until the pools' next reset.

#include "ry2api/ry3d/rykeytrack.h"

#include <cstdint>

// The per-frame pools: value records (the engine's per-frame scratch area)
// and address slots (4096 a frame). Both fail from exhaustion until reset.
uint32_t* RyAnimValuePoolAlloc(uint32_t count);
void** RyAnimPtrPoolAlloc(uint32_t count);
void RyAnimPtrPoolReset();
constexpr int32_t RY_ANIM_PTR_POOL_SLOTS = 4096;

inline float* RyChanValuesData(uint32_t* record) { return reinterpret_cast<float*>(record + 2); }

// Samples `count` listed items (one, item 0, without a list; a negative entry
// is a hole). With records and a non-zero weight it blends into them instead
// and returns them. Null for no animation, count 0 or no slots left.
uint32_t** RyChanAnimSample(int32_t count, const int16_t* list, const RyKeyTrackAnim* anim, float time,
                            uint32_t** records, float weight);
void RyChanAnimBlendInto(int32_t count, const int16_t* list, const RyKeyTrackAnim* anim, float time,
                         uint32_t** records, float weight);
// B x weight + A x (1 - weight), per item the larger channel count, a missing
// channel 0.
uint32_t** RyChanAnimSampleBlend(int32_t count, const int16_t* list, const RyKeyTrackAnim* a, float timeA,
                                 const RyKeyTrackAnim* b, float timeB, float weight);
