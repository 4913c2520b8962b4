/*
 * Checks the key-track sampler against small blocks built in memory. TrackBlock appends curves and
 * tables and then fills in the header, so the tests can sample by curve offset or open the whole
 * record. The cases run from time clamping through the curve encodings and the joint matrix to the
 * refusal of records whose tables lie outside the block. Expected values are worked out by hand or
 * built with the same matrix helpers the sampler uses.
 */
#include "ry2api/ry3d/rykeytrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A fixed-up key-track block built in memory: header at 0, then tables.
struct TrackBlock {
    // Reserving the header first means no table can get offset 0, which the record check treats as
    // a missing table.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(RY_KEYTRACK_HEADER, 0);

    uint32_t Add(const void* p, size_t n)
    {
        while (bytes.size() % 4) bytes.push_back(0);
        // Taken after the padding, so each table starts on a multiple of four.
        const uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return at;
    }
    template <typename T> uint32_t AddV(const std::vector<T>& v) { return Add(v.data(), v.size() * sizeof(T)); }
    // A curve: presence words, keys-before, key data.
    uint32_t Curve(const std::vector<uint32_t>& bits, const std::vector<uint8_t>& data)
    {
        std::vector<uint16_t> before;
        uint16_t n = 0;
        for (uint32_t w : bits) {
            // The running count is stored before the word's own bits are added: words with 3 and 2
            // keys give 0 and 3.
            before.push_back(n);
            n = static_cast<uint16_t>(n + __builtin_popcount(w));
        }
        const uint32_t b = AddV(bits), k = AddV(before);
        // A curve without key data still gets four zero bytes, so its data offset has something to
        // point to.
        const uint32_t d = data.empty() ? Add("\0\0\0", 4) : AddV(data);
        const uint32_t rec[3] = {b, k, d};
        return Add(rec, sizeof rec);
    }
    // Appends its tables before writing the fields, because the fields hold their offsets.
    void Header(float end, int16_t items, int16_t channels, int16_t blocks, const std::vector<uint32_t>& words,
                const std::vector<uint8_t>& kinds, const std::vector<uint8_t>& masks)
    {
        const uint32_t w = AddV(words), k = AddV(kinds), m = AddV(masks);
        std::memcpy(&bytes[0], &end, 4);
        std::memcpy(&bytes[4], &items, 2);
        std::memcpy(&bytes[6], &channels, 2);
        std::memcpy(&bytes[8], &blocks, 2);
        std::memcpy(&bytes[12], &w, 4);
        std::memcpy(&bytes[16], &k, 4);
        std::memcpy(&bytes[20], &m, 4);
    }
    // Points into the byte vector, so take it after the last Add: growth may move the storage and
    // changes the size.
    RyLoadedBlock Block() { return {bytes.data(), static_cast<uint32_t>(bytes.size())}; }
};

// Appends the raw bytes without padding, so the order and types of the calls define the packed key
// layout.
template <typename T> void Push(std::vector<uint8_t>& v, T x)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&x);
    v.insert(v.end(), p, p + sizeof x);
}

// A constant channel stores its float directly in the channel word, so the test needs its bit
// pattern.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(AnimKeyPos, TimesClampAndLocateTheirFrameBit)
{
    // The expected position lists time, block time, block, mask, byte index and bit, in the order
    // of the struct's fields.
    struct Case {
        float end;
        int32_t blocks;
        float time;
        RyAnimKeyPos want;
    } cases[] = {
        {64, 2, 0.5f, {1.0f, 1.0f, 0, 0x01, 0, 0}},
        {64, 2, 40.0f, {40.0f, 8.0f, 1, 0xFF, 0, 7}},
        {64, 2, 33.0f, {33.0f, 1.0f, 1, 0x01, 0, 0}},
        {64, 2, 70.0f, {63.99f, 31.99f, 1, 0x7F, 3, 30}},
        {1, 1, 5.0f, {1.0f, 1.0f, 0, 1, 0, 0}},
        {200, 2, 150.0f, {150.0f, 118.0f, 1, 0x3F, 14, 117}}, // block limited to the count
    };
    for (const Case& c : cases) {
        RyAnimKeyPos p;
        RyAnimKeyPosFor(c.end, c.blocks, c.time, &p);
        // The clamped end of 63.99 is not exact in a float, so times are compared with a tolerance
        // while the integer fields must match.
        EXPECT_NEAR(p.time, c.want.time, 1e-4f) << c.time;
        EXPECT_NEAR(p.blockTime, c.want.blockTime, 1e-4f) << c.time;
        EXPECT_EQ(p.block, c.want.block) << c.time;
        EXPECT_EQ(p.mask, c.want.mask) << c.time;
        EXPECT_EQ(p.byteIndex, c.want.byteIndex) << c.time;
        EXPECT_EQ(p.bit, c.want.bit) << c.time;
    }
}

TEST(AnimKeyPos, CompressedAnimationsOnlyClampTheTime)
{
    RyAnimData d;
    d.tag = RY_ANIM_TAG | '7';
    d.frameCount = 30;
    d.startFrame = 5;
    // Distinct starting values reveal any field that gets written besides the time.
    RyAnimKeyPos p{-1, -2, -3, 4, 5, 6};
    for (auto [in, want] : {std::pair{0.5f, 1.0f}, {12.0f, 12.0f}, {30.0f, 29.99f}, {99.0f, 29.99f}}) {
        RyAnimGetKeyPos(&d, in, &p);
        EXPECT_NEAR(p.time, want, 1e-5f) << in;
    }
    // Still the starting values, after four calls on the same position.
    EXPECT_EQ(p.blockTime, -2.0f);
    EXPECT_EQ(p.block, -3);
}

TEST(CurveEval, EncodingsOnAndBetweenKeys)
{
    TrackBlock tb;
    // Keys on frames 1, 5 and 9.
    const uint32_t bits = (1u << 0) | (1u << 4) | (1u << 8);
    std::vector<uint8_t> k1;
    const float frames[3] = {1, 5, 9}, values[3] = {2.0f, 6.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        Push(k1, frames[i]);
        // Code 1 reads a stored inverse span: 0.25 between frames 1 and 5. The last key stores 0,
        // which keeps u at 0 and returns that key's value.
        Push(k1, i < 2 ? 1.0f / (frames[i + 1] - frames[i]) : 0.0f);
        Push(k1, values[i]);
        Push(k1, 0.0f);
    }
    const uint32_t c1 = tb.Curve({bits}, k1);
    std::vector<uint8_t> k2;
    // Tangent scale, then value scale. Values are stored times 4, so 6 becomes 24 and 24 * 0.25
    // reads back as 6.
    Push(k2, 0.5f), Push(k2, 0.25f);
    for (int i = 0; i < 3; ++i) {
        Push(k2, static_cast<int16_t>(values[i] * 4)), Push(k2, static_cast<int8_t>(0)),
            Push(k2, static_cast<uint8_t>(frames[i] - 1));
    }
    const uint32_t c2 = tb.Curve({bits}, k2);
    std::vector<uint8_t> k3;
    // Code 3 keys are 8 bytes with the value first; the zero only fills the second half.
    for (float v : values) Push(k3, v), Push(k3, 0.0f);
    const uint32_t c3 = tb.Curve({bits}, k3);
    const uint32_t c4 = tb.Curve({bits}, {});
    std::vector<uint8_t> k6;
    // Tangent scale, value scale, value offset and frame scale: a stored 3 reads as 3 * 1 + 10 =
    // 13.
    Push(k6, 0.0f), Push(k6, 1.0f), Push(k6, 10.0f), Push(k6, 0.0f); // frame scale 0: every frame equal
    Push(k6, static_cast<int16_t>(3)), Push(k6, static_cast<int8_t>(0)), Push(k6, static_cast<uint8_t>(0));
    // Frame byte 7 times scale 0 is 0, the same as the first key's frame.
    Push(k6, static_cast<int16_t>(5)), Push(k6, static_cast<int8_t>(0)), Push(k6, static_cast<uint8_t>(7));
    const uint32_t c6 = tb.Curve({(1u << 0) | (1u << 4)}, k6);
    tb.Header(20, 1, 1, 1, {0}, {0}, {0});
    RyLoadedBlock b = tb.Block();
    // Goes through RyAnimKeyPosFor, so the presence bits select the keys just as they do for a
    // real animation.
    auto at = [&](uint32_t curve, int code, float t) {
        RyAnimKeyPos p;
        RyAnimKeyPosFor(20, 1, t, &p);
        return RyCurveEval(b, curve, p, code);
    };
    for (int code : {1, 2}) {
        const uint32_t c = code == 1 ? c1 : c2;
        EXPECT_FLOAT_EQ(at(c, code, 1.0f), 2.0f) << code;
        EXPECT_FLOAT_EQ(at(c, code, 5.0f), 6.0f) << code;
        EXPECT_FLOAT_EQ(at(c, code, 9.0f), -1.0f) << code;
        EXPECT_NEAR(at(c, code, 3.0f), 4.0f, 1e-5f) << code; // flat tangents: smoothstep midpoint
    }
    // Time 8.5 lies on frame 8, before the key on frame 9, so the value from frame 5 still holds.
    EXPECT_FLOAT_EQ(at(c3, 3, 8.5f), 6.0f);
    EXPECT_EQ(at(c4, 4, 5.2f), 1.0f);
    // Frame 6 has no presence bit, and code 4 does not hold the earlier one.
    EXPECT_EQ(at(c4, 4, 6.0f), 0.0f);
    // Codes outside 1 to 6 give 0 even on a well-formed curve.
    EXPECT_EQ(at(c1, 9, 5.0f), 0.0f);
    EXPECT_EQ(at(c1, 0, 5.0f), 0.0f);
    // Code 6 with both frames scaled to 0: the span widens to one frame.
    EXPECT_NEAR(at(c6, 6, 1.5f), 10.0f + 3.0f + (5.0f - 3.0f) * 0.5f, 1e-5f);
    // Outside the block a curve reads nothing.
    EXPECT_EQ(RyCurveEval(b, b.size - 4, RyAnimKeyPos{1, 1, 0, 1, 0, 0}, 1), 0.0f);

    // Two keys on one frame under code 2 give A's value.
    TrackBlock same;
    std::vector<uint8_t> ks;
    Push(ks, 0.0f), Push(ks, 1.0f);
    Push(ks, static_cast<int16_t>(7)), Push(ks, static_cast<int8_t>(0)), Push(ks, static_cast<uint8_t>(2));
    Push(ks, static_cast<int16_t>(9)), Push(ks, static_cast<int8_t>(0)), Push(ks, static_cast<uint8_t>(2));
    // The presence bits mark frames 3 and 4 while both frame bytes say 2, so the pair has a span
    // of 0.
    const uint32_t cs = same.Curve({(1u << 2) | (1u << 3)}, ks);
    same.Header(20, 1, 1, 1, {0}, {0}, {0});
    RyAnimKeyPos p;
    // Frame 3 reaches the first of the two bits, which makes the key with value 7 the left one.
    RyAnimKeyPosFor(20, 1, 3.0f, &p);
    EXPECT_FLOAT_EQ(RyCurveEval(same.Block(), cs, p, 2), 7.0f);
}

TEST(JointEvalKeyTrack, ConstantsModifiersLimitsAndPivot)
{
    // One joint of nine constant channels.
    TrackBlock tb;
    // Translation 1, 2, 3, a quarter turn about z and scale 2, in channel order; the joint mask
    // then decides whether rotation and scale are used.
    std::vector<uint32_t> words = {FloatBits(1), FloatBits(2), FloatBits(3), FloatBits(0), FloatBits(0),
                                   FloatBits(1.5707964f), FloatBits(2), FloatBits(2), FloatBits(2)};
    tb.Header(10, 1, 9, 1, words, std::vector<uint8_t>(9, 0), {0});
    RyLoadedBlock b = tb.Block();
    RyKeyTrackAnim a;
    ASSERT_TRUE(RyKeyTrackFromBlock(b, 0, &a));
    RyAnimKeyPos pos;
    RyAnimGetKeyPos(&a, 2.0f, &pos);
    RyJointDef def{};
    // Elements 0, 5, 10 and 15 form the diagonal, so the bind matrix starts as identity.
    for (int i = 0; i < 4; ++i) def.bind[5 * i] = 1.0f;
    const float one[3] = {1, 1, 1};
    float scale[3], m[16], t[3], pv[3];

    // No rotation channels, no modifier: identity rotation, translation kept.
    RyJointEvalKeyTrack(a, 0, 0, pos, &def, scale, one, m, nullptr, t, pv);
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[5], 1.0f);
    // The track's z of 3 comes out negated by the final flip.
    EXPECT_FLOAT_EQ(m[14], -3.0f);
    EXPECT_FLOAT_EQ(t[2], -3.0f);
    EXPECT_EQ(scale[0], 1.0f);

    // The bind rotation under 0x20.
    RyMtxRotateXYZ16(def.bind, 0, 0, 16384);
    // Without the rotation mask the channel's quarter turn is ignored, so the result shows the
    // bind rotation alone.
    RyJointEvalKeyTrack(a, 0, RY_POSE_BIND_RELATIVE, pos, &def, scale, one, m, nullptr, nullptr, nullptr);
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);

    // Limits read 40000 units as -25536, then clamp.
    RyJointOverride mod{};
    mod.flags = RY_OVERRIDE_ROTATION | (RY_OVERRIDE_LIMIT_X << 2);
    // The channel's quarter turn is subtracted because the modifier adds to it; the sum is about
    // 40000.5 units.
    mod.rotation[2] = 40000.5f / 10430.378f - 1.5707964f;
    mod.angleMax[2] = 32767;
    // Above the wrapped -25536, so the result is raised to -20000.
    mod.angleMin[2] = -20000;
    RyJointEvalKeyTrack(a, 0, RY_ANIM_MASK_ROTATION, pos, nullptr, scale, one, m, &mod, nullptr, nullptr);
    float want[16];
    RyMtxRotateXYZ16(want, 0, 0, -20000);
    RyMtxFlipZ(want);
    // Stops before the last row, where the joint has a translation and the expected matrix does
    // not.
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], want[i], 1e-6f) << i;
    // With the minimum below -25536, the wrapped angle passes unchanged.
    mod.angleMin[2] = -30000;
    RyJointEvalKeyTrack(a, 0, RY_ANIM_MASK_ROTATION, pos, nullptr, scale, one, m, &mod, nullptr, nullptr);
    RyMtxRotateXYZ16(want, 0, 0, -25536);
    RyMtxFlipZ(want);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], want[i], 1e-6f) << i;

    // Scale, zero parent scale under 0x10.
    const float zero[3] = {1, 0, 1};
    // Only y of the parent scale is zero, yet the whole 3x3 part and the accumulated scale must
    // vanish.
    RyJointEvalKeyTrack(a, 0, RY_ANIM_MASK_SCALE | RY_POSE_REMOVE_PARENT_SCALE, pos, nullptr, scale, zero, m, nullptr,
                        nullptr, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m[4 * r + c], 0.0f);
    EXPECT_EQ(scale[0], 0.0f);

    // The pivot stays where it is under rotation and scale.
    RyJointDef piv{};
    piv.flags = RY_JOINT_PIVOT;
    piv.pivot[0] = 4, piv.pivot[1] = -1, piv.pivot[2] = 2;
    RyJointEvalKeyTrack(a, 0, RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_SCALE, pos, &piv, scale, one, m, nullptr, nullptr, pv);
    RyMtxFlipZ(m); // back to the animation's convention
    float p[3];
    // Sends the pivot through the matrix as a row vector, the same order the sampler uses for its
    // correction.
    for (int c = 0; c < 3; ++c) p[c] = piv.pivot[0] * m[c] + piv.pivot[1] * m[4 + c] + piv.pivot[2] * m[8 + c] + m[12 + c];
    // Pivot plus translation: 4 + 1, -1 + 2 and 2 + 3. The quarter turn and the scale of 2 leave
    // no trace.
    EXPECT_NEAR(p[0], 4.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(p[1], -1.0f + 2.0f, 1e-5f);
    EXPECT_NEAR(p[2], 2.0f + 3.0f, 1e-5f);
}

TEST(KeyTrackCheck, RecordsWithTablesOutsideAreRefused)
{
    TrackBlock tb;
    // One block with one key, and 16 zero bytes that hold a single code 1 key.
    const uint32_t c = tb.Curve({1u}, std::vector<uint8_t>(16, 0));
    tb.Header(10, 1, 1, 1, {c}, {1}, {0});
    RyKeyTrackAnim a;
    EXPECT_TRUE(RyKeyTrackFromBlock(tb.Block(), 0, &a));
    for (uint32_t field : {RY_KEYTRACK_WORDS, RY_KEYTRACK_KINDS}) {
        // A fresh copy per field, so each refusal comes from a single bad offset.
        TrackBlock bad = tb;
        const uint32_t far = 0xFFFF00;
        std::memcpy(&bad.bytes[field], &far, 4);
        EXPECT_FALSE(RyKeyTrackFromBlock(bad.Block(), 0, &a)) << field;
    }
    TrackBlock blocks = tb;
    // 3000 blocks would need 12000 bytes of presence words, far more than this block holds,
    // although the offsets are unchanged.
    const int16_t many = 3000;
    std::memcpy(&blocks.bytes[RY_KEYTRACK_BLOCKS], &many, 2);
    EXPECT_FALSE(RyKeyTrackFromBlock(blocks.Block(), 0, &a));
}

} // namespace
