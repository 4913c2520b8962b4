/*
 * Checks the animation decoders against records built in memory from known curves. The usual path
 * is a TestAnimSpec handed to a TestAnimWriter, its block opened as RyAnimData through View, and a
 * decode, sample or blend call writing into a Pose, whose slots are compared with Src or with
 * values worked out by hand. The decode form and the SSE2 switch outlive a call, so loops that
 * change them end by putting back the value other tests rely on. The last tests cover refused
 * records, randomly damaged ones and a file round trip that ends in joint matrices.
 */
#include "ry2api/ry3d/ryanimdata.h"

#include "sample/writers/RyAnimWriter.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryanim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Twelve floats per joint: translation in slots 0 to 2, rotation from slot 4, scale from slot 8.
// The fills of -7 and 0xEE are markers that let a test tell a slot or mask left alone from one
// that was written.
struct Pose {
    explicit Pose(uint32_t n)
        : channels(12 * n, -7.0f), masks(n, 0xEE)
    {
        pose.jointCount = n;
        pose.capacity = static_cast<uint16_t>(n);
        pose.channels = channels.data();
        pose.masks = masks.data();
    }
    std::vector<float> channels;
    std::vector<uint8_t> masks;
    // Points into the two vectors above, so a copied Pose would still address the buffers of its
    // source; hand it on by reference.
    RyAnimPose pose;
    const float* J(uint32_t j) const { return channels.data() + 12 * j; }
};

// A refused record is reported as a failure, but the test carries on with the returned value.
// Callers patch the writer's bytes before this call and keep the writer alive while they use the
// result.
RyAnimData View(TestAnimWriter& w)
{
    RyAnimData d;
    EXPECT_TRUE(RyAnimDataFromBlock(w.Block(), 0, &d));
    return d;
}

// Both ends are included: Line(0, 10, 6) gives 0, 2, 4, 6, 8, 10. n must be at least 2, because
// the divisor is n - 1.
std::vector<float> Line(float a, float b, int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(a + (b - a) * static_cast<float>(i) / static_cast<float>(n - 1));
    return v;
}

// Three joints: translation by codes 7, 6 and 11; rotation by codes 7, 11 and
// a u16 constant; scale by code 6, 1.0 and an f32-free constant.
TestAnimSpec MixedSpec(int keys)
{
    TestAnimSpec s;
    s.keyCount = static_cast<uint16_t>(keys);
    s.frameCount = static_cast<uint16_t>(keys);
    s.constScale = 0.01f;
    s.constOffset = -1.0f;
    // A code from 16 up picks table entry code - 16, which is then scaled and offset: code 16
    // gives 150 x 0.01 - 1 = 0.5 and code 17 gives 50 x 0.01 - 1 = -0.5. Codes 14 and 15 need no
    // table and stand for 0 and 1.
    s.u16Constants = {150, 50};
    for (int j = 0; j < 3; ++j) {
        TestAnimJoint joint;
        joint.mask = RY_ANIM_MASK_TRANSLATION | RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_SCALE;
        // Components 0 to 8 are three translation, three rotation and three scale values, which
        // decode to slots 0-2, 4-6 and 8-10. Adding j to the x and z curves makes the joints
        // differ, so reading the wrong joint shows up.
        joint.c[0] = {7, Line(0.0f + j, 10.0f + j, keys), 0.001f, -5.0f};
        joint.c[1] = {6, Line(-1.0f, 1.0f, keys), 0.01f, -1.5f};
        joint.c[2] = {11, Line(3.0f, -3.0f + j, keys)};
        joint.c[3] = {7, Line(0.1f, 1.2f, keys), 0.0001f, -1.0f};
        joint.c[4] = {11, Line(-0.5f, 0.7f, keys)};
        joint.c[5] = {17}; // 50 x 0.01 - 1
        joint.c[6] = {6, Line(1.0f, 2.0f, keys), 0.01f, 0.5f};
        joint.c[7] = {15};
        joint.c[8] = {16}; // 150 x 0.01 - 1
        s.joints.push_back(joint);
    }
    return s;
}

// The expected value comes straight from the unquantised keys: key 6.3 blends keys 6 and 7 with
// weight 0.3. On the last key the upper neighbour is the key itself, so the index stays inside the
// vector. The key must not be negative.
float Src(const TestAnimSpec& s, int joint, int comp, float key)
{
    const TestAnimComponent& c = s.joints[static_cast<size_t>(joint)].c[comp];
    const int k = static_cast<int>(key);
    const float t = key - static_cast<float>(k);
    const float a = c.keys[static_cast<size_t>(k)];
    const float b = c.keys[std::min<size_t>(static_cast<size_t>(k) + 1, c.keys.size() - 1)];
    return a + (b - a) * t;
}

TEST(AnimKeyIndex, TimesMapToKeysGroupsAndFractions)
{
    RyAnimData d;
    d.tag = RY_ANIM_TAG | '7';
    // Keys sit in groups of four, so key 6 is group 1, slot 2. With 9 keys over 17 frames starting
    // at frame 1, time 9 is 8 frames in, and 8 x 8 / 16 gives key 4. Times before the start, a
    // single key, a single frame and NaN give key 0; times past the end stop at the last key with
    // fraction 0.
    struct Case {
        uint16_t K, F, start;
        float t;
        uint32_t key, group, slot;
        float fraction;
    } cases[] = {
        {10, 10, 0, 6.3f, 6, 1, 2, 0.3f}, {10, 10, 0, 9.0f, 9, 2, 1, 0.0f},   {10, 10, 0, 50.0f, 9, 2, 1, 0.0f},
        {10, 10, 5, 2.0f, 0, 0, 0, 0.0f}, {1, 30, 0, 12.5f, 0, 0, 0, 0.0f},   {5, 1, 0, 3.0f, 0, 0, 0, 0.0f},
        {9, 17, 1, 9.0f, 4, 1, 0, 0.0f},  {10, 10, 0, std::nanf(""), 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        d.keyCount = c.K;
        d.frameCount = c.F;
        d.startFrame = c.start;
        const RyAnimKeyIndex k = RyAnimKeyIndexAt(d, c.t);
        EXPECT_EQ(k.key, c.key) << c.t;
        EXPECT_EQ(k.group, c.group) << c.t;
        EXPECT_EQ(k.slot, c.slot) << c.t;
        EXPECT_NEAR(k.fraction, c.fraction, 1e-5f) << c.t;
    }
}

TEST(AnimDecode, KeyedAndConstantComponentsMatchTheirSourceValues)
{
    RyAnimSetFullDecode(0);
    const TestAnimSpec s = MixedSpec(10);
    TestAnimWriter w(s);
    RyAnimData d = View(w);
    // 3.75 matters most here: it blends slot 3 of group 0 with slot 0 of group 1, so the decoder
    // has to step to the next group.
    for (float t : {0.0f, 2.5f, 3.75f, 4.0f, 6.3f, 8.9f}) {
        Pose p(3);
        RyAnimDecode(&d, t, &p.pose, 3, 0, nullptr, nullptr);
        EXPECT_EQ(p.pose.quaternion, 0);
        for (int j = 0; j < 3; ++j) {
            const float* c = p.J(static_cast<uint32_t>(j));
            // The tolerances follow the storage. Code 11 keeps plain floats and gets 1e-5, while
            // codes 6 and 7 go through a scale and offset pair and get a margin suited to their
            // step.
            EXPECT_NEAR(c[0], Src(s, j, 0, t), 0.01f) << t;
            EXPECT_NEAR(c[1], Src(s, j, 1, t), 0.03f) << t;
            EXPECT_NEAR(c[2], Src(s, j, 2, t), 1e-5f) << t;
            EXPECT_NEAR(c[4], Src(s, j, 3, t), 0.002f) << t;
            EXPECT_NEAR(c[5], Src(s, j, 4, t), 1e-5f) << t;
            EXPECT_FLOAT_EQ(c[6], 50 * 0.01f - 1.0f);
            EXPECT_NEAR(c[8], Src(s, j, 6, t), 0.02f) << t;
            EXPECT_FLOAT_EQ(c[9], 1.0f);
            EXPECT_FLOAT_EQ(c[10], 150 * 0.01f - 1.0f);
            EXPECT_EQ(p.masks[static_cast<size_t>(j)], s.joints[0].mask);
        }
    }
}

TEST(AnimDecode, EndsOfTheTimeLineAndSingleKeys)
{
    RyAnimSetFullDecode(0);
    const TestAnimSpec s = MixedSpec(10);
    TestAnimWriter w(s);
    RyAnimData d = View(w);
    Pose before(3), first(3), after(3), last(3);
    RyAnimDecode(&d, -4.0f, &before.pose, 3, 0, nullptr, nullptr);
    RyAnimDecode(&d, 0.0f, &first.pose, 3, 0, nullptr, nullptr);
    RyAnimDecode(&d, 100.0f, &after.pose, 3, 0, nullptr, nullptr);
    RyAnimDecode(&d, 9.0f, &last.pose, 3, 0, nullptr, nullptr);
    // Whole vectors are compared, including slots that still hold the marker, so a slot written in
    // one call and not in the other would also fail.
    EXPECT_EQ(before.channels, first.channels);
    EXPECT_EQ(after.channels, last.channels);
    EXPECT_NEAR(after.J(0)[2], 3.0f + (-3.0f - 3.0f), 1e-6f); // code 11 key 9 exactly

    TestAnimSpec one = MixedSpec(4);
    // The curves are made with four keys and the count is cut afterwards, because Line cannot
    // build a single key. frameCount stays 4, so time 2.7 is still inside the clip and must
    // nevertheless return key 0.
    one.keyCount = 1;
    TestAnimWriter w1(one);
    RyAnimData d1 = View(w1);
    Pose a(3), b(3);
    RyAnimDecode(&d1, 0.0f, &a.pose, 3, 0, nullptr, nullptr);
    RyAnimDecode(&d1, 2.7f, &b.pose, 3, 0, nullptr, nullptr);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_FLOAT_EQ(a.J(1)[2], 3.0f);
}

TEST(AnimDecode, CodeSixFractionsAndShortCodes)
{
    // One joint, translation x by code 6; groups 0 and 1 hand-written.
    TestAnimSpec s;
    s.keyCount = 8;
    s.frameCount = 8;
    TestAnimJoint j;
    j.mask = RY_ANIM_MASK_TRANSLATION;
    j.c[0] = {6, Line(0, 1, 8), 1.0f, 0.0f};
    j.c[1] = {14};
    j.c[2] = {14};
    s.joints.push_back(j);
    TestAnimWriter w(s);
    // A code-6 group is one word: a base value in the low byte and four 6-bit fractions above it,
    // slot 3 in the top bits. This word has base 0 and 63 in slot 3 alone, so slots 0 to 2 give 0
    // and slot 3 gives 0 + (63 - 0) x 63 / 63 = 63, the base of the next group.
    w.Put32(w.streamOffset, 0xFC000000u);
    w.Put32(w.streamOffset + 4, 63u);
    RyAnimData d = View(w);
    const float want[4] = {0, 0, 0, 63};
    for (int k = 0; k < 4; ++k) {
        Pose p(1);
        RyAnimDecode(&d, static_cast<float>(k), &p.pose, 1, 0, nullptr, nullptr);
        EXPECT_FLOAT_EQ(p.J(0)[0], want[k]) << k;
    }

    TestAnimSpec c;
    c.flags = RY_ANIM_FLAG_SHORT_CODES;
    c.constScale = 0.5f;
    c.constOffset = 2.0f;
    TestAnimJoint k;
    k.mask = RY_ANIM_MASK_TRANSLATION;
    // With short codes the number left after dropping bit 15 is itself the constant, with no
    // table: 0x8010 becomes 16, and 16 x 0.5 + 2 = 10.
    k.c[0] = {0x8010};
    k.c[1] = {0x800E}; // 14 once bit 15 is dropped
    k.c[2] = {0x0020};
    c.joints.push_back(k);
    TestAnimWriter wc(c);
    RyAnimData dc = View(wc);
    Pose p(1);
    RyAnimDecode(&dc, 0.0f, &p.pose, 1, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.J(0)[0], 16 * 0.5f + 2.0f);
    EXPECT_FLOAT_EQ(p.J(0)[1], 0.0f);
    EXPECT_FLOAT_EQ(p.J(0)[2], 32 * 0.5f + 2.0f);

    TestAnimSpec f;
    f.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    f.f32Constants = {0.25f, -8.5f};
    TestAnimJoint fj;
    fj.mask = RY_ANIM_MASK_TRANSLATION;
    // Float constants are used as stored, without scale or offset. Code 17 is entry 1, -8.5; code
    // 40 would be entry 24 of a two-entry table and reads as 0.
    fj.c[0] = {17};
    fj.c[1] = {16};
    fj.c[2] = {40}; // beyond the table
    f.joints.push_back(fj);
    TestAnimWriter wf(f);
    RyAnimData df = View(wf);
    RyAnimDecode(&df, 0.0f, &p.pose, 1, 0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(p.J(0)[0], -8.5f);
    EXPECT_FLOAT_EQ(p.J(0)[1], 0.25f);
    EXPECT_FLOAT_EQ(p.J(0)[2], 0.0f);
}

TEST(AnimDecode, CodeSixRotationsDecodeInIntegersAndScaleOnce)
{
    // Rotation x, y, z all by code 6: numerators A x 63 + (A' - A) x f,
    // times scale / 63 (as 0.015873017) plus offset, in both forms. A
    // rotation with one other code, and code-6 translation, take the value
    // rule A + (A' - A) x f / 63 before the pair.
    const float scale = 0.0123f, offset = -1.25f;
    TestAnimSpec s;
    s.keyCount = 8;
    s.frameCount = 8;
    TestAnimJoint j;
    j.mask = RY_ANIM_MASK_TRANSLATION | RY_ANIM_MASK_ROTATION;
    j.c[0] = {6, Line(0, 1, 8), scale, offset};
    j.c[1] = {14};
    j.c[2] = {14};
    for (int i = 3; i < 6; ++i) j.c[i] = {6, Line(0, 1, 8), scale, offset};
    s.joints.push_back(j);
    TestAnimWriter w(s);
    // Groups 0 and 1 of each of the four code-6 components (4 bytes each).
    const uint32_t words[4][2] = {{0x8A3C5F11u, 0x000000F0u}, {0xFFFFFF00u, 0x00000001u},
                                  {0x0410417Bu, 0x0000007Bu}, {0x12345678u, 0x9ABCDEF0u}};
    // Group 2 is cleared too, since keys in group 1 blend towards its base byte and the expected
    // values below take that byte as 0.
    for (uint32_t c = 0; c < 4; ++c) {
        w.Put32(w.streamOffset + 4 * c, words[c][0]);
        w.Put32(w.streamOffset + w.groupStride + 4 * c, words[c][1]);
        w.Put32(w.streamOffset + 2 * w.groupStride + 4 * c, 0);
    }
    RyAnimData d = View(w);
    // Repeats the integer step of the decoder. For component 1, key 0 has base 0, next base 1 and
    // fraction 63, so the numerator is 0 x 63 + 1 x 63 = 63, and the angle is 0.0123 - 1.25 =
    // -1.2377.
    auto numerator = [&](uint32_t c, uint32_t key) {
        const uint32_t g = key / 4, slot = key % 4;
        const uint32_t word = words[c][g], next = g == 0 ? words[c][1] : 0;
        const int32_t a = int32_t(word & 0xFF), b = int32_t(next & 0xFF);
        return a * 63 + (b - a) * int32_t((word >> (8 + 6 * slot)) & 63);
    };
    for (float t : {0.0f, 1.0f, 2.5f, 3.25f, 5.0f}) {
        SCOPED_TRACE(t);
        const uint32_t key = uint32_t(t);
        const float frac = t - float(key);
        Pose euler(1);
        RyAnimDecode(&d, t, &euler.pose, 1, 0, nullptr, nullptr);
        float want[3];
        for (uint32_t c = 1; c < 4; ++c) {
            const float v0 = float(numerator(c, key)) * (scale * 0.015873017f) + offset;
            const float v1 = float(numerator(c, key + 1)) * (scale * 0.015873017f) + offset;
            want[c - 1] = v0 + (v1 - v0) * frac;
            // The comparison is exact, so the expected value has to be computed in the same order
            // as the decoder does it: scale times the constant first, then the numerator, then the
            // offset, then the blend between keys.
            EXPECT_EQ(euler.J(0)[4 + c - 1], want[c - 1]) << c;
        }
        // Translation by the value rule.
        const uint32_t g = key / 4, slot = key % 4;
        const float a = float(words[0][g] & 0xFF), b = float((g == 0 ? words[0][1] : 0) & 0xFF);
        const float k0 = a + (b - a) * float((words[0][g] >> (8 + 6 * slot)) & 63) / 63.0f;
        if (frac == 0.0f) {
            EXPECT_EQ(euler.J(0)[0], k0 * scale + offset);
        }
        // The full decoder's quaternion comes from the same angles.
        Pose quat(1);
        RyAnimDecodeQuat(&d, t, &quat.pose, 1, 0, nullptr, nullptr);
        // Checked on whole keys alone. Between keys the quaternion form blends two quaternions,
        // which does not in general equal converting the blended angles in want.
        if (frac == 0.0f) {
            float q[4];
            RyEulerToQuat(q, want[0], want[1], want[2]);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(quat.J(0)[4 + i], q[i], 1e-6f) << i;
        }
    }
}

TEST(AnimDecode, AbsentChannelsDefaultsAndOptionalScaleCodes)
{
    for (uint8_t full : {0, 1}) {
        RyAnimSetFullDecode(full);
        TestAnimSpec s = MixedSpec(6);
        // With this flag a joint whose mask lacks scale stores six codes instead of nine. The
        // reader must then add up the lengths of earlier joints, as joint index times nine would
        // land in the wrong place.
        s.flags = RY_ANIM_FLAG_SCALE_OPTIONAL;
        s.joints[0].mask = RY_ANIM_MASK_ROTATION;    // six codes
        s.joints[1].mask = RY_ANIM_MASK_TRANSLATION; // six codes
        TestAnimWriter w(s);
        RyAnimData d = View(w);
        Pose p(3);
        RyAnimDecode(&d, 2.0f, &p.pose, 3, 0, nullptr, nullptr);
        // Expected to be 1 although joint 2 does carry scale, so the value does not tell whether a
        // given joint has scale data.
        EXPECT_EQ(p.pose.noScale, 1);
        EXPECT_EQ(p.pose.quaternion, full);
        const float* a = p.J(0);
        EXPECT_EQ(a[0], 0.0f);
        EXPECT_EQ(a[1], 0.0f);
        EXPECT_EQ(a[2], 0.0f);
        EXPECT_EQ(a[8], 1.0f);
        EXPECT_EQ(a[9], 1.0f);
        EXPECT_EQ(a[10], 1.0f);
        const float* b = p.J(1);
        EXPECT_NEAR(b[0], Src(s, 1, 0, 2.0f), 0.01f);
        // The absent rotation is zero in both forms; the quaternion form also needs w = 1 to make
        // it the identity.
        EXPECT_EQ(b[4], 0.0f);
        EXPECT_EQ(b[6], 0.0f);
        if (full) {
            EXPECT_EQ(b[7], 1.0f);
        }
        // Joint 2 still finds its data after the two shortened joints.
        EXPECT_NEAR(p.J(2)[0], Src(s, 2, 0, 2.0f), 0.01f);
        EXPECT_NEAR(p.J(2)[8], Src(s, 2, 6, 2.0f), 0.02f);
    }
    RyAnimSetFullDecode(0);
}

TEST(AnimDecode, LaterFirstJointGivesTheSameValuesAsJointZero)
{
    TestAnimSpec s = MixedSpec(10);
    // An absent translation in the middle joint makes the skip to joint 2 cross a joint whose mask
    // differs from its neighbours.
    s.joints[1].mask = RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_SCALE;
    s.joints[0].c[1].code = 3; // a code no decoder interprets still takes its table bytes
    for (uint8_t full : {0, 1}) {
        RyAnimSetFullDecode(full);
        TestAnimWriter w(s);
        RyAnimData d = View(w);
        Pose all(3);
        RyAnimDecode(&d, 5.4f, &all.pose, 3, 0, nullptr, nullptr);
        for (uint32_t first : {1u, 2u}) {
            Pose part(3);
            RyAnimDecode(&d, 5.4f, &part.pose, 1, first, nullptr, nullptr);
            for (int i = 0; i < 12; ++i) {
                // Slots 3 and 11 belong to none of the three channel groups, and slot 7 has a
                // meaning only as the quaternion's w, so they are not compared.
                if (i == 3 || i == 11 || (!full && i == 7)) continue;
                EXPECT_EQ(part.J(first)[i], all.J(first)[i]) << first << " " << i;
            }
            EXPECT_EQ(part.J(0)[0], -7.0f); // outside the range: untouched
        }
    }
    RyAnimSetFullDecode(0);
}

TEST(AnimDecode, DisabledJointsKeepSlotsAndRangeIsClamped)
{
    const TestAnimSpec s = MixedSpec(6);
    TestAnimWriter w(s);
    RyAnimData d = View(w);
    Pose p(5);
    const uint8_t enable[3] = {1, 0, 1};
    // The count of 100 exceeds both the pose's capacity of 5 and the animation's 3 joints. The
    // enable array has 3 entries, so the count has to be cut to the joints before it is indexed.
    RyAnimSampleVector(&d, 1.0f, &p.pose, 100, 0, enable, nullptr);
    EXPECT_EQ(p.J(1)[0], -7.0f);
    EXPECT_EQ(p.masks[1], s.joints[1].mask);
    EXPECT_NE(p.J(2)[0], -7.0f);
    EXPECT_EQ(p.J(3)[0], -7.0f); // past the animation's joints
    EXPECT_EQ(p.masks[3], 0xEE);

    RyJointDef defs[3] = {};
    // The skeleton's flag has the same effect as a zero in the enable array: channels stay
    // untouched while the mask is still stored.
    defs[2].flags = RY_JOINT_NOT_ANIMATED;
    RySkeleton sk{3, defs, 0, nullptr};
    Pose q(3);
    RyAnimSampleVector(&d, 1.0f, &q.pose, 3, 0, nullptr, &sk);
    EXPECT_EQ(q.J(2)[4], -7.0f);
    EXPECT_EQ(q.masks[2], s.joints[2].mask);
    EXPECT_NE(q.J(0)[4], -7.0f);
}

TEST(AnimDecode, QuaternionsFromEulerKeysTakeTheShortArc)
{
    TestAnimSpec s;
    s.keyCount = 2;
    s.frameCount = 2;
    TestAnimJoint j;
    j.mask = RY_ANIM_MASK_ROTATION;
    j.c[3] = {14};
    j.c[4] = {14};
    j.c[5] = {11, {3.0f, -3.0f}}; // about Z: 3 rad then -3 rad, 0.28 rad apart the short way
    s.joints.push_back(j);
    TestAnimWriter w(s);
    RyAnimData d = View(w);
    Pose p(1);
    // Blending the angles would give 0, no turn at all. As quaternions the two keys have a
    // negative dot product, so one must be negated before blending. The sign of the result is
    // free, hence the fabs below.
    RyAnimSampleVector(&d, 0.5f, &p.pose, 1, 0, nullptr, nullptr);
    const float* q = p.J(0) + 4;
    // Halfway along the short arc is a half turn about Z.
    EXPECT_NEAR(std::fabs(q[2]), 1.0f, 1e-4f);
    EXPECT_NEAR(q[3], 0.0f, 1e-3f);
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);

    // Constant rotations are converted once and not normalised.
    float e[4];
    // The expected quaternion comes from the same conversion and is compared exactly, so an extra
    // normalising step in the sampler could change the last bits and fail.
    RyEulerToQuat(e, 0.3f, -0.2f, 1.1f);
    TestAnimSpec c;
    c.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    c.f32Constants = {0.3f, -0.2f, 1.1f};
    TestAnimJoint cj;
    cj.mask = RY_ANIM_MASK_ROTATION;
    cj.c[3] = {16};
    cj.c[4] = {17};
    cj.c[5] = {18};
    c.joints.push_back(cj);
    TestAnimWriter wc(c);
    RyAnimData dc = View(wc);
    RyAnimSampleVector(&dc, 0.0f, &p.pose, 1, 0, nullptr, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.J(0)[4 + i], e[i]);
}

TEST(AnimEuler, BothSinePathsAgreeWithTheLibrary)
{
    const float angles[] = {0.0f, 0.5f, -0.5f, 0.7853982f, 1.5707964f, -2.0f, 3.1f, -3.14159f, 5.5f, -12.0f, 100.0f};
    for (uint8_t sse : {1, 0}) {
        RyCpuHasSSE2 = sse;
        for (float a : angles) {
            // The four lanes get different angles, so a path that swaps lanes or repeats one
            // result would be noticed.
            float in[4] = {a, a * 0.5f, -a, 0.0f}, s[4], c[4];
            RyAnimSinCos4(in, s, c);
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(s[i], std::sin(in[i]), 2e-5f) << sse << " " << in[i];
                EXPECT_NEAR(c[i], std::cos(in[i]), 2e-5f) << sse << " " << in[i];
            }
        }
    }
    RyCpuHasSSE2 = 1;
    // X first, then Y, then Z: qz * qy * qx.
    float q[4];
    RyEulerToQuat(q, 0.0f, 0.0f, 3.14159265f);
    EXPECT_NEAR(q[2], 1.0f, 1e-6f);
    // A turn by an angle holds the sine of its half in the axis slot and the cosine in the last:
    // 0.4 about X gives sin 0.2 in q[0] and cos 0.2 in q[3].
    RyEulerToQuat(q, 0.4f, 0.0f, 0.0f);
    EXPECT_NEAR(q[0], std::sin(0.2f), 1e-6f);
    EXPECT_NEAR(q[3], std::cos(0.2f), 1e-6f);
}

TEST(AnimBlend, WeightsWrapAndMasks)
{
    RyAnimSetFullDecode(0);
    TestAnimSpec s;
    TestAnimJoint j;
    j.mask = RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_TRANSLATION;
    s.flags = RY_ANIM_FLAG_F32_CONSTANTS;
    s.f32Constants = {-3.0f, 4.0f, -2.0f};
    j.c[0] = {17};
    j.c[1] = {17};
    j.c[2] = {18};
    j.c[3] = {16};
    j.c[4] = {14};
    j.c[5] = {14};
    s.joints.push_back(j);
    TestAnimWriter w(s);
    RyAnimData d = View(w);

    // Gives the pose a known state to blend from: 0.5 everywhere, 3 rad for the x rotation, and a
    // mask bit that the animation's own mask lacks.
    auto start = [](Pose& p) {
        for (int i = 0; i < 12; ++i) p.channels[static_cast<size_t>(i)] = 0.5f;
        p.channels[4] = 3.0f;
        p.masks[0] = 0x10;
        p.pose.quaternion = 0;
    };
    Pose p0(1);
    start(p0);
    const std::vector<float> before = p0.channels;
    // Weight 0 leaves the values as they were but still merges the mask by OR, so bit 0x10
    // survives beside the animation's bits.
    RyAnimBlendDecode(&d, 0.0f, &p0.pose, 0.0f, 1, 0, nullptr, nullptr);
    EXPECT_EQ(p0.channels, before);
    EXPECT_EQ(p0.masks[0], 0x10 | j.mask);

    Pose p1(1);
    start(p1);
    float root[11];
    RyAnimBlendDecode(&d, 0.0f, &p1.pose, 1.0f, 1, 0, root, nullptr);
    EXPECT_FLOAT_EQ(p1.J(0)[0], 4.0f);
    EXPECT_FLOAT_EQ(p1.J(0)[2], -2.0f);
    EXPECT_FLOAT_EQ(p1.J(0)[8], 1.0f); // absent scale moves to 1
    EXPECT_FLOAT_EQ(root[0], 4.0f);
    EXPECT_FLOAT_EQ(root[2], 2.0f); // z negated
    EXPECT_FLOAT_EQ(root[4], -3.0f);
    EXPECT_FLOAT_EQ(root[8], 1.0f);

    Pose ph(1);
    start(ph);
    RyAnimBlendDecode(&d, 0.0f, &ph.pose, 0.5f, 1, 0, nullptr, nullptr);
    // From 3 to -3 rad the short way passes pi: -3 is the same angle as 3.283, and halfway from 3
    // to 3.283 is 3.142. A plain blend would give 0.
    EXPECT_NEAR(ph.J(0)[4], 3.14f, 0.01f); // through the wrap, not towards 0
    EXPECT_FLOAT_EQ(ph.J(0)[8], 0.75f);

    // The quaternion form: absent rotation moves towards the identity.
    TestAnimSpec t;
    TestAnimJoint tj;
    tj.mask = RY_ANIM_MASK_TRANSLATION;
    t.joints.push_back(tj);
    TestAnimWriter wt(t);
    RyAnimData dt = View(wt);
    Pose pq(1);
    pq.pose.quaternion = 1;
    // A half turn about Z, at right angles to the identity as a quaternion, so at weight 1 w has
    // to travel from 0 to 1.
    const float q0[4] = {0.0f, 0.0f, -1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) pq.channels[4 + static_cast<size_t>(i)] = q0[i];
    RyAnimBlendDecode(&dt, 0.0f, &pq.pose, 1.0f, 1, 0, nullptr, nullptr);
    EXPECT_NEAR(pq.J(0)[7], 1.0f, 1e-6f);
    EXPECT_EQ(pq.pose.noScale, 0);
}

TEST(AnimQuatSlerp, ShortArcAndOpposites)
{
    const float q0[4] = {0.0f, 0.0f, 0.38268343f, 0.9238795f};
    const float neg[4] = {-q0[0], -q0[1], -q0[2], -q0[3]};
    float out[4];
    // A quaternion and its negative are the same rotation, so the result must stay at q0 for
    // weight 0.7 instead of passing through zero length.
    RyQuatSlerpFast(out, q0, neg, 0.7f);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], q0[i], 1e-6f);
    const float id[4] = {0, 0, 0, 1};
    const float far[4] = {0.0f, 0.0f, -0.9238795f, -0.38268343f}; // 135 degrees about Z, opposite sign
    RyQuatSlerpFast(out, id, far, 0.5f);
    // Doubling the atan2 of z and w recovers the turn about Z. It yields +67.5 degrees only if the
    // result keeps the sign of the first argument, which means the second one is the one negated.
    EXPECT_NEAR(std::atan2(out[2], out[3]) * 2.0f, 1.1780972f, 1e-4f); // half of 135 degrees
}

TEST(AnimDataCheck, RecordsThatReachOutsideTheirTablesAreRefused)
{
    const TestAnimSpec s = MixedSpec(10);
    // The at field is a byte offset into the record and width the number of bytes patched. For
    // example, 40 keys would need ten groups of four, while the stream was written for ten keys.
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        int width;
    } cases[] = {
        {"joint count beyond the masks and codes", 4, 200, 2},
        {"stride below one group", 8, 8, 2},
        {"key count beyond the stream", 6, 40, 2},
        {"codes outside the buffer", 44, 0xFFFFF0, 4},
    };
    for (const Case& c : cases) {
        TestAnimWriter w(s);
        if (c.width == 1) w.bytes[c.at] = static_cast<uint8_t>(c.value);
        else if (c.width == 2) w.Put16(c.at, static_cast<uint16_t>(c.value));
        else w.Put32(c.at, c.value);
        RyAnimData d;
        EXPECT_FALSE(RyAnimDataFromBlock(w.Block(), 0, &d)) << c.what;
        EXPECT_FALSE(d.checked);
        Pose p(3);
        // Decoding through a refused record must write nothing, which the marker value then
        // proves.
        RyAnimDecode(&d, 1.0f, &p.pose, 3, 0, nullptr, nullptr);
        EXPECT_EQ(p.J(0)[0], -7.0f) << c.what;
    }
    TestAnimWriter w(s);
    // Ten keys fill groups 0 to 2, but a code-6 key also reads the base byte of the following
    // group, so the record is complete only with a fourth group.
    w.bytes.resize(w.streamOffset + 3 * w.groupStride); // the group after the last key's cut off
    RyAnimData d;
    EXPECT_FALSE(RyAnimDataFromBlock(w.Block(), 0, &d));
}

TEST(AnimDataCheck, MutatedRecordsNeverReadOutside)
{
    const TestAnimSpec s = MixedSpec(10);
    // The fixed seed repeats the same 300 damaged records on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        TestAnimWriter w(s);
        for (int i = 0; i < 4; ++i) w.bytes[rng() % w.bytes.size()] = static_cast<uint8_t>(rng());
        // With no spare capacity behind the data, a read past its end leaves the allocation, where
        // a memory checker can report it. No decoded value is compared here, since damaged records
        // have no expected result.
        std::vector<uint8_t> exact(w.bytes); // heap block of the exact size
        RyLoadedBlock b{exact.data(), static_cast<uint32_t>(exact.size())};
        RyAnimData d;
        if (!RyAnimDataFromBlock(b, 0, &d)) continue;
        // Sized from the record, because the damage may have changed the joint count and the
        // record still passed the check.
        Pose p(d.jointCount);
        for (float t : {-1.0f, 0.0f, 4.5f, 99.0f}) {
            RyAnimDecode(&d, t, &p.pose, d.jointCount, 0, nullptr, nullptr);
            RyAnimSampleVector(&d, t, &p.pose, d.jointCount, 0, nullptr, nullptr);
            RyAnimBlendDecode(&d, t, &p.pose, 0.5f, d.jointCount, 0, nullptr, nullptr);
        }
    }
}

} // namespace

namespace {

TEST(AnimEndToEnd, RecordFromAFileThroughTheLoaderPosesASkeleton)
{
    TestAnimSpec s = MixedSpec(10);
    s.version = '6';
    TestAnimWriter w(s);
    // As stored: offsets relative to the record, behind 16 bytes of another block.
    w.bytes[18] = 0;
    w.bytes.insert(w.bytes.begin(), 16, 0xEE);
    const std::string path = testing::TempDir() + "/anim_e2e.ani";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
    std::fclose(f);
    std::vector<uint8_t> bytes(w.bytes.size());
    f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    std::remove(path.c_str());

    RyLoadedBlock b{bytes.data(), static_cast<uint32_t>(bytes.size())};
    // The fix-up turns record-relative offsets into block-relative ones by adding 16, and sets
    // byte 18 to mark that as done.
    ASSERT_EQ(RyAnimFixup(b, 16, 16, 0, 0), 1);
    EXPECT_EQ(b.U8(16 + 18), 1);
    RyAnimData d;
    ASSERT_TRUE(RyAnimDataFromBlock(b, 16, &d));
    RyAnimData stored; // the same record read before the fix-up
    std::vector<uint8_t> copy(bytes);
    copy[16 + 18] = 0;
    // Undoes the fix-up on a copy: the five offsets at 36, 40, 44, 48 and 52 lose the 16 again,
    // and byte 18 is already cleared. Opening this copy shows that both states lead to the same
    // data.
    for (uint32_t field = 36; field <= 52; field += 4) {
        uint32_t v;
        std::memcpy(&v, &copy[16 + field], 4);
        v -= 16;
        std::memcpy(&copy[16 + field], &v, 4);
    }
    RyLoadedBlock cb{copy.data(), static_cast<uint32_t>(copy.size())};
    ASSERT_TRUE(RyAnimDataFromBlock(cb, 16, &stored));

    Pose p(3);
    RyAnimSampleVector(&d, 4.6f, &p.pose, 3, 0, nullptr, nullptr);
    // The reference below multiplies by scale, so the pose is marked as having it before the
    // skeleton is evaluated.
    p.pose.noScale = 0;
    RyJointDef defs[3] = {};
    // A simple chain: joint 0 is the root, marked by 255, and each later joint hangs from the one
    // before it.
    for (int j = 0; j < 3; ++j) defs[j].parent = j ? static_cast<uint8_t>(j - 1) : 255;
    RySkeleton sk{3, defs, 0, nullptr};
    std::vector<float> out(48);
    RySkeletonEvalPose(nullptr, &p.pose, &sk, out.data(), nullptr, nullptr, nullptr, nullptr);
    Pose q(3);
    RyAnimSampleVector(&stored, 4.6f, &q.pose, 3, 0, nullptr, nullptr);
    // Compared after the evaluation, so this also shows that posing the skeleton left the channels
    // as decoded.
    EXPECT_EQ(p.channels, q.channels);

    // Reference from the generator's curves: scale, X-then-Y-then-Z rotation,
    // translation, mirrored in Z, times the parent.
    double world[3][16];
    for (int j = 0; j < 3; ++j) {
        const double ax = Src(s, j, 3, 4.6f), ay = Src(s, j, 4, 4.6f), az = 50 * 0.01 - 1.0;
        const double sc[3] = {Src(s, j, 6, 4.6f), 1.0, 150 * 0.01 - 1.0};
        const double cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az),
                     sz = std::sin(az);
        double m[16] = {cy * cz, cy * sz, -sy, 0, sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0,
                        cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0, 0, 0, 0, 1};
        // Points are row vectors here, so scaling the rows applies the scale before the rotation.
        // Translation sits in the fourth row and is filled in afterwards, unscaled.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[4 * r + c] *= sc[r];
        for (int c = 0; c < 3; ++c) m[12 + c] = Src(s, j, c, 4.6f);
        // These are the entries with exactly one index equal to 2. Mirroring Z on both sides flips
        // them, while entry 10 is flipped twice and keeps its sign.
        for (int i : {2, 6, 8, 9, 11, 14}) m[i] = -m[i];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Local times parent, in row-vector order. world[j - 1] is complete by then
                // because the parent has the lower index.
                double sum = 0;
                if (j == 0) sum = m[4 * r + c];
                else
                    for (int k = 0; k < 4; ++k) sum += m[4 * r + k] * world[j - 1][4 * k + c];
                world[j][4 * r + c] = sum;
            }
    }
    // The margin covers the quantised keys and the difference between blending quaternions, as the
    // sampler does, and blending angles, as the reference does. Both errors add up along the
    // chain.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(out[16 * static_cast<size_t>(j) + static_cast<size_t>(i)], world[j][i], 0.08) << j << " " << i;
}

} // namespace
