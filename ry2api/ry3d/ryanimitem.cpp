/*
 * Samples a single item of an animation, instead of a whole pose, and builds joint matrices or
 * curve values from its channels. RySceneAnimViewInit presents a curve set as RyAnimData, and
 * RyAnimSampleItem walks the codes of the earlier items to find where the wanted one starts, then
 * decodes it. The matrix functions lay the result over defaults and compose it. Callers without a
 * buffer get the channels of RyAnimDefaultPose, which a later call may overwrite.
 */
#include "ry2api/ry3d/ryanimitem.h"

#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kDefaultSlots = 256 * 12;

// The channel walk and decode of one item. Stepping over a channel, and
// walking over earlier items, consume the code's group bytes and pairs by
// one rule, so an item reads the same data whatever precedes it.
struct ItemReader {
    const RyAnimData& d;
    RyAnimKeyIndex k;
    uint32_t channels;
    uint32_t lookups;
    // Running totals for the current channel: its byte offset inside a group and its index among
    // the scale and offset pairs. They are right only if Advance ran once for each earlier
    // channel, in order.
    uint32_t stream = 0;
    uint32_t pair = 0;

    uint32_t Descriptor(uint64_t index, bool* step) const
    {
        const uint32_t raw = d.codes.U16(2 * index);
        if (d.flags & RY_ANIM_FLAG_SHORT_CODES) {
            *step = raw & 0x8000;
            return raw & 0x7FFF;
        }
        // The step flags follow the 2-byte codes of all items. With 3 items of 10 channels,
        // channel 4 of item 1 has index 14, its code at byte 28 and its flag at byte 60 + 14 = 74.
        const uint64_t flags = 2ull * d.jointCount * channels;
        *step = d.codes.U8(flags + index) & 1;
        return raw;
    }
    void Advance(uint32_t code)
    {
        stream += RyAnimCodeGroupBytes(code);
        pair += RyAnimCodePairs(code);
    }
    float Lookup(uint32_t index) const
    {
        return index < lookups ? static_cast<float>(static_cast<int16_t>(d.constants.U16(2ull * index))) : 0.0f;
    }
    float Decode(uint32_t code, bool step) const
    {
        // A stepped channel holds its key until the next one, which a fraction of 0 achieves
        // without a separate path.
        const float t = step ? 0.0f : k.fraction;
        const uint64_t group = static_cast<uint64_t>(k.group) * d.groupStride + stream;
        switch (code) {
        case 6:
        case 7:
        case 11: {
            const float v0 = RyAnimKeyValue(d, code, stream, k.group, k.slot);
            float v1 = v0;
            if (t != 0.0f)
                v1 = k.slot < 3 ? RyAnimKeyValue(d, code, stream, k.group, k.slot + 1)
                                : RyAnimKeyValue(d, code, stream, k.group + 1, 0);
            const float v = v0 + (v1 - v0) * t;
            if (code == 11) return v;
            return v * d.pairs.F32(8ull * pair) + d.pairs.F32(8ull * pair + 4);
        }
        case 8: return Lookup(d.stream.U8(group + k.slot));
        // Two neighbouring table entries form one float, high half first: 0x3F80 followed by
        // 0x0000 gives 1.0. A half beyond the table counts as 0, and the value is not blended
        // between keys.
        case 10: {
            const uint32_t index = d.stream.U8(group + k.slot);
            const uint32_t hi = index < lookups ? d.constants.U16(2ull * index) : 0;
            const uint32_t lo = index + 1 < lookups ? d.constants.U16(2ull * index + 2) : 0;
            const uint32_t bits = (hi << 16) | lo;
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        default: return RyAnimConstantValue(d, code, lookups);
        }
    }
};

void Identity(float* m) { RyMtxSetIdentity(m); }

} // namespace

void RyAnimSampleItem(const RyAnimData* anim, float time, float* out, int32_t item, const uint8_t* list,
                      uint32_t outCount)
{
    if (!anim || !out || item < 0 || static_cast<uint32_t>(item) >= anim->jointCount) return;
    ItemReader r{*anim, RyAnimKeyIndexAt(*anim, time), anim->word12, anim->bytes16[1]};
    const uint64_t first = static_cast<uint64_t>(item) * r.channels;
    for (uint64_t i = 0; i < first; ++i) {
        bool step;
        r.Advance(r.Descriptor(i, &step));
    }
    uint32_t count = r.channels;
    if (outCount && count > outCount) count = outCount;
    for (uint32_t c = 0; c < count; ++c) {
        bool step;
        const uint32_t code = r.Descriptor(first + c, &step);
        // The list must be in ascending order, because it moves on only after a match. Channels
        // not listed still advance the totals. Unless the list names the last channel walked, it
        // is read once past its final match, so it needs an end byte that equals no later channel.
        if (list && *list != c) {
            r.Advance(code);
            continue;
        }
        if (list) ++list;
        out[c] = r.Decode(code, step);
        r.Advance(code);
    }
}

float* RyAnimSampleItemAt(const RyAnimData* anim, int32_t item, float time, const uint8_t* list, float* out)
{
    uint32_t limit = 0;
    if (!out) {
        out = RyAnimDefaultPose()->channels;
        limit = kDefaultSlots;
    }
    // Time here counts from 1, so 1.0 samples the animation at 0. RyCurveSetSample passes its time
    // on unshifted.
    RyAnimSampleItem(anim, time - 1.0f, out, item, list, limit);
    return out;
}

void RyAnimEvalJointMatrix(const RyAnimData* anim, int32_t joint, float time, float* out, float* outAlpha,
                           float* scratch)
{
    if (!anim) {
        Identity(out);
        if (outAlpha) *outAlpha = 1.0f;
        return;
    }
    const uint32_t c = anim->word12;
    // The rotation, scale and alpha channels an item lacks read as 0, 1 and 1.
    float local[10] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
    uint32_t limit = 0;
    if (!scratch) {
        scratch = RyAnimDefaultPose()->channels;
        limit = kDefaultSlots;
    }
    RyAnimSampleItem(anim, time - 1.0f, scratch, joint, nullptr, limit);
    // Channels the item lacks, or that the limit cut off, keep the defaults set above.
    const uint32_t have = limit && c > limit ? limit : c;
    for (uint32_t i = 0; i < 10 && i < have; ++i) local[i] = scratch[i];
    const uint8_t mask = joint >= 0 ? anim->masks.U8(static_cast<uint64_t>(joint)) : 0;
    if (mask & RY_ANIM_MASK_ROTATION)
        RyMtxRotateXYZ16(out, RyRadiansToAngle16(local[3]), RyRadiansToAngle16(local[4]), RyRadiansToAngle16(local[5]));
    else
        Identity(out);
    if (mask & RY_ANIM_MASK_SCALE)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) out[4 * r + k] *= local[6 + r];
    if (outAlpha) {
        float a = 1.0f;
        if (c > 9) {
            // The factor makes nearly opaque values fully opaque: 0.995 becomes 1.005 and is
            // clamped to 1.
            a = 1.01f * local[9];
            a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        }
        *outAlpha = a;
    }
    // Translation comes after the scaling, so it is not scaled, and before the flip, so its z is
    // mirrored too.
    for (int i = 0; i < 3; ++i) out[12 + i] += local[i];
    RyMtxFlipZ(out);
}

bool RySceneAnimViewInit(RySceneAnimView* v, const RyAnimCurveSet* c)
{
    *v = RySceneAnimView{};
    if (!c) return false;
    RyAnimData& d = v->data;
    d.tag = c->tag;
    d.jointCount = c->jointCount;
    d.keyCount = c->keyCount;
    d.groupStride = c->groupStride;
    d.frameCount = c->frameCount;
    d.word12 = c->viewFlag;
    d.startFrame = c->startFrame;
    d.bytes16[0] = c->bytes[0];
    d.bytes16[1] = c->bytes[1];
    d.relocated = c->bytes[2];
    d.flags = c->bytes[3];
    std::memcpy(&d.constOffset, &c->constOffset, 4);
    std::memcpy(&d.constScale, &c->constScale, 4);
    auto span = [](const auto& array, uint32_t elementBytes) {
        return RyLoadedBlock{reinterpret_cast<uint8_t*>(array.data), array.data ? array.count * elementBytes : 0};
    };
    d.pairs = span(c->params, 8);
    d.constants = c->constants.count ? span(c->constants, 2) : span(c->codes, 2);
    d.codes = span(c->codes, 2);
    d.stream = c->streamSize ? RyLoadedBlock{c->stream, c->streamSize} : RyLoadedBlock{};
    d.masks = span(c->channelMask, 1);
    v->length = c->length ? c->length : static_cast<uint16_t>(c->frameCount + c->startFrame - 2);
    // Items are read through the checked spans; the joint walk needs the check.
    RyAnimData checkedCopy = d;
    // The check runs on a copy, so anything it changes there stays out of the view; just its
    // verdict is kept.
    const bool whole = RyAnimDataCheck(&checkedCopy);
    d.checked = whole;
    return true;
}

void RyAnimJointMatrixAt(RySceneAnimView* view, int32_t joint, float time, float* matrix, float* opacity)
{
    float scratch[64];
    const RyAnimData* anim = view ? &view->data : nullptr;
    // An item with more than 64 channels would overrun scratch, so it goes through the default
    // pose instead.
    if (anim && anim->word12 > 64) {
        RyAnimEvalJointMatrix(anim, joint, time, matrix, opacity, nullptr);
        return;
    }
    RyAnimEvalJointMatrix(anim, joint, time, matrix, opacity, scratch);
}

void RyCurveSetSample(RyAnimCurveSet* curveSet, int32_t item, float t, float* out)
{
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    RySceneAnimView view;
    if (!RySceneAnimViewInit(&view, curveSet)) return;
    float values[64] = {};
    RyAnimSampleItem(&view.data, t, values, item, nullptr, 64);
    for (int i = 0; i < 4; ++i) out[i] = values[i];
}
