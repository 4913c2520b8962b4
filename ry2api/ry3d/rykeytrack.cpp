/*
 * Samples key-track animations held in one loaded block and turns a joint's channels into a local
 * matrix. A record is checked once by RyKeyTrackFromBlock, a time becomes a key position through
 * RyAnimGetKeyPos, and that one position then serves the channels read at that time.
 * RyKeyTrackValue returns a constant or hands a curve to RyCurveEval, which finds the key pair by
 * counting presence bits and blends the two keys. RyJointEvalKeyTrack builds rotation, scale,
 * translation and pivot correction in that order and flips z last.
 */
#include "ry2api/ry3d/rykeytrack.h"

#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

namespace {

inline int8_t S8(const RyLoadedBlock& b, uint64_t at) { return static_cast<int8_t>(b.U8(at)); }
// The cast keeps the sign, so 0xFFFF reads as -1; the record check relies on this to refuse
// negative counts.
inline int16_t S16(const RyLoadedBlock& b, uint64_t at) { return static_cast<int16_t>(b.U16(at)); }

// Cubic between two keys: u = 0 gives p0 and u = 1 gives p1. The tangents m0 and m1 are per unit
// of u, so callers multiply a per-frame slope by the key span first.
inline float Hermite(float p0, float p1, float m0, float m1, float u)
{
    const float d = p0 - p1;
    return (((2 * d + m0 + m1) * u - 3 * d - 2 * m0 - m1) * u + m0) * u + p0;
}

// Keys on or before the position: keys-before of the block plus the presence
// bits up to the position's bit.
uint32_t KeyIndex(const RyLoadedBlock& b, uint32_t bits, uint32_t before, const RyAnimKeyPos& pos)
{
    const uint64_t block = pos.block < 0 ? 0 : static_cast<uint64_t>(pos.block);
    const uint32_t word = b.U32(bits + 4 * block);
    uint32_t i = b.U16(before + 2 * block);
    const uint32_t byteIndex = pos.byteIndex & 3;
    // Whole bytes below the position's byte count in full, then the mask trims the last one. With
    // keys on frames 1, 5 and 9 the word is 0x111; at frame 6 the byte is 0 and the mask 0x3F,
    // which leaves two keys.
    for (uint32_t k = 0; k < byteIndex; ++k) i += static_cast<uint32_t>(__builtin_popcount((word >> (8 * k)) & 0xFF));
    i += static_cast<uint32_t>(__builtin_popcount((word >> (8 * byteIndex)) & pos.mask & 0xFF));
    return i;
}

} // namespace

void RyAnimKeyPosFor(float endFrame, int32_t blockCount, float time, RyAnimKeyPos* pos)
{
    if (time >= endFrame) {
        if (endFrame == 1.0f) {
            *pos = {1.0f, 1.0f, 0, 1, 0, 0};
            return;
        }
        // Stays just inside the last frame: time 70 with end frame 64 becomes 63.99, which still
        // lies on frame 63's bit.
        time = endFrame - 0.01f;
    }
    if (!(time >= 1.0f)) time = 1.0f; // NaN as well
    // Keeps the conversion to int32_t below in range when the end frame is huge.
    if (time > 2.0e9f) time = 2.0e9f;
    // Frames count from 1, so frames 1 to 32 fall in block 0 and frame 33 opens block 1.
    int32_t block = (static_cast<int32_t>(time) - 1) >> 5;
    if (block >= blockCount) block = blockCount - 1;
    if (block < 0) block = 0;
    pos->time = time;
    pos->block = block;
    // Counts from 1 within the block: time 40 in block 1 gives 8. When the block was limited to
    // the count, this can exceed 32: time 150 with two blocks gives 118.
    pos->blockTime = time - 32.0f * static_cast<float>(block);
    const int32_t bit = static_cast<int32_t>(std::floor(pos->blockTime)) - 1;
    pos->bit = bit;
    pos->byteIndex = static_cast<uint32_t>(bit / 8) & 255;
    // Bits of the byte up to and including the position's frame: bit 7 gives 0xFF, bit 30 gives
    // 0x7F in byte 3. A key on the current frame therefore counts as reached.
    pos->mask = bit < 0 ? 0 : ((1u << ((bit % 8) + 1)) - 1) & 255;
}

void RyAnimGetKeyPos(const RyKeyTrackAnim* anim, float time, RyAnimKeyPos* pos)
{
    // Without an animation the end frame is 1 with one block, so any time yields frame 1.
    RyAnimKeyPosFor(anim ? anim->endFrame : 1.0f, anim ? anim->blockCount : 1, time, pos);
}

void RyAnimGetKeyPos(const RyAnimData* anim, float time, RyAnimKeyPos* pos)
{
    // A key-track animation needs the full position; a null animation takes the same way and gets
    // frame 1.
    if (!anim || anim->keyTrack) {
        RyAnimGetKeyPos(anim ? anim->keyTrack : nullptr, time, pos);
        return;
    }
    const float end = static_cast<float>(anim->frameCount);
    // The lower limit is applied second, so a frame count of 0 or 1 still ends at time 1.
    if (time >= end) time = end - 0.01f;
    if (!(time >= 1.0f)) time = 1.0f;
    pos->time = time;
}

bool RyKeyTrackFromBlock(const RyLoadedBlock& b, uint32_t offset, RyKeyTrackAnim* out)
{
    *out = RyKeyTrackAnim{};
    if (!b.Has(offset, RY_KEYTRACK_HEADER)) return false;
    RyKeyTrackAnim a;
    // The view keeps a pointer to the block and copies no tables, so the block must outlive it.
    a.block = &b;
    a.offset = offset;
    a.endFrame = b.F32(offset + RY_KEYTRACK_END);
    a.itemCount = S16(b, offset + RY_KEYTRACK_ITEMS);
    a.channelCount = S16(b, offset + RY_KEYTRACK_CHANNELS);
    a.blockCount = S16(b, offset + RY_KEYTRACK_BLOCKS);
    a.words = b.U32(offset + RY_KEYTRACK_WORDS);
    a.kinds = b.U32(offset + RY_KEYTRACK_KINDS);
    a.masks = b.U32(offset + RY_KEYTRACK_MASKS);
    if (a.itemCount < 0 || a.channelCount < 0 || a.blockCount < 1) return false;
    // Widened to 64 bits before multiplying, so the size checks below see the true product.
    const uint64_t n = static_cast<uint64_t>(a.itemCount) * static_cast<uint64_t>(a.channelCount);
    if (n && (!a.words || !a.kinds || !b.Has(a.words, 4 * n) || !b.Has(a.kinds, n))) return false;
    // The mask table is optional: offset 0 means there is none.
    if (a.itemCount && a.masks && !b.Has(a.masks, static_cast<uint64_t>(a.itemCount))) return false;
    const uint64_t blocks = static_cast<uint64_t>(a.blockCount);
    for (uint64_t c = 0; c < n; ++c) {
        // Kind 0 stores the value in the word itself, so there is no curve to check.
        if (b.U8(a.kinds + c) == 0) continue;
        const uint32_t curve = b.U32(a.words + 4 * c);
        if (!curve || !b.Has(curve, 12)) return false;
        const uint32_t bits = b.U32(curve), before = b.U32(curve + 4), data = b.U32(curve + 8);
        if (!bits || !b.Has(bits, 4 * blocks) || !before || !b.Has(before, 2 * blocks)) return false;
        if (!b.Has(data, 0)) return false;
    }
    *out = a;
    return true;
}

float RyCurveEval(const RyLoadedBlock& b, uint32_t curve, const RyAnimKeyPos& pos, int32_t code)
{
    if (!b.Has(curve, 12)) return 0.0f;
    const uint32_t bits = b.U32(curve), before = b.U32(curve + 4);
    const uint64_t data = b.U32(curve + 8);
    // Code 4 has no key values: the presence bit of the current frame is the result. At time 5.2
    // bit 4 decides between 1 and 0.
    if (code == 4) {
        const uint32_t word = b.U32(bits + 4ull * static_cast<uint32_t>(pos.block < 0 ? 0 : pos.block));
        const int32_t bit = (static_cast<int32_t>(std::floor(pos.blockTime)) - 1) & 31;
        return (word >> bit) & 1 ? 1.0f : 0.0f;
    }
    if (code < 1 || code > 6) return 0.0f;
    const uint32_t i = KeyIndex(b, bits, before, pos);
    // Before the first key the first key's value holds.
    const uint64_t a = i ? i - 1 : 0, n = i ? i : 0;
    const float t = pos.time;
    switch (code) {
    case 1: {
        // Keys of 16 bytes: frame, inverse span, value, tangent. With frames 1 and 5, time 3 gives
        // u = 2 * 0.25 = 0.5.
        const uint64_t A = data + 16 * a, B = data + 16 * n;
        if (!i) return b.F32(A + 8);
        const float fa = b.F32(A), fb = b.F32(B);
        const float span = fb - fa;
        const float u = (t - fa) * b.F32(A + 4);
        return Hermite(b.F32(A + 8), b.F32(B + 8), span * b.F32(A + 12), span * b.F32(B + 12), u);
    }
    case 2: {
        // Two scales precede 4-byte keys: signed 16-bit value, signed 8-bit tangent, 8-bit frame.
        // The frames count from 0, hence the t - 1 below.
        const float tanScale = b.F32(data), valScale = b.F32(data + 4);
        const uint64_t A = data + 8 + 4 * a, B = data + 8 + 4 * n;
        const float pa = static_cast<float>(S16(b, A)) * valScale;
        if (!i) return pa;
        const float fa = b.U8(A + 3), fb = b.U8(B + 3), span = fb - fa;
        // Two keys on one frame give u = 0 and so the first key's value, without dividing by zero.
        const float u = (t - 1.0f - fa) * (span != 0.0f ? 1.0f / span : 0.0f);
        return Hermite(pa, static_cast<float>(S16(b, B)) * valScale, static_cast<float>(S8(b, A + 2)) * tanScale * span,
                       static_cast<float>(S8(b, B + 2)) * tanScale * span, u);
    }
    // Stepped: the value holds until the next key, and the second half of the 8-byte key is not
    // read.
    case 3: return b.F32(data + 8 * a);
    case 5: {
        const float tanScale = b.F32(data), valScale = b.F32(data + 4), valOffset = b.F32(data + 8);
        const uint64_t A = data + 12 + 6ull * i, B = A + 6;
        const float fa = b.U16(A + 4), fb = b.U16(B + 4), span = fb - fa;
        const float pa = static_cast<float>(S16(b, A)) * valScale + valOffset;
        // Returning here keeps the division below away from a zero span.
        if (span == 0.0f) return pa;
        const float u = (t - 1.0f - fa) / span;
        return Hermite(pa, static_cast<float>(S16(b, B)) * valScale + valOffset,
                       static_cast<float>(S8(b, A + 2)) * tanScale * span, static_cast<float>(S8(b, B + 2)) * tanScale * span, u);
    }
    // Only code 6 arrives here, given the range check above. Its frame bytes are multiplied by a
    // scale from the header.
    default: {
        const float tanScale = b.F32(data), valScale = b.F32(data + 4), valOffset = b.F32(data + 8),
                    frameScale = b.F32(data + 12);
        const uint64_t A = data + 16 + 4 * a, B = data + 16 + 4 * n;
        const float pa = static_cast<float>(S16(b, A)) * valScale + valOffset;
        if (!i) return pa;
        const float fa = static_cast<float>(b.U8(A + 3)) * frameScale;
        float fb = static_cast<float>(b.U8(B + 3)) * frameScale;
        // Scaled frames can coincide; widening the span to one frame keeps the division defined.
        if (fb == fa) fb = fa + 1.0f;
        const float span = fb - fa;
        const float u = (t - 1.0f - fa) / span;
        return Hermite(pa, static_cast<float>(S16(b, B)) * valScale + valOffset,
                       static_cast<float>(S8(b, A + 2)) * tanScale * span, static_cast<float>(S8(b, B + 2)) * tanScale * span, u);
    }
    }
}

float RyAnimTrackEval(const RyLoadedBlock& b, uint32_t curve, const RyAnimKeyPos& pos, int32_t code)
{
    return RyCurveEval(b, curve, pos, code);
}

float RyKeyTrackValue(const RyKeyTrackAnim& a, uint32_t index, const RyAnimKeyPos& pos)
{
    if (!a.block || !a.words) return 0.0f;
    const RyLoadedBlock& b = *a.block;
    // Read as signed, so a kind byte of 0x80 or more turns negative and RyCurveEval returns 0 for
    // it.
    const int8_t kind = static_cast<int8_t>(b.U8(a.kinds + static_cast<uint64_t>(index)));
    const uint64_t word = a.words + 4ull * index;
    if (kind == 0) return b.F32(word);
    return RyCurveEval(b, b.U32(word), pos, kind);
}

// Channels 0 to 2 are translation, 3 to 5 rotation in radians, 6 to 8 scale. outScale must not be
// the parentScale array, because parentScale is read again after outScale is written.
void RyJointEvalKeyTrack(const RyKeyTrackAnim& a, uint32_t item, int8_t mask, const RyAnimKeyPos& pos,
                         const RyJointDef* joint, float* outScale, const float* parentScale, float* out,
                         const RyJointModifier* mod, float* outTranslation, float* outPivot)
{
    if (outTranslation) outTranslation[0] = outTranslation[1] = outTranslation[2] = 0.0f;
    if (outPivot) outPivot[0] = outPivot[1] = outPivot[2] = 0.0f;
    const uint32_t base = item * static_cast<uint32_t>(a.channelCount < 0 ? 0 : a.channelCount);
    // A record with fewer than nine channels reads 0 for those it lacks.
    auto channel = [&](uint32_t c) { return c < static_cast<uint32_t>(a.channelCount) ? RyKeyTrackValue(a, base + c, pos) : 0.0f; };
    // A null modifier leaves all flags clear, which guards each use of mod below.
    const uint8_t flags = mod ? mod->flags : 0;
    float angles[3] = {0.0f, 0.0f, 0.0f};
    if (mask & RY_ANIM_MASK_ROTATION)
        for (int i = 0; i < 3; ++i) angles[i] = channel(3 + static_cast<uint32_t>(i));
    float m[16];
    if ((mask & RY_ANIM_MASK_ROTATION) || (flags & RY_OVERRIDE_ROTATION)) {
        int32_t units[3];
        for (int i = 0; i < 3; ++i) {
            if (flags & RY_OVERRIDE_ROTATION) angles[i] += mod->rotation[i];
            units[i] = RyRadiansToAngle16(angles[i]);
            if ((flags & RY_OVERRIDE_ROTATION) && (flags & (RY_OVERRIDE_LIMIT_X << i))) {
                // Limits compare signed 16-bit angles, so 40000 units become -25536 before the
                // clamp.
                units[i] = static_cast<int16_t>(units[i] & 0xFFFF);
                if (units[i] > mod->angleMax[i]) units[i] = mod->angleMax[i];
                else if (units[i] < mod->angleMin[i]) units[i] = mod->angleMin[i];
            }
        }
        RyMtxRotateXYZ16(m, units[0], units[1], units[2]);
    } else {
        RyMtxSetIdentity(m);
    }
    if ((mask & RY_POSE_BIND_RELATIVE) && joint) RyMtxMul3x3(m, m, joint->bind);
    const bool scaled = (mask & RY_ANIM_MASK_SCALE) || (flags & RY_OVERRIDE_SCALE);
    if (scaled) {
        float s[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < 3; ++i) {
            if (mask & RY_ANIM_MASK_SCALE) s[i] = channel(6 + static_cast<uint32_t>(i));
            if (flags & RY_OVERRIDE_SCALE) s[i] += mod->scale[i];
        }
        // Scaling rows acts along the joint's own axes, before the rotation, since points multiply
        // the matrix from the left.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[4 * r + c] *= s[r];
        for (int i = 0; i < 3; ++i) outScale[i] = s[i] * parentScale[i];
    } else {
        for (int i = 0; i < 3; ++i) outScale[i] = parentScale[i];
    }
    if (mask & RY_POSE_REMOVE_PARENT_SCALE) {
        // One zero component clears all three factors, which avoids dividing by zero.
        const bool zero = parentScale[0] == 0.0f || parentScale[1] == 0.0f || parentScale[2] == 0.0f;
        float f[3];
        for (int i = 0; i < 3; ++i) f[i] = zero ? 0.0f : 1.0f / parentScale[i];
        // Columns are scaled here, so the division follows the rotation. Translation is added
        // later and is not divided.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) m[4 * r + c] *= f[c];
        for (int i = 0; i < 3; ++i) outScale[i] *= f[i];
    }
    float t[3];
    for (int i = 0; i < 3; ++i) t[i] = channel(static_cast<uint32_t>(i));
    // Taken before the modifier's offset is added, so the caller gets the track's own translation.
    if (outTranslation) outTranslation[0] = t[0], outTranslation[1] = t[1], outTranslation[2] = -t[2];
    if (flags & RY_OVERRIDE_TRANSLATION)
        for (int i = 0; i < 3; ++i) t[i] += mod->translation[i];
    for (int i = 0; i < 3; ++i) m[12 + i] += t[i];
    if (joint && (joint->flags & RY_JOINT_PIVOT)) {
        const float* p = joint->pivot;
        float corr[3];
        // How far rotation and scale move the pivot. Subtracting it leaves the pivot displaced by
        // the translation alone.
        for (int c = 0; c < 3; ++c) corr[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] - p[c];
        for (int c = 0; c < 3; ++c) m[12 + c] -= corr[c];
        if (outPivot) outPivot[0] = -corr[0], outPivot[1] = -corr[1], outPivot[2] = corr[2];
    }
    // Everything above works in the animation's convention, so the flip must come last.
    RyMtxFlipZ(m);
    std::memcpy(out, m, sizeof m);
}

void RyAnimJointEval(const RyKeyTrackAnim& a, uint32_t item, int8_t mask, const RyAnimKeyPos& pos,
                     const RyJointDef* joint, float* outScale, const float* parentScale, float* out,
                     const RyJointModifier* mod, float* outTranslation, float* outPivot)
{
    RyJointEvalKeyTrack(a, item, mask, pos, joint, outScale, parentScale, out, mod, outTranslation, outPivot);
}
