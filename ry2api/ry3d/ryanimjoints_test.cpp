/*
 * Checks item sampling, joint posing, blends, locators and angle conversion against small
 * animations built in memory. Compressed records come from TestAnimWriter, key-track records from
 * KeyTrackFixture, and Chain supplies a skeleton whose joints each hang from the one before.
 * Output buffers are often filled with a marker value first, so that a test can tell an untouched
 * element from a written one. The full-decode setting and the override hook are global, so the
 * tests that depend on them set them first.
 */
#include "ry2api/ry3d/ryanimjoints.h"

#include "sample/writers/RyAnimWriter.h"
#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/ry3d/ryskeleton.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Items of nine channels: translation, rotation, scale in the flat layout.
TestAnimSpec ItemSpec(uint8_t flags)
{
    TestAnimSpec s;
    // One key per frame, so a time counted from 0 is also a key position: 2.5 lies halfway between
    // keys 2 and 3.
    s.keyCount = 5;
    s.frameCount = 5;
    s.flags = flags;
    for (int i = 0; i < 2; ++i) {
        TestAnimJoint j;
        j.mask = RY_ANIM_MASK_TRANSLATION | RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_SCALE;
        // Rises by 10 per key, which makes interpolation (25 at time 2.5) easy to tell from
        // holding a key (20).
        j.c[0] = {11, {0, 10, 20, 30, 40}};
        j.c[1] = {6, {1, 2, 3, 4, 5}, 0.05f, 0.0f};
        j.c[2] = {7, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, 0.001f, 0.0f};
        j.c[3] = {11, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}};
        // In the expectations below, channels with code 14 read as 0 and those with code 15 as 1.
        j.c[4] = {14};
        j.c[5] = {14};
        j.c[6] = {15};
        j.c[7] = {15};
        j.c[8] = {15};
        s.joints.push_back(j);
    }
    return s;
}

RyAnimData Items(TestAnimWriter& w, uint16_t channels = 9)
{
    // Puts the channel count into the record before it is parsed, so that its joints are read as
    // flat items.
    w.Put16(12, channels);
    RyAnimData d;
    EXPECT_TRUE(RyAnimDataFromBlock(w.Block(), 0, &d));
    return d;
}

// Samples both items at the same time, one with a stepped channel and one without, then through a
// channel list and through the form that counts frames from 1.
TEST(AnimItems, ChannelsListsAndSteppedChannels)
{
    TestAnimSpec spec = ItemSpec(RY_ANIM_FLAG_SHORT_CODES);
    // Code 11 as before with the top bit added, on item 1 only; item 0 keeps interpolating and
    // serves as the comparison.
    spec.joints[1].c[0].code = 0x800B; // stepped
    TestAnimWriter w(spec);
    RyAnimData d = Items(w);
    float out[9];
    // -1 is not a value that this item yields, so a channel left unwritten would show.
    for (float& v : out) v = -1.0f;
    RyAnimSampleItem(&d, 2.5f, out, 1, nullptr);
    EXPECT_FLOAT_EQ(out[0], 20.0f); // held at key 2
    EXPECT_NEAR(out[1], 3.5f, 0.05f);
    EXPECT_NEAR(out[2], 1.75f, 0.002f);
    EXPECT_NEAR(out[3], 0.35f, 1e-6f);
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[8], 1.0f);
    RyAnimSampleItem(&d, 2.5f, out, 0, nullptr);
    EXPECT_FLOAT_EQ(out[0], 25.0f);

    // With the list {2} only out[2] is written, from the right data.
    float listed[9];
    for (float& v : listed) v = -1.0f;
    // Channel 2 alone, ended by 255. Channels 0 and 1 must still be stepped over correctly for
    // channel 2 to find its data.
    const uint8_t list[] = {2, 255};
    RyAnimSampleItem(&d, 2.5f, listed, 1, list);
    EXPECT_EQ(listed[0], -1.0f);
    EXPECT_EQ(listed[1], -1.0f);
    EXPECT_FLOAT_EQ(listed[2], out[2]);
    EXPECT_EQ(listed[3], -1.0f);

    // The At form samples one frame earlier.
    float at[9];
    // 3.5 - 1 = 2.5, so the result is the 25 seen above.
    RyAnimSampleItemAt(&d, 0, 3.5f, nullptr, at);
    EXPECT_FLOAT_EQ(at[0], 25.0f);
    // Without a buffer the default pose's slots are used, and their address is returned.
    EXPECT_NE(RyAnimSampleItemAt(&d, 0, 3.5f, nullptr, nullptr), nullptr);
}

// Covers the identity for a null animation, the alpha rule for a tenth channel, and the defaults
// with only nine.
TEST(AnimItems, JointMatrixAlphaAndNullAnimation)
{
    float m[16], alpha = 0.0f;
    RyAnimEvalJointMatrix(nullptr, 0, 1.0f, m, &alpha, nullptr);
    // Every fifth element of a 4x4 matrix is on the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(alpha, 1.0f);

    struct Case {
        float value;
        float alpha;
    } cases[] = {{0.99f, 0.9999f}, {0.991f, 1.0f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {0.5f, 0.505f}};
    // Alpha is 1.01 times the channel, clamped to 0 and 1: 0.99 gives 0.9999, 0.991 gives 1.00091
    // and so 1, and -0.2 gives 0.
    for (const Case& c : cases) {
        TestAnimSpec spec = ItemSpec(RY_ANIM_FLAG_F32_CONSTANTS);
        // A table of one constant, which code 16 below refers to.
        spec.f32Constants = {c.value};
        // A tenth channel: the next item's first code, here read as channel 9
        // of item 0 in a ten-channel layout.
        spec.joints[1].c[0] = {16};
        spec.keyCount = 1;
        TestAnimWriter w(spec);
        RyAnimData d = Items(w, 10);
        float scratch[10];
        RyAnimEvalJointMatrix(&d, 0, 1.0f, m, &alpha, scratch);
        EXPECT_NEAR(alpha, c.alpha, 1e-6f) << c.value;
    }
    // Nine channels: alpha 1; translation applied, mirrored in Z.
    TestAnimWriter w(ItemSpec(0));
    RyAnimData d = Items(w);
    RyAnimEvalJointMatrix(&d, 0, 1.0f, m, &alpha, nullptr);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    // The Z channel is 0.5 at the first key, and time 1 is that key; mirroring makes it -0.5. The
    // item's scale and rotation leave the translation alone.
    EXPECT_NEAR(m[14], -0.5f, 0.001f);
}

// A key-track record of `joints` joints, nine constant channels each.
struct KeyTrackFixture {
    // Owns the record. block points into it, so later edits must be made in place, without
    // resizing.
    std::vector<uint8_t> bytes;
    RyLoadedBlock block;
    // Storage that anim.keyTrack points to. A copied fixture would still point at the original's.
    RyKeyTrackAnim keyTrack;
    RyAnimData anim;

    // Lays the record out as header, values, one kind byte per channel, and one mask byte per
    // joint, noting where each table starts. The header can be filled in only after the tables,
    // once those offsets are known.
    KeyTrackFixture(int joints, const std::vector<std::array<float, 9>>& values, const std::vector<uint8_t>& masks)
    {
        bytes.assign(RY_KEYTRACK_HEADER, 0);
        const uint32_t words = static_cast<uint32_t>(bytes.size());
        for (int j = 0; j < joints; ++j)
            for (float v : values[static_cast<size_t>(j)]) {
                uint32_t u;
                std::memcpy(&u, &v, 4);
                // Values are stored low byte first.
                for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
            }
        const uint32_t kinds = static_cast<uint32_t>(bytes.size());
        // Zero kind bytes make the channels constant, so each has exactly one value word.
        bytes.resize(bytes.size() + 9 * static_cast<size_t>(joints), 0);
        const uint32_t maskAt = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), masks.begin(), masks.end());
        const float end = 10.0f;
        const int16_t n = static_cast<int16_t>(joints), c = 9, b = 1;
        std::memcpy(&bytes[0], &end, 4);
        std::memcpy(&bytes[4], &n, 2);
        std::memcpy(&bytes[6], &c, 2);
        std::memcpy(&bytes[8], &b, 2);
        std::memcpy(&bytes[12], &words, 4);
        std::memcpy(&bytes[16], &kinds, 4);
        std::memcpy(&bytes[20], &maskAt, 4);
        // Taken after the last insertion, since growing the vector may move its storage.
        block = {bytes.data(), static_cast<uint32_t>(bytes.size())};
        EXPECT_TRUE(RyAnimFromBlock(block, 0, &anim, &keyTrack));
    }
};

// Skeleton of n joints in a single line, with a joint map that sends each id to the joint of the
// same number. Tests may change defs afterwards to get another shape, because the skeleton points
// at them.
struct Chain {
    explicit Chain(int n) : defs(static_cast<size_t>(n))
    {
        for (int i = 0; i < n; ++i) {
            // Leaves bind matrix, pivot and flags at zero.
            std::memset(&defs[static_cast<size_t>(i)], 0, sizeof(RyJointDef));
            defs[static_cast<size_t>(i)].parent = i ? static_cast<uint8_t>(i - 1) : 255;
            map.push_back(static_cast<uint8_t>(i));
        }
        // Set only after the map is complete, as adding to it could move its data.
        skeleton = {n, defs.data(), n, map.data()};
    }
    std::vector<RyJointDef> defs;
    std::vector<uint8_t> map;
    RySkeleton skeleton;
};

// Checks the angle conversion in three bands: ordinary angles, large ones that still fit 32 bits,
// and ones that do not.
TEST(AnimItems, AnglesOfAnySizeBecomeSixteenBitUnits)
{
    // In range exactly the engine's conversion; beyond it whole turns are
    // dropped (the float's value is a multiple of 65536 units there), NaN is 0.
    const struct {
        float radians;
        int32_t units;
    } exact[] = {{0.0f, 0}, {1.0f, 10430}, {-1.0f, -10430}, {3.5f, 36506}};
    // 3.5 radians is more than half a turn and still comes back as 36506, not wrapped to a
    // negative angle.
    for (const auto& c : exact)
        EXPECT_EQ(RyRadiansToAngle16(c.radians), c.units) << c.radians;
    // About 2.086e9 units, just under the 32-bit limit, so whole turns are kept.
    EXPECT_EQ(RyRadiansToAngle16(200000.0f), int32_t(200000.0f * 10430.378f));
    // Too large for 32 bits; the result has to lie within one turn either way, infinity included.
    for (float r : {1e20f, -1e20f, 3e5f * 1e3f, std::numeric_limits<float>::infinity()}) {
        const int32_t u = RyRadiansToAngle16(r);
        EXPECT_GT(u, -65536) << r;
        EXPECT_LT(u, 65536) << r;
    }
    EXPECT_EQ(RyRadiansToAngle16(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(RyRadiansToAngle16(1e20f) & 0xFFFF, 0); // 1e20 x 10430.378 in float is a multiple of 65536
}

// Poses a three-joint chain from a two-joint key-track animation, first plain and then with two
// overrides for the same joint.
TEST(AnimSampleJoints, KeyTrackChainsOverridesAndRootScale)
{
    // Translation, rotation, scale: a moves by 1 in X and scales by 2, b moves by 1 in Y.
    const std::array<float, 9> a = {1, 0, 0, 0, 0, 0, 2, 2, 2}, b = {0, 1, 0, 0, 0, 0, 1, 1, 1};
    // The root uses its scale but resets it for its children; joint 1 has no mask bits.
    KeyTrackFixture kt(2, {a, b}, {static_cast<uint8_t>(RY_ANIM_MASK_SCALE | RY_POSE_ROOT_RESETS_SCALE), 0});
    ASSERT_NE(kt.anim.keyTrack, nullptr);
    Chain chain(3);
    // Filled with 7 so that the identity expected for joint 2 must really have been written.
    std::vector<float> out(48, 7.0f);
    RyAnimSampleJoints(&chain.skeleton, &kt.anim, 2.0f, 0, nullptr, out.data(), nullptr);
    // Joint 2 is beyond the animation: identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[32 + static_cast<size_t>(i)], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    // Joint 1 inherits the root's matrix (scaled by 2) but not its scale.
    EXPECT_FLOAT_EQ(out[16 + 13], 2.0f);
    EXPECT_FLOAT_EQ(out[16 + 12], 1.0f);
    EXPECT_FLOAT_EQ(out[16 + 5], 2.0f);

    // Of two overrides for one joint the later applies.
    RyJointOverride o[2] = {};
    o[0].jointId = 1, o[0].flags = RY_OVERRIDE_TRANSLATION, o[0].translation[0] = 100;
    o[1].jointId = 1, o[1].flags = RY_OVERRIDE_TRANSLATION, o[1].translation[0] = 3;
    RyAnimSampleJoints(&chain.skeleton, &kt.anim, 2.0f, 2, o, out.data(), nullptr);
    // The root's own 1 plus the later override's 3, doubled by the root's matrix, gives 7. Summing
    // both overrides would give 207.
    EXPECT_FLOAT_EQ(out[16 + 12], 1.0f + 3.0f * 2.0f);
}

// Checks which joints a range decode touches, then that blending respects its weight and ignores a
// key-track first animation.
TEST(AnimSampleJoints, RangesBlendsAndKeyTrackBlendIsIgnored)
{
    // Starts from a known setting, so that the last check shows the blends left it as they found
    // it.
    RyAnimSetFullDecode(0);
    TestAnimSpec spec;
    spec.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    spec.f32Constants = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int j = 0; j < 4; ++j) {
        TestAnimJoint joint;
        joint.mask = RY_ANIM_MASK_TRANSLATION;
        // Code 16 + j picks constant j, so joint j has an X translation of j + 1.
        joint.c[0] = {static_cast<uint16_t>(16 + j)};
        spec.joints.push_back(joint);
    }
    TestAnimWriter w(spec);
    RyAnimData anim;
    RyKeyTrackAnim unused;
    ASSERT_TRUE(RyAnimFromBlock(w.Block(), 0, &anim, &unused));
    // 0 -> 1 -> 2, and 3 a second child of 0.
    Chain chain(4);
    chain.defs[3].parent = 0;
    // -5 marks joints that a range must leave alone. With twelve floats per joint, elements 12, 24
    // and 36 are the X translations of joints 1, 2 and 3.
    std::vector<float> channels(48, -5.0f);
    std::vector<uint8_t> masks(4, 0);
    RyAnimJointState state{4, 4, 0, 0, channels.data(), masks.data()};
    // Joint 3 follows the leaf but hangs from joint 0, so the range must end before it.
    RyAnimSampleRange(&state, &anim, 1.0f, 1, 0.0f, 2, &chain.skeleton, nullptr, nullptr); // a leaf
    EXPECT_EQ(channels[24], 3.0f);
    EXPECT_EQ(channels[12], -5.0f);
    EXPECT_EQ(channels[36], -5.0f);
    // Joint 2 descends from joint 1 and is taken in; joint 3 again ends the range.
    RyAnimSampleRange(&state, &anim, 1.0f, 1, 0.0f, 1, &chain.skeleton, nullptr, nullptr); // 1 and 2
    EXPECT_EQ(channels[12], 2.0f);
    EXPECT_EQ(channels[36], -5.0f);
    float root[11];
    RyAnimSampleRange(&state, &anim, 1.0f, 1, 0.0f, 0, &chain.skeleton, root, nullptr); // every joint
    EXPECT_EQ(channels[0], 1.0f);
    EXPECT_EQ(channels[36], 4.0f);
    EXPECT_EQ(root[0], 1.0f);
    RyAnimSampleRange(&state, &anim, 1.0f, 0, 0.5f, 0, &chain.skeleton, nullptr, nullptr);
    EXPECT_EQ(channels[0], 1.0f); // blending the same values changes nothing

    // A key-track A leaves the matrices alone; weight 0 poses as A alone.
    KeyTrackFixture kt(1, {{0, 0, 0, 0, 0, 0, 1, 1, 1}}, {0});
    std::vector<float> out(64, 7.0f), alone(64, 0.0f);
    // The buffer keeps its 7s, which shows that the call returns before writing a matrix.
    RyAnimSampleBlend2(&chain.skeleton, &kt.anim, 1.0f, &anim, 1.0f, 0.5f, 0, nullptr, out.data(), nullptr);
    for (float v : out) EXPECT_EQ(v, 7.0f);
    RyAnimSampleJoints(&chain.skeleton, &anim, 1.0f, 0, nullptr, alone.data(), nullptr);
    TestAnimSpec other = spec;
    other.f32Constants = {9.0f, 9.0f, 9.0f, 9.0f};
    TestAnimWriter wb(other);
    RyAnimData b;
    ASSERT_TRUE(RyAnimFromBlock(wb.Block(), 0, &b, &unused));
    RyAnimSampleBlend2(&chain.skeleton, &anim, 1.0f, &b, 1.0f, 0.0f, 0, nullptr, out.data(), nullptr);
    // Compared exactly: at weight 0 the second animation may not disturb even the last bit.
    EXPECT_EQ(out, alone);
    // At weight 1 the root takes b's translation of 9 in full.
    RyAnimSampleBlend2(&chain.skeleton, &anim, 1.0f, &b, 1.0f, 1.0f, 0, nullptr, out.data(), nullptr);
    EXPECT_FLOAT_EQ(out[12], 9.0f);
    EXPECT_EQ(RyAnimFullDecode(), 0);
}

// Overrides on a compressed animation act only through the hook, so the test installs one,
// samples, and checks that the override was added to the decoded pose.
TEST(AnimSampleJoints, OverrideHookRunsAfterDecoding)
{
    RyAnimSetFullDecode(0);
    TestAnimSpec spec;
    TestAnimJoint joint;
    joint.mask = RY_ANIM_MASK_TRANSLATION;
    spec.joints.push_back(joint);
    TestAnimWriter w(spec);
    RyAnimData anim;
    RyKeyTrackAnim unused;
    ASSERT_TRUE(RyAnimFromBlock(w.Block(), 0, &anim, &unused));
    Chain chain(1);
    RyJointOverride o{};
    o.jointId = 0, o.flags = RY_OVERRIDE_TRANSLATION, o.translation[1] = 4;
    std::vector<float> out(16);
    // The previous hook is kept and put back at the end, since the hook is shared by the whole
    // process.
    const RyAnimOverrideHook old = RyAnimSetOverrideHook(RyJointOverrideApplySkeleton);
    RyAnimSampleJoints(&chain.skeleton, &anim, 1.0f, 1, &o, out.data(), nullptr);
    // The decoded Y translation is 0, so the override's 4 is all that remains.
    EXPECT_FLOAT_EQ(out[13], 4.0f);
    RyAnimSetOverrideHook(old);
}

// One locator has no parent and the other hangs from joint 1, whose matrix scales by 2 and moves
// by 5 in Y.
TEST(Locators, LocalMatrixOrTimesTheParentJoint)
{
    RyJointLocator l[2] = {};
    for (int i = 0; i < 4; ++i) l[0].local[5 * i] = l[1].local[5 * i] = 1.0f;
    l[0].local[12] = 3.0f;
    l[0].parent = 255;
    l[1].local[12] = 1.0f;
    l[1].parent = 1;
    std::vector<float> joints(32, 0.0f);
    for (int i = 0; i < 4; ++i) joints[16 + 5 * static_cast<size_t>(i)] = 2.0f;
    // Sets the corner element back to 1 after the loop above made it 2, leaving a plain scale and
    // translation.
    joints[16 + 15] = 1.0f;
    joints[16 + 13] = 5.0f;
    float m[16];
    RyLocatorGetMatrix(l, 2, 0, joints.data(), 2, m);
    EXPECT_EQ(std::memcmp(m, l[0].local, sizeof m), 0);
    RyLocatorGetMatrix(l, 2, 1, joints.data(), 2, m);
    // The local X offset of 1 is doubled by the joint; the 5 in Y comes from the joint alone.
    EXPECT_FLOAT_EQ(m[12], 2.0f);
    EXPECT_FLOAT_EQ(m[13], 5.0f);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
}

// Builds matrices from known angles and reads the angles back, then checks exact half turns, the
// identity and the arctangent by itself.
TEST(EulerAngles, FromRotationMatrices)
{
    // Y stays within a quarter turn (16384) in every case, because the extraction only returns
    // such Y; a larger one would come back as a different but equal set of angles.
    struct Case {
        int32_t x, y, z;
    } cases[] = {{0, 0, 0}, {0, 0, 16384}, {3000, 0, 0}, {0, -5000, 0}, {1200, -3400, 5600}, {-9000, 7000, -12000}};
    for (const Case& c : cases) {
        float m[16];
        RyMtxRotateXYZ16(m, c.x, c.y, c.z);
        int32_t x, y, z;
        RyMtxGetEulerAngles(m, &x, &y, &z);
        // Two units of slack for the float arithmetic and the cut to whole units.
        EXPECT_NEAR(x, c.x, 2) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(y, c.y, 2) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(z, c.z, 2) << c.x << " " << c.y << " " << c.z;
    }
    // m01 is 0 and m00 negative, the case in which Z is set to 32768 without calling the
    // arctangent.
    const float row0[3] = {-1, 0, 0}, row2[3] = {0, 0, 1};
    int32_t x, y, z;
    RyRowsGetEulerAngles(row0, row2, &x, &y, &z);
    EXPECT_EQ(z, 32768);
    float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    RyMtxGetEulerAngles(id, &x, &y, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    // The angles reach all four quadrants and also different reductions: 2.9 needs none, 0.3 the
    // 30-degree step, and 1.2 both steps.
    for (float a : {0.3f, 1.2f, 2.9f, -0.7f, -2.5f})
        EXPECT_NEAR(RyAtan2(std::sin(a), std::cos(a)), a, 2e-6f) << a;
    EXPECT_NEAR(RyAtan2(1.0f, 0.0f), 1.5707964f, 1e-7f);
}

} // namespace

namespace {

// Checks the test on the first word, then reads a one-frame key-track record and rejects a
// shortened one.
TEST(AnimForms, FirstWordTellsTheFormsApart)
{
    struct Case {
        // The first three differ only in their low byte and all count as compressed; a change in a
        // higher byte does not.
        uint32_t word;
        bool compressed;
    } cases[] = {{0x414E4936, true}, {0x414E4937, true}, {0x414E4900, true}, {0x3F800000, false}, {0x414F4937, false}};
    for (const Case& c : cases) EXPECT_EQ(RyAnimIsCompressed(c.word), c.compressed) << std::hex << c.word;

    // A one-frame key-track animation (end frame 1.0) samples its constants.
    KeyTrackFixture kt(1, {{1, 2, 3, 0, 0, 0, 1, 1, 1}}, {0});
    EXPECT_NE(kt.anim.keyTrack, nullptr);
    // Sets the end frame to 1.0 in place, low byte first. The fixture's block sees the change
    // because it views the same bytes.
    std::memcpy(&kt.bytes[0], "\x00\x00\x80\x3F", 4);
    RyAnimData d;
    RyKeyTrackAnim storage;
    ASSERT_TRUE(RyAnimFromBlock(kt.block, 0, &d, &storage));
    ASSERT_NE(d.keyTrack, nullptr);
    float m[16], vis;
    // Time 7 is past the end frame, and constant channels still give their values. Z comes back
    // mirrored, and visibility is 1 as there is no tenth channel.
    RyAnimGetJointMatrix(&d, 0, 7.0f, m, &vis);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[14], -3.0f);
    EXPECT_EQ(vis, 1.0f);
    // A truncated record is no animation.
    RyLoadedBlock cut{kt.bytes.data(), 20};
    EXPECT_FALSE(RyAnimFromBlock(cut, 0, &d, &storage));
}

} // namespace
