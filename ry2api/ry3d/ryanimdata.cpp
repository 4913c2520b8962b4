/*
 * Decodes compressed joint animation into a pose at a given time, either overwriting the pose or
 * blending into it by a weight. RyAnimDataFromBlock builds a view of a record and RyAnimDataCheck
 * must accept it first, since the decoders return without touching the joints of an unchecked
 * view. Time becomes a key position through RyAnimKeyIndexAt, then the record is walked joint by
 * joint with a Cursor, because the code, pair and stream tables hold no per-joint index. Decoding,
 * skipping and checking must therefore all advance that cursor by the same amounts. The
 * full-decode switch is shared by all threads, with a raise on top that each thread keeps for
 * itself.
 */
#include "ry2api/ry3d/ryanimdata.h"

#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryquat.h"

#include <emmintrin.h>

#include <atomic>
#include <cmath>
#include <cstring>

// Read on each RyAnimSinCos4 call. The two paths there use different polynomials, so clearing this
// can change the low bits of decoded rotations.
uint8_t RyCpuHasSSE2 = 1;

namespace {

// Bytes one component takes in each key group, indexed by code. Code 6 packs an 8-bit anchor and
// four 6-bit fractions into 4 bytes, code 7 a 16-bit anchor and four 12-bit fractions into 8, and
// code 11 four floats into 16.
constexpr uint32_t kGroupBytes[14] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 4, 16, 0, 0};
// Indexed by group number, which also places the group at float 4 * g of a joint's slot, so this
// order has to match the pose layout, not the order of the mask bits.
constexpr uint8_t kGroupMask[3] = {RY_ANIM_MASK_TRANSLATION, RY_ANIM_MASK_ROTATION, RY_ANIM_MASK_SCALE};

// Header field offsets of a stored record.
constexpr uint32_t kJointCount = 4, kKeyCount = 6, kStride = 8, kFrameCount = 10, kWord12 = 12, kStart = 14,
                   kBytes16 = 16, kRelocated = 18, kFlags = 19, kConstOffset = 28, kConstScale = 32, kPairs = 36,
                   kConstants = 40, kCodes = 44, kStream = 48, kMasks = 52;
// One bounds check of this size covers every header field read, the last of which ends at byte 56.
constexpr uint32_t kHeaderBytes = 64;

std::atomic<uint8_t> g_fullDecode{0};
// Bits this thread adds to the shared switch. The next two fields form a small stack of its
// earlier values, so nested raises unwind in reverse order.
thread_local uint8_t t_raise = 0;
thread_local uint8_t t_saved[4];
thread_local int t_savedCount = 0;

inline uint32_t Code(const RyAnimData& d, uint32_t index)
{
    // Short-code records use 15 bits, so a stored 0x8006 is read as code 6.
    const uint32_t c = d.codes.U16(2ull * index);
    return (d.flags & RY_ANIM_FLAG_SHORT_CODES) ? (c & 0x7FFF) : c;
}

// Tells whether a group has a code triple in the table, which differs from being animated.
// Translation and rotation have one even when their mask bit is clear; scale loses its triple when
// the flag is set and the joint's scale bit is clear.
inline bool GroupStored(const RyAnimData& d, int group, uint8_t mask)
{
    return group != 2 || !(d.flags & RY_ANIM_FLAG_SCALE_OPTIONAL) || (mask & RY_ANIM_MASK_SCALE);
}

// Codes other than 6, 7 and 11 are evaluated without the key stream. Those among 0 to 10 still use
// up stream bytes and a pair, so the cursors must advance for them too.
inline bool IsConstant(uint32_t code) { return code != 6 && code != 7 && code != 11; }

// Cursors of the record walk: code index, pair index, byte offset in a group.
struct Cursor {
    uint32_t code = 0;
    uint32_t pair = 0;
    uint32_t stream = 0;
};

// Moves the cursors past a joint exactly as decoding it would. With a rotation-only mask, three
// codes of 6 and no optional-scale flag, the code index grows by 9, the stream offset by 12 and
// the pair index by 3.
void SkipJoint(const RyAnimData& d, uint32_t joint, Cursor* c)
{
    const uint8_t mask = d.masks.U8(joint);
    for (int g = 0; g < 3; ++g) {
        if (!GroupStored(d, g, mask)) continue;
        if (mask & kGroupMask[g])
            for (int i = 0; i < 3; ++i) {
                const uint32_t code = Code(d, c->code + i);
                c->stream += RyAnimCodeGroupBytes(code);
                c->pair += RyAnimCodePairs(code);
            }
        // Outside the mask test on purpose: a stored triple takes up table space even when its
        // group is absent.
        c->code += 3;
    }
}

// One component: its value at key k and at the key after it, pair applied.
struct ComponentKeys {
    float v0;
    float v1;
    bool constant;
};

ComponentKeys ComponentAt(const RyAnimData& d, uint32_t code, const Cursor& c, const RyAnimKeyIndex& k)
{
    if (IsConstant(code)) {
        const float v = RyAnimConstantValue(d, code, 0);
        return {v, v, true};
    }
    const float v0 = RyAnimKeyValue(d, code, c.stream, k.group, k.slot);
    // At the clamped end the next key has weight 0 and may lie past the data.
    float v1 = v0;
    // Slot 3 is the last key of a group, so its successor is slot 0 of the next one: key 7 is
    // group 1, slot 3 and key 8 is group 2, slot 0.
    if (k.fraction != 0.0f)
        v1 = k.slot < 3 ? RyAnimKeyValue(d, code, c.stream, k.group, k.slot + 1) : RyAnimKeyValue(d, code, c.stream, k.group + 1, 0);
    // Raw floats have no pair of their own; applying one here would take the scale and offset of a
    // different component.
    if (code == 11) return {v0, v1, false};
    const float scale = d.pairs.F32(8ull * c.pair), offset = d.pairs.F32(8ull * c.pair + 4);
    return {v0 * scale + offset, v1 * scale + offset, false};
}

// A code-6 key as an integer numerator, 63 times its value: A x 63 + (A' - A) x f.
int32_t Code6Numerator(const RyAnimData& d, uint32_t offset, uint32_t group, uint32_t slot)
{
    // The low byte is the anchor A and the fractions sit at bits 8, 14, 20 and 26. With A = 10,
    // the next group's anchor A' = 73 and f = 21 the result is 630 + 63 * 21 = 1953, which is 63
    // times 31.
    const uint64_t at = static_cast<uint64_t>(group) * d.groupStride + offset;
    const uint32_t w = d.stream.U32(at);
    const int32_t a = static_cast<int32_t>(w & 0xFF);
    const int32_t b = static_cast<int32_t>(d.stream.U32(at + d.groupStride) & 0xFF);
    return a * 63 + (b - a) * static_cast<int32_t>((w >> (8 + 6 * slot)) & 63);
}

// Decodes the three components of a present group, advancing the cursors. A
// rotation whose three codes are 6 is decoded in integers and scaled once by
// its pair's scale / 63.
void GroupKeys(const RyAnimData& d, Cursor* c, const RyAnimKeyIndex& k, ComponentKeys out[3], bool rotation)
{
    // Peeks at the codes without moving the cursor, so a mixed rotation falls through to the
    // general loop with its position intact.
    if (rotation && Code(d, c->code) == 6 && Code(d, c->code + 1) == 6 && Code(d, c->code + 2) == 6) {
        for (int i = 0; i < 3; ++i) {
            const int32_t n0 = Code6Numerator(d, c->stream, k.group, k.slot);
            int32_t n1 = n0;
            if (k.fraction != 0.0f)
                n1 = k.slot < 3 ? Code6Numerator(d, c->stream, k.group, k.slot + 1) : Code6Numerator(d, c->stream, k.group + 1, 0);
            const float scale = d.pairs.F32(8ull * c->pair) * 0.015873017f, offset = d.pairs.F32(8ull * c->pair + 4);
            out[i] = {static_cast<float>(n0) * scale + offset, static_cast<float>(n1) * scale + offset, false};
            c->stream += RyAnimCodeGroupBytes(6);
            c->pair += RyAnimCodePairs(6);
        }
        c->code += 3;
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const uint32_t code = Code(d, c->code + i);
        // The cursor must still point at this component here; advancing it first would read the
        // next component's keys and pair.
        out[i] = ComponentAt(d, code, *c, k);
        c->stream += RyAnimCodeGroupBytes(code);
        c->pair += RyAnimCodePairs(code);
    }
    c->code += 3;
}

inline float Lerp(const ComponentKeys& k, float t) { return k.v0 + (k.v1 - k.v0) * t; }

// The quaternion of a rotation group from its two keys' Euler angles.
void GroupQuat(const ComponentKeys r[3], float t, float* q)
{
    // Without keys both ends are equal, so one conversion is enough and no interpolation is
    // needed.
    if (r[0].constant && r[1].constant && r[2].constant) {
        RyEulerToQuat(q, r[0].v0, r[1].v0, r[2].v0);
        return;
    }
    float q0[4], q1[4];
    RyEulerToQuat(q0, r[0].v0, r[1].v0, r[2].v0);
    RyEulerToQuat(q1, r[0].v1, r[1].v1, r[2].v1);
    // q and -q are the same rotation. Flipping one end when the dot product is negative makes the
    // interpolation take the shorter arc.
    if (RyQuatDot(q0, q1) < 0.0f)
        for (float& v : q1) v = -v;
    float len2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        q[i] = q0[i] + (q1[i] - q0[i]) * t;
        len2 += q[i] * q[i];
    }
    // A zero-length sum gives a zero quaternion instead of a division by zero.
    const float inv = len2 > 0.0f ? 1.0f / std::sqrt(len2) : 0.0f;
    for (int i = 0; i < 4; ++i) q[i] *= inv;
}

bool JointDisabled(uint32_t joint, const uint8_t* enable, const RySkeleton* skeleton)
{
    // The enable array is indexed by absolute joint number, so it needs an entry for every joint
    // up to the end of the decoded range. Joints beyond the skeleton's count are not disabled by
    // it.
    if (enable && !enable[joint]) return true;
    return skeleton && skeleton->joints && joint < static_cast<uint32_t>(skeleton->jointCount) &&
           (skeleton->joints[joint].flags & RY_JOINT_NOT_ANIMATED);
}

// The joints a call decodes: [first, end), bounded by the pose's capacity.
uint32_t RangeEnd(const RyAnimData& d, const RyAnimPose& pose, int32_t maxJoints, uint32_t first)
{
    const uint32_t n = maxJoints < 0 ? 0u : static_cast<uint32_t>(maxJoints);
    // Summed in 64 bits so that a large first joint cannot wrap. With 50 joints, first 10,
    // maxJoints 100 and capacity 40 the end is 40; a capacity of 0 applies no limit, and a
    // negative maxJoints gives an empty range.
    uint64_t end = static_cast<uint64_t>(first) + n;
    if (end > d.jointCount) end = d.jointCount;
    if (pose.capacity && end > pose.capacity) end = pose.capacity;
    return static_cast<uint32_t>(end);
}

enum class Form { Euler, Quat };

// Overwrites the pose's joints with the animation at the given time. Absent channels get identity
// values, so nothing of an earlier pose survives in a decoded joint's translation, rotation or
// scale.
uint32_t DecodeInto(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints, uint32_t first,
                    const uint8_t* enable, const RySkeleton* skeleton, Form form)
{
    if (!anim || !pose || !anim->checked || !pose->channels || !pose->masks) return 0;
    const RyAnimData& d = *anim;
    // Records which rotation form the channels hold; RyAnimBlendDecode reads it to choose the
    // matching blend.
    pose->quaternion = form == Form::Quat ? 1 : 0;
    const RyAnimKeyIndex k = RyAnimKeyIndexAt(d, time);
    const uint32_t end = RangeEnd(d, *pose, maxJoints, first);
    Cursor c;
    // Joints before the range are walked as well, since a joint's position in the tables depends
    // on the codes of all joints before it.
    for (uint32_t j = 0; j < first && j < d.jointCount; ++j) SkipJoint(d, j, &c);
    for (uint32_t j = first; j < end; ++j) {
        const uint8_t mask = d.masks.U8(j);
        pose->masks[j] = mask;
        if (JointDisabled(j, enable, skeleton)) {
            // A disabled joint keeps its old channels, but its data must be stepped over or every
            // later joint would decode from the wrong place.
            SkipJoint(d, j, &c);
            continue;
        }
        float* slot = pose->channels + 12ull * j;
        for (int g = 0; g < 3; ++g) {
            float* ch = slot + 4 * g;
            const bool stored = GroupStored(d, g, mask);
            if (!(mask & kGroupMask[g])) {
                // Steps over the codes of a group that is stored but not animated.
                if (stored) c.code += 3;
                if (g == 0) ch[0] = ch[1] = ch[2] = 0.0f;
                else if (g == 2) ch[0] = ch[1] = ch[2] = 1.0f;
                else if (form == Form::Quat) ch[0] = ch[1] = ch[2] = 0.0f, ch[3] = 1.0f;
                else ch[0] = ch[1] = ch[2] = 0.0f;
                continue;
            }
            ComponentKeys keys[3];
            GroupKeys(d, &c, k, keys, g == 1);
            if (g == 1 && form == Form::Quat) GroupQuat(keys, k.fraction, ch);
            else
                for (int i = 0; i < 3; ++i) ch[i] = Lerp(keys[i], k.fraction);
        }
    }
    return 0;
}

// Moves the pose towards the animation by w, so w = 0 keeps the pose and w = 1 gives the
// animation. Absent channels are blended towards identity rather than left alone.
uint32_t BlendInto(const RyAnimData* anim, float time, RyAnimPose* pose, float w, int32_t maxJoints, uint32_t first,
                   float* rootOut, const uint8_t* enable, Form form)
{
    if (!anim || !pose || !anim->checked || !pose->channels || !pose->masks) return 0;
    const RyAnimData& d = *anim;
    // Reset just when the range starts at joint 0; a call for later joints leaves the caller's
    // root values as they are. The eleven floats follow a joint slot's layout without its last
    // float.
    if (first == 0 && rootOut) {
        for (int i = 0; i < 8; ++i) rootOut[i] = 0.0f;
        rootOut[8] = rootOut[9] = rootOut[10] = 1.0f;
    }
    const RyAnimKeyIndex k = RyAnimKeyIndexAt(d, time);
    const uint32_t end = RangeEnd(d, *pose, maxJoints, first);
    Cursor c;
    for (uint32_t j = 0; j < first && j < d.jointCount; ++j) SkipJoint(d, j, &c);
    bool rootWritten = false;
    for (uint32_t j = first; j < end; ++j) {
        const uint8_t mask = d.masks.U8(j);
        // Masks accumulate over successive blends, and a disabled joint's mask is merged too.
        pose->masks[j] |= mask;
        if (enable && !enable[j]) {
            SkipJoint(d, j, &c);
            continue;
        }
        float* slot = pose->channels + 12ull * j;
        const bool root = j == 0 && rootOut;
        for (int g = 0; g < 3; ++g) {
            float* ch = slot + 4 * g;
            const bool stored = GroupStored(d, g, mask);
            // Translation and Euler angles fade towards 0 and scale towards 1: a scale of 3 with w
            // = 0.25 becomes 3 * 0.75 + 0.25 = 2.5.
            if (!(mask & kGroupMask[g])) {
                if (stored) c.code += 3;
                if (g == 1 && form == Form::Quat) {
                    // Flips the pose's quaternion to a non-negative w so that it moves towards
                    // identity the short way. With (0.6, 0, 0, 0.8) and w = 0.5 this gives (0.3,
                    // 0, 0, 0.9) before normalising.
                    float s = ch[3] < 0.0f ? -1.0f : 1.0f;
                    float q[4] = {ch[0] * s * (1.0f - w), ch[1] * s * (1.0f - w), ch[2] * s * (1.0f - w),
                                  ch[3] * s + (1.0f - ch[3] * s) * w};
                    RyQuatNormalise(ch, q);
                } else
                    for (int i = 0; i < 3; ++i) ch[i] = g == 2 ? ch[i] * (1.0f - w) + w : ch[i] * (1.0f - w);
                continue;
            }
            ComponentKeys keys[3];
            GroupKeys(d, &c, k, keys, g == 1);
            if (g == 1 && form == Form::Quat) {
                float q[4];
                GroupQuat(keys, k.fraction, q);
                // The root receives the animation's own value, taken before it is mixed into the
                // pose.
                if (root) {
                    for (int i = 0; i < 4; ++i) rootOut[4 + i] = q[i];
                    rootWritten = true;
                }
                float out[4];
                // Goes through a temporary because ch is also an input of the interpolation.
                RyQuatSlerpFast(out, ch, q, w);
                for (int i = 0; i < 4; ++i) ch[i] = out[i];
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                const float v = Lerp(keys[i], k.fraction);
                if (root) {
                    rootOut[4 * g + i] = v;
                    rootWritten = true;
                }
                float diff = v - ch[i];
                // Wraps an angle difference beyond half a turn to the shorter way round, in units
                // of 1/65536 turn. A difference of 3.5 becomes 36506, then 36506 - 65536 = -29030,
                // about -2.783 radians. The mask handles negative differences as well, turning
                // -3.5 into about 2.783.
                if (g == 1 && (diff > 3.14159265f || diff < -3.14159265f)) {
                    int32_t m = static_cast<int32_t>(static_cast<int64_t>(diff * 65536.0f / 6.2831855f) & 0xFFFF);
                    if (m >= 32768) m -= 65536;
                    diff = static_cast<float>(m) * 9.58738e-5f;
                }
                ch[i] += diff * w;
            }
        }
    }
    // Done once after the loop, and just in rootOut: the pose keeps the decoded sign of the root's
    // z translation.
    if (rootWritten) rootOut[2] = -rootOut[2];
    return 0;
}

inline float F32At(const RyLoadedBlock& b, uint64_t at) { return b.F32(at); }

} // namespace

float RyAnimConstantValue(const RyAnimData& d, uint32_t code, uint32_t lookupCount)
{
    if (code == 14) return 0.0f;
    if (code == 15) return 1.0f;
    // In this form the code itself is the quantised value and no table is read: code 100 with
    // scale 0.01 and offset -0.5 gives 0.5. Codes 14 and 15 keep their fixed meaning because they
    // are tested first.
    if (d.flags & RY_ANIM_FLAG_SHORT_CODES) return static_cast<float>(code) * d.constScale + d.constOffset;
    if (code < 16) return 0.0f; // no table entry below 16
    const uint64_t index = code - 16;
    if (d.flags & RY_ANIM_FLAG_F32_CONSTANTS) {
        const uint64_t lookup = 2ull * lookupCount;
        // Rounds the end of the u16 lookup entries up to a 4-byte address. With an aligned table
        // and 3 entries, 6 bytes are padded to 8; the outer mask keeps the padding at 0 when the
        // end is already aligned.
        const uint64_t pad = lookup + ((4 - ((reinterpret_cast<uintptr_t>(d.constants.data) + lookup) & 3)) & 3);
        const uint64_t at = pad + 4 * index;
        // RyAnimDataCheck does not measure the constants table, so the bound is tested at each
        // read and a missing entry yields 0.
        return d.constants.Has(at, 4) ? d.constants.F32(at) : 0.0f;
    }
    const uint64_t at = 2ull * lookupCount + 2 * index;
    if (!d.constants.Has(at, 2)) return 0.0f;
    return static_cast<float>(d.constants.U16(at)) * d.constScale + d.constOffset;
}

float RyAnimKeyValue(const RyAnimData& d, uint32_t code, uint32_t offset, uint32_t group, uint32_t slot)
{
    const uint64_t at = static_cast<uint64_t>(group) * d.groupStride + offset;
    // For codes 6 and 7 a key is a fraction of the way from this group's anchor to the next
    // group's, so even the last group needs another one after it.
    const uint64_t next = at + d.groupStride;
    if (code == 11) return d.stream.F32(at + 4 * slot);
    if (code == 6) {
        const uint32_t w = d.stream.U32(at);
        const float a = static_cast<float>(w & 0xFF);
        const float b = static_cast<float>(d.stream.U32(next) & 0xFF);
        const float f = static_cast<float>((w >> (8 + 6 * slot)) & 63);
        return a + (b - a) * f / 63.0f;
    }
    const uint32_t w1 = d.stream.U16(at + 2), w2 = d.stream.U16(at + 4), w3 = d.stream.U16(at + 6);
    uint32_t f;
    switch (slot) {
    case 0: f = w1 & 0xFFF; break;
    case 1: f = w2 & 0xFFF; break;
    case 2: f = w3 & 0xFFF; break;
    // The fourth fraction is spread over the top nibbles of the three words, lowest nibble first:
    // nibbles 1, 2 and 3 make 0x321.
    default: f = (w1 >> 12) | ((w2 >> 12) << 4) | ((w3 >> 12) << 8); break;
    }
    const float a = static_cast<float>(d.stream.U16(at));
    const float b = static_cast<float>(d.stream.U16(next));
    return a + (b - a) * static_cast<float>(f) / 4095.0f;
}

uint32_t RyAnimCodeGroupBytes(uint32_t code) { return code < 14 ? kGroupBytes[code] : 0; }

uint32_t RyAnimCodePairs(uint32_t code) { return code <= 10 ? 1 : 0; }

bool RyAnimDataCheck(RyAnimData* d)
{
    // Cleared first, so that each early return leaves the view refused by the decoders.
    d->checked = false;
    if (!RyAnimIsCompressed(d->tag)) return false;
    if (d->jointCount && !d->masks.Has(0, d->jointCount)) return false;
    Cursor c;
    for (uint32_t j = 0; j < d->jointCount; ++j) {
        const uint8_t mask = d->masks.U8(j);
        uint32_t stored = 0;
        for (int g = 0; g < 3; ++g) stored += GroupStored(*d, g, mask) ? 3 : 0;
        // Must come before SkipJoint, which reads this joint's codes.
        if (!d->codes.Has(2ull * c.code, 2ull * stored)) return false;
        SkipJoint(*d, j, &c);
    }
    if (!d->pairs.Has(0, 8ull * c.pair)) return false;
    // The walk's final stream offset is the size of one key group, as every group repeats the same
    // component layout.
    if (c.stream > d->groupStride) return false;
    // A record without keyed data needs no stream at all.
    if (c.stream) {
        bool anchored = false; // codes 6 and 7 read the next group's anchor
        Cursor w;
        for (uint32_t j = 0; j < d->jointCount && !anchored; ++j) {
            const uint8_t mask = d->masks.U8(j);
            for (int g = 0; g < 3; ++g) {
                if (!GroupStored(*d, g, mask)) continue;
                if (mask & kGroupMask[g])
                    for (int i = 0; i < 3; ++i) {
                        const uint32_t code = Code(*d, w.code + i);
                        anchored = anchored || code == 6 || code == 7;
                    }
                w.code += 3;
            }
        }
        // Nine keys end in group 8 / 4 = 2, so three groups are required, or four when some
        // component uses code 6 or 7.
        const uint64_t lastGroup = d->keyCount ? (d->keyCount - 1u) / 4u : 0;
        const uint64_t groups = lastGroup + 1 + (anchored ? 1 : 0);
        if (!d->stream.Has(0, groups * d->groupStride)) return false;
    }
    d->checked = true;
    return true;
}

bool RyAnimDataFromBlock(const RyLoadedBlock& b, uint32_t offset, RyAnimData* out)
{
    *out = RyAnimData{};
    if (!b.Has(offset, kHeaderBytes)) return false;
    RyAnimData d;
    d.tag = b.U32(offset);
    d.jointCount = b.U16(offset + kJointCount);
    d.keyCount = b.U16(offset + kKeyCount);
    d.groupStride = b.U16(offset + kStride);
    d.frameCount = b.U16(offset + kFrameCount);
    d.word12 = b.U16(offset + kWord12);
    d.startFrame = b.U16(offset + kStart);
    d.bytes16[0] = b.U8(offset + kBytes16);
    d.bytes16[1] = b.U8(offset + kBytes16 + 1);
    d.relocated = b.U8(offset + kRelocated);
    d.flags = b.U8(offset + kFlags);
    d.constOffset = F32At(b, offset + kConstOffset);
    d.constScale = F32At(b, offset + kConstScale);
    // Fixed-up offsets count from the buffer start, stored ones from the record.
    const uint64_t base = d.relocated ? 0 : offset;
    auto table = [&](uint32_t field, RyLoadedBlock* span) {
        const uint32_t stored = b.U32(offset + field);
        if (stored == 0 || base + stored > 0xFFFFFFFFull) return; // empty; the check refuses it when needed
        const RyBlockOffset at(static_cast<uint32_t>(base + stored));
        if (!at.IsValid(b, 0)) return;
        // The span runs to the end of the whole buffer, as the record gives no table sizes.
        // RyAnimDataCheck therefore proves that a table fits in the buffer, not that tables stay
        // apart.
        span->data = b.data + at.Value();
        span->size = b.size - at.Value();
    };
    table(kPairs, &d.pairs);
    table(kConstants, &d.constants);
    table(kCodes, &d.codes);
    table(kStream, &d.stream);
    table(kMasks, &d.masks);
    if (!RyAnimDataCheck(&d)) return false;
    *out = d;
    return true;
}

RyAnimKeyIndex RyAnimKeyIndexAt(const RyAnimData& d, float t)
{
    RyAnimKeyIndex k{0, 0, 0, 0.0f};
    const uint32_t K = d.keyCount;
    // Also keeps the division by frameCount - 1 away from zero.
    if (K <= 1 || d.frameCount <= 1) return k;
    // Spreads the keys evenly over the frames. With 11 keys, 31 frames and start frame 0, t = 10
    // gives p = 3.33: key 3, group 0, slot 3, fraction 0.33.
    float p = (t - static_cast<float>(d.startFrame)) * static_cast<float>(K - 1) / static_cast<float>(d.frameCount - 1);
    if (!(p > 0.0f)) p = 0.0f; // NaN as well
    // Past the end the last key is held with fraction 0, which also stops the decoders from
    // reading a key after it.
    if (p >= static_cast<float>(K - 1)) {
        k.key = K - 1;
    } else {
        k.key = static_cast<uint32_t>(p);
        k.fraction = p - static_cast<float>(k.key);
    }
    k.group = k.key / 4;
    k.slot = k.key & 3;
    return k;
}

void RyAnimSinCos4(const float* a, float* s, float* c)
{
    if (RyCpuHasSSE2) {
        const __m128 x = _mm_loadu_ps(a);
        // Expresses the angle in quarter turns, since the factor is 2 / pi.
        const __m128 y = _mm_mul_ps(x, _mm_set1_ps(0.63661975f));
        const __m128 signBit = _mm_set1_ps(-0.0f);
        // Half with the sign of y, so that truncation rounds to nearest: -1.7 becomes -2.2 and
        // then -2.
        const __m128 half = _mm_or_ps(_mm_and_ps(y, signBit), _mm_set1_ps(0.5f));
        const __m128i n = _mm_cvttps_epi32(_mm_add_ps(y, half));
        const __m128 nf = _mm_cvtepi32_ps(n);
        // Subtracts pi / 2 in two parts, a large one and a small correction, to keep precision
        // that a single float constant would lose.
        __m128 r = _mm_sub_ps(x, _mm_mul_ps(nf, _mm_set1_ps(1.5707962513f)));
        r = _mm_sub_ps(r, _mm_mul_ps(nf, _mm_set1_ps(7.5497901e-8f)));
        const __m128 r2 = _mm_mul_ps(r, r);
        __m128 sp = _mm_add_ps(_mm_set1_ps(0.0083320755f), _mm_mul_ps(r2, _mm_set1_ps(-0.00019507270f)));
        sp = _mm_add_ps(_mm_set1_ps(-0.16666652f), _mm_mul_ps(r2, sp));
        const __m128 S = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(r2, r), sp));
        __m128 cp = _mm_add_ps(_mm_set1_ps(0.041656695f), _mm_mul_ps(r2, _mm_set1_ps(-0.0013602249f)));
        cp = _mm_add_ps(_mm_set1_ps(-0.49999902f), _mm_mul_ps(r2, cp));
        const __m128 C = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(r2, cp));
        // Picks the polynomial by quadrant: odd ones take the cosine, and bit 1 is shifted into
        // the sign bit. For an angle of pi, n is 2, so the sine is -S, near 0, and the cosine uses
        // 3, giving -C, near -1.
        auto select = [&](__m128i m) {
            const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(m, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
            __m128 v = _mm_or_ps(_mm_and_ps(odd, C), _mm_andnot_ps(odd, S));
            const __m128i neg = _mm_slli_epi32(_mm_and_si128(m, _mm_set1_epi32(2)), 30);
            return _mm_xor_ps(v, _mm_castsi128_ps(neg));
        };
        _mm_storeu_ps(s, select(n));
        // The cosine is the sine a quarter turn further on, hence n + 1.
        _mm_storeu_ps(c, select(_mm_add_epi32(n, _mm_set1_epi32(1))));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // The scalar path reduces by whole multiples of pi on the absolute value. Sine is odd and
        // gets the sign back; cosine is even and does not.
        const float sign = a[i] < 0.0f ? -1.0f : 1.0f;
        const float x = std::fabs(a[i]);
        const int32_t n = static_cast<int32_t>(x * 0.31830987f + 0.5f);
        const float r = x - static_cast<float>(n) * 3.1415927f;
        const float parity = (n & 1) ? -1.0f : 1.0f;
        const float r2 = r * r;
        const float sr =
            r * (1.0f + r2 * (-1.0f / 6 + r2 * (1.0f / 120 + r2 * (-1.0f / 5040 + r2 * (1.0f / 362880 + r2 * (-1.0f / 39916800))))));
        const float cr =
            1.0f + r2 * (-0.5f + r2 * (1.0f / 24 + r2 * (-1.0f / 720 + r2 * (1.0f / 40320 + r2 * (-1.0f / 3628800)))));
        s[i] = sign * parity * sr;
        c[i] = parity * cr;
    }
}

void RyEulerToQuat(float* q, float x, float y, float z)
{
    // Quaternions use half angles. The fourth lane is padding for the four-wide sine and cosine.
    const float a[4] = {x * 0.5f, y * 0.5f, z * 0.5f, 0.0f};
    float s[4], c[4];
    RyAnimSinCos4(a, s, c);
    const float sx = s[0], cx = c[0], sy = s[1], cy = c[1], sz = s[2], cz = c[2];
    q[0] = sx * cy * cz - cx * sy * sz;
    q[1] = sx * cy * sz + cx * sy * cz;
    q[2] = cx * cy * sz - sx * sy * cz;
    q[3] = cx * cy * cz + sx * sy * sz;
}

void RyQuatSlerpFast(float* out, const float* a, const float* b, float t)
{
    // A local copy, because the sign may be flipped and b belongs to the caller.
    float bb[4] = {b[0], b[1], b[2], b[3]};
    float dot = RyQuatDot(a, bb);
    if (dot < 0.0f) {
        for (float& v : bb) v = -v;
        dot = -dot;
    }
    // Unit quaternions this close are less than about 32 degrees apart in four dimensions, where a
    // normalised linear blend stays near the true arc.
    if (dot > 0.85f) {
        float q[4];
        for (int i = 0; i < 4; ++i) q[i] = a[i] + (bb[i] - a[i]) * t;
        RyQuatNormalise(out, q);
        return;
    }
    RyQuatSlerp(out, a, bb, t);
}

uint8_t RyAnimSetFullDecode(uint8_t on) { return g_fullDecode.exchange(on); }
uint8_t RyAnimSetQuatSampling(uint8_t on) { return RyAnimSetFullDecode(on); }
// The thread's raise can add bits to the shared switch but cannot turn it off.
uint8_t RyAnimFullDecode() { return static_cast<uint8_t>(g_fullDecode.load() | t_raise); }

int RyAnimFullDecodeRaise(uint8_t bits)
{
    // With four raises outstanding nothing changes and 0 is returned. The caller must then not
    // call RyAnimFullDecodeDrop, which would undo an outer raise instead.
    if (t_savedCount >= 4) return 0;
    t_saved[t_savedCount++] = t_raise;
    t_raise = static_cast<uint8_t>(t_raise | bits);
    return 1;
}

void RyAnimFullDecodeDrop()
{
    if (t_savedCount > 0) t_raise = t_saved[--t_savedCount];
}

uint32_t RyAnimSampleVector(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                            uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton)
{
    // Goes straight to quaternions whatever the full-decode switch says, and leaves the pose's
    // noScale as it was.
    return DecodeInto(anim, time, pose, maxJoints, firstJoint, enable, skeleton, Form::Quat);
}

uint32_t RyAnimDecodeQuat(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                          uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton)
{
    return RyAnimSampleVector(anim, time, pose, maxJoints, firstJoint, enable, skeleton);
}

uint32_t RyAnimSampleQuat(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                          uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton)
{
    return RyAnimSampleVector(anim, time, pose, maxJoints, firstJoint, enable, skeleton);
}

uint32_t RyAnimDecodeQuatAlt(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints,
                             uint32_t firstJoint, const uint8_t* enable, const RySkeleton* skeleton)
{
    return RyAnimSampleVector(anim, time, pose, maxJoints, firstJoint, enable, skeleton);
}

uint32_t RyAnimDecode(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints, uint32_t firstJoint,
                      const uint8_t* enable, const RySkeleton* skeleton)
{
    if (!anim || !pose) return 0;
    pose->noScale = (anim->flags & RY_ANIM_FLAG_SCALE_OPTIONAL) ? 1 : 0;
    if (RyAnimFullDecode()) return RyAnimDecodeQuat(anim, time, pose, maxJoints, firstJoint, enable, skeleton);
    return DecodeInto(anim, time, pose, maxJoints, firstJoint, enable, skeleton, Form::Euler);
}

uint32_t RyAnimSample(const RyAnimData* anim, float time, RyAnimPose* pose, int32_t maxJoints, uint32_t firstJoint,
                      const uint8_t* enable, const RySkeleton* skeleton)
{
    return RyAnimDecode(anim, time, pose, maxJoints, firstJoint, enable, skeleton);
}

uint32_t RyAnimBlendDecode(const RyAnimData* anim, float time, RyAnimPose* pose, float w, int32_t maxJoints,
                           uint32_t firstJoint, float* rootOut, const uint8_t* enable)
{
    if (!anim || !pose) return 0;
    // A single blended animation without the flag clears noScale, and blending does not set it
    // again; RyAnimDecode does that.
    if (!(anim->flags & RY_ANIM_FLAG_SCALE_OPTIONAL)) pose->noScale = 0;
    if (pose->quaternion) return RyAnimBlendDecodeQuat(anim, time, pose, w, maxJoints, firstJoint, rootOut, enable);
    return BlendInto(anim, time, pose, w, maxJoints, firstJoint, rootOut, enable, Form::Euler);
}

uint32_t RyAnimBlendDecodeQuat(const RyAnimData* anim, float time, RyAnimPose* pose, float w, int32_t maxJoints,
                               uint32_t firstJoint, float* rootOut, const uint8_t* enable)
{
    // Ignores the pose's quaternion flag, so the rotations already in the pose must be
    // quaternions, not Euler angles.
    return BlendInto(anim, time, pose, w, maxJoints, firstJoint, rootOut, enable, Form::Quat);
}
