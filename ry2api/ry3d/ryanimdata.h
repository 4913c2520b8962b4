#pragma once

// Compressed animation records ("ANI" and a version character) as the
// samplers read them, the decoded joint pose, and the decoders: the full
// quaternion decoder, the fast Euler decoder and the two blend decoders.
//
// A record is read through a RyAnimData view: the header fields and one
// checked span per table. A view is made from a fixed-up loaded block (the
// record's offsets count from the buffer start) or from a scene curve set;
// either way RyAnimDataCheck has bounded every count, code, pair, stride and
// key group against the tables before a sampler sees it, and every read goes
// through the spans again. Nothing is written into the record.

#include "ry2api/rycore/ryblockoffset.h"

#include <cstdint>

constexpr uint32_t RY_ANIM_TAG = 0x414E4900;
constexpr uint32_t RY_ANIM_TAG_MASK = 0xFFFFFF00;

// Flag bits of the record's flags byte.
constexpr uint8_t RY_ANIM_FLAG_NEEDS_FULL = 0x01;
constexpr uint8_t RY_ANIM_FLAG_F32_CONSTANTS = 0x10;
constexpr uint8_t RY_ANIM_FLAG_SHORT_CODES = 0x20;
constexpr uint8_t RY_ANIM_FLAG_SCALE_OPTIONAL = 0x40;

// Channel mask bits.
constexpr uint8_t RY_ANIM_MASK_ROTATION = 0x01;
constexpr uint8_t RY_ANIM_MASK_TRANSLATION = 0x02;
constexpr uint8_t RY_ANIM_MASK_SCALE = 0x08;

struct RyAnimData {
    uint32_t tag = 0;
    uint16_t jointCount = 0;
    uint16_t keyCount = 0;
    uint16_t groupStride = 0;
    uint16_t frameCount = 0;
    uint16_t word12 = 0;
    uint16_t startFrame = 0;
    uint8_t bytes16[2] = {};
    uint8_t relocated = 0;
    uint8_t flags = 0;
    float constOffset = 0.0f;
    float constScale = 0.0f;
    RyLoadedBlock pairs;     // {f32 scale, f32 offset} per code 0-10 component
    RyLoadedBlock constants; // u16 or f32 constants
    RyLoadedBlock codes;     // u16, three per channel
    RyLoadedBlock stream;    // key groups of groupStride bytes
    RyLoadedBlock masks;     // one byte per joint
    bool checked = false;    // set by RyAnimDataCheck
    // The other form: a key-track record (tag is then its end frame's bits).
    const struct RyKeyTrackAnim* keyTrack = nullptr;
};

// The compressed form's test on the first word.
inline bool RyAnimIsCompressed(uint32_t firstWord) { return (firstWord & RY_ANIM_TAG_MASK) == RY_ANIM_TAG; }

// The view of the record at `offset` of a loaded buffer, checked: offsets
// count from the buffer start once the loader has fixed the record up (the
// byte at 18 set), else from the record. False (view unusable) when any table
// lies outside the buffer or the record fails RyAnimDataCheck.
bool RyAnimDataFromBlock(const RyLoadedBlock& buffer, uint32_t offset, RyAnimData* out);
// Checks a filled view: the code table holds every joint's codes, the pair
// table every pair the codes consume, one key group holds every keyed
// component, and the stream holds every group a key reads (one group beyond
// the last key's, two for codes 6 and 7). Sets `checked`.
bool RyAnimDataCheck(RyAnimData* data);

// The value of a constant code (14, 15, 16 and above; a code the decoders do
// not interpret reads as 0); u16 and f32 constants follow `lookupCount` u16
// lookup entries at the table's start.
float RyAnimConstantValue(const RyAnimData& data, uint32_t code, uint32_t lookupCount);
// The unscaled value of a keyed component (code 6, 7 or 11) at key (group,
// slot), its data at `offset` within each group.
float RyAnimKeyValue(const RyAnimData& data, uint32_t code, uint32_t offset, uint32_t group, uint32_t slot);

// Key stream bytes and parameter pairs a code consumes.
uint32_t RyAnimCodeGroupBytes(uint32_t code);
uint32_t RyAnimCodePairs(uint32_t code);

// Where time `t` (frames on the record's time line, start frame at 0) falls.
struct RyAnimKeyIndex {
    uint32_t key;
    uint32_t group;
    uint32_t slot;
    float fraction;
};
RyAnimKeyIndex RyAnimKeyIndexAt(const RyAnimData& data, float t);

// Decoded joints: twelve floats per joint (translation x y z -, rotation
// x y z w, scale x y z -), indexed by absolute joint number.
struct RyAnimPose {
    uint32_t jointCount = 0;
    uint16_t capacity = 0;
    uint8_t quaternion = 0;
    uint8_t noScale = 0; // flag bit 6 of the decoded animation
    float* channels = nullptr;
    uint8_t* masks = nullptr;
};
using RyAnimJointState = RyAnimPose;

struct RySkeleton;

// The full decoder: every joint firstJoint .. firstJoint + min(maxJoints,
// joint count) - 1 with quaternion rotations. A zero enable byte, or a
// joint definition with flag 0x40, leaves the joint's slots alone (its mask
// is still copied). Always 0.
uint32_t RyAnimSampleVector(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                            uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);
uint32_t RyAnimDecodeQuat(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                          uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);
uint32_t RyAnimSampleQuat(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                          uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);
uint32_t RyAnimDecodeQuatAlt(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                             uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);

// The sampler entry: copies flag bit 6 into the pose, then decodes with the
// full decoder when the full-decode switch is on, else with Euler angles.
uint32_t RyAnimDecode(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                      uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);
uint32_t RyAnimSample(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                      uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton);

// Blends the animation into the pose by weight w; the quaternion form is
// chosen by the pose's quaternion flag. rootOut (eleven floats) receives
// joint 0's decoded values when s = 0.
uint32_t RyAnimBlendDecode(const RyAnimData* anim, float time, RyAnimPose* pose, float w, int32_t maxJoints,
                           uint32_t firstJoint, float* rootOut, const uint8_t* enable);
uint32_t RyAnimBlendDecodeQuat(const RyAnimData* anim, float time, RyAnimPose* pose, float w, int32_t maxJoints,
                               uint32_t firstJoint, float* rootOut, const uint8_t* enable);

// The full-decode switch (the game turns it on at start-up); returns the old
// value. RyAnimSetQuatSampling is the same switch.
uint8_t RyAnimSetFullDecode(uint8_t on);
uint8_t RyAnimSetQuatSampling(uint8_t on);
uint8_t RyAnimFullDecode();
// The calling thread's raise of the switch (for the length of one blended
// sampling): ORs `bits` in while fewer than four raises are outstanding; 1
// when this raise was saved and must be dropped.
int RyAnimFullDecodeRaise(uint8_t bits);
void RyAnimFullDecodeDrop();

// Euler angles (radians, X first, then Y, then Z) to a quaternion {x, y, z, w}.
void RyEulerToQuat(float* q, float x, float y, float z);
// Sine and cosine of four lanes; the SSE2 form unless RyCpuHasSSE2 is 0.
void RyAnimSinCos4(const float* a, float* s, float* c);
extern uint8_t RyCpuHasSSE2;

// Quaternion interpolation from a towards b along the shorter arc: linear and
// normalised when the dot product exceeds 0.85, else an approximated slerp.
void RyQuatSlerpFast(float* out, const float* a, const float* b, float t);
