#pragma once

// Key-track animations: per item a fixed number of channel words, each a
// constant f32 (kind byte 0) or the offset of a curve (kind 1 to 6), all in
// one fixed-up loaded block. Curves find their key pair by presence bits in
// 32-frame blocks. Also the key position record, the evaluation of one curve
// and of one skeleton joint's nine channels.

#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryblockoffset.h"

#include <cstdint>

// Fields of a key-track record (offsets from its start).
constexpr uint32_t RY_KEYTRACK_END = 0;       // f32 end frame
constexpr uint32_t RY_KEYTRACK_ITEMS = 4;     // i16 item (joint) count
constexpr uint32_t RY_KEYTRACK_CHANNELS = 6;  // i16 channels per item
constexpr uint32_t RY_KEYTRACK_BLOCKS = 8;    // i16 32-frame blocks
constexpr uint32_t RY_KEYTRACK_WORDS = 12;    // offset of the channel words
constexpr uint32_t RY_KEYTRACK_KINDS = 16;    // offset of the kind bytes
constexpr uint32_t RY_KEYTRACK_MASKS = 20;    // offset of the joint mask bytes
constexpr uint32_t RY_KEYTRACK_HEADER = 24;

struct RyAnimKeyPos {
    float time;
    float blockTime;
    int32_t block;
    uint32_t mask;
    uint32_t byteIndex;
    int32_t bit;
};

// A key-track record as the samplers see it: its block and offset, checked.
struct RyKeyTrackAnim {
    const RyLoadedBlock* block = nullptr;
    uint32_t offset = 0;
    float endFrame = 0.0f;
    int32_t itemCount = 0;
    int32_t channelCount = 0;
    int32_t blockCount = 0;
    uint32_t words = 0;
    uint32_t kinds = 0;
    uint32_t masks = 0;
};

// The view of the record at `offset`; false when a table or a curve's
// tables lie outside the block (such a record samples as constants 0).
bool RyKeyTrackFromBlock(const RyLoadedBlock& block, uint32_t offset, RyKeyTrackAnim* out);

// The key position of time `time` (1-based frames) in a key-track animation.
void RyAnimKeyPosFor(float endFrame, int32_t blockCount, float time, RyAnimKeyPos* pos);
void RyAnimGetKeyPos(const RyKeyTrackAnim* anim, float time, RyAnimKeyPos* pos);
// Either form: a compressed animation writes only the time, held to
// [1, frame count - 0.01].
void RyAnimGetKeyPos(const RyAnimData* anim, float time, RyAnimKeyPos* pos);

// Value of the curve at `curve` (its offset in the block) by encoding `code`.
float RyCurveEval(const RyLoadedBlock& block, uint32_t curve, const RyAnimKeyPos& pos, int32_t code);
float RyAnimTrackEval(const RyLoadedBlock& block, uint32_t curve, const RyAnimKeyPos& pos, int32_t code);
// Channel `index` of a record: the constant, or its curve at the position.
float RyKeyTrackValue(const RyKeyTrackAnim& anim, uint32_t index, const RyAnimKeyPos& pos);

// Game-supplied per-joint offsets and limits.
struct RyJointOverride {
    float rotation[3];
    float translation[3];
    float scale[3];
    int16_t angleMax[3];
    int16_t angleMin[3];
    uint8_t jointId;
    uint8_t flags;
};
using RyJointModifier = RyJointOverride;
constexpr uint8_t RY_OVERRIDE_ROTATION = 0x01;
constexpr uint8_t RY_OVERRIDE_TRANSLATION = 0x02;
constexpr uint8_t RY_OVERRIDE_SCALE = 0x04;
constexpr uint8_t RY_OVERRIDE_LIMIT_X = 0x08;

// The local matrix of joint `item` of a key-track record; returns nothing,
// fills outScale (accumulated) and, when given, outTranslation (x, y, -z)
// and outPivot (the pivot correction, z negated).
void RyJointEvalKeyTrack(const RyKeyTrackAnim& anim, uint32_t item, int8_t mask, const RyAnimKeyPos& pos,
                         const RyJointDef* joint, float* outScale, const float* parentScale, float* out,
                         const RyJointModifier* modifier, float* outTranslation, float* outPivot);
void RyAnimJointEval(const RyKeyTrackAnim& anim, uint32_t item, int8_t mask, const RyAnimKeyPos& pos,
                     const RyJointDef* joint, float* outScale, const float* parentScale, float* out,
                     const RyJointModifier* modifier, float* outTranslation, float* outPivot);
