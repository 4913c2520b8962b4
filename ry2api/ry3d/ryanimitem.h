#pragma once

// Channel items of compressed animations: one item (a scene object, a
// texture animation entry, a locator) read as a flat list of f32 channels,
// its joint matrix, and the scene's views of its stored curve sets.

#include "ry2api/ry3d/ryanimdata.h"

#include <cstdint>

struct RyAnimCurveSet;

// Samples the channels of `item` at `time` (frames from 0) into out; with a
// list (ascending channel numbers, ended by the item's channel count or by
// 255) only those channels are written. Reads stay inside the record's
// tables; the channel count is bounded by `outCount` when non-zero.
void RyAnimSampleItem(const RyAnimData* anim, float time, float* out, int32_t item, const uint8_t* list,
                      uint32_t outCount = 0);
// The same at time - 1 into out, or into the default pose's slots when out
// is null (at most their capacity); returns the buffer used.
float* RyAnimSampleItemAt(const RyAnimData* anim, int32_t item, float time, const uint8_t* list, float* out);
// Item `joint` as a joint matrix at time (frames from 1): rotation under
// mask 0x01, scale under 0x08, translation, alpha from channel 9 when the
// item has ten or more channels; mirrored in Z. A null animation gives the
// identity and alpha 1. `scratch` holds the item's channels (null: the
// default pose's slots).
void RyAnimEvalJointMatrix(const RyAnimData* anim, int32_t joint, float time, float* out, float* outAlpha,
                           float* scratch);

// A scene's run-time view of one stored curve set: the compressed record it
// carries, over the curve set's own arrays.
struct RySceneAnimView {
    RyAnimData data;
    uint16_t length; // frames; frameCount + startFrame - 2 when stored as 0
};

// Fills a view of the curve set; false when the curve set is unusable as a
// compressed record (the view then samples nothing).
bool RySceneAnimViewInit(RySceneAnimView* view, const RyAnimCurveSet* curveSet);

// The scene update's samplers: a view's joint matrix at a time (frames from
// 1), and the channels of one item of a curve set (four floats written, 0
// past the item's channels).
void RyAnimJointMatrixAt(RySceneAnimView* view, int32_t joint, float time, float* matrix, float* opacity);
void RyCurveSetSample(RyAnimCurveSet* curveSet, int32_t item, float t, float* out);
