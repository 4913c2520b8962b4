/*
 * Checks skeleton evaluation on small chains whose results can be worked out by hand or by a
 * reference in doubles. Rig builds a skeleton and pose and fills the output with 5, so an entry
 * the evaluator leaves alone can be told from one it writes. Several tests run the same rig down
 * both paths by switching noScale. The default pose, the scale table and the hooks are global, so
 * they carry over from one test to the next.
 */
#include "ry2api/ry3d/ryskeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using M4 = std::vector<double>;

// Row-major a * b, which for row vectors applies a first. The result is a fresh matrix, so an
// argument may be reassigned from it.
M4 Mul(const M4& a, const M4& b)
{
    M4 r(16, 0.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return r;
}

// Rotation of a unit quaternion for row vectors (p' = p R), in doubles.
M4 QuatRot(const float* q)
{
    // This short form matches the evaluator's matrix only for unit quaternions, so the inputs are
    // made with Unit.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
            2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0,
            2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0,
            0, 0, 0, 1};
}

// Multiplying by this on both sides gives the same sign changes as RyMtxFlipZ. It is its own
// inverse.
const M4 kZ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

// Owns the arrays that skeleton and pose point into, so channels, masks and defs must not be
// resized after construction, and a copied Rig would still point into the first one.
struct Rig {
    explicit Rig(int joints, int poseJoints)
        : defs(static_cast<size_t>(joints)), channels(12 * static_cast<size_t>(poseJoints), 0.0f),
          masks(static_cast<size_t>(poseJoints), 0), out(16 * static_cast<size_t>(joints), 5.0f)
    {
        for (int i = 0; i < joints; ++i) {
            RyJointDef& d = defs[static_cast<size_t>(i)];
            std::memset(&d, 0, sizeof d);
            // Elements 0, 5, 10 and 15 are the diagonal, so each bind matrix is the identity.
            for (int k = 0; k < 4; ++k) d.bind[5 * k] = 1.0f;
            // Makes a single chain: joint 0 is the root and each later joint hangs from the one
            // before it.
            d.parent = i ? static_cast<uint8_t>(i - 1) : 255;
        }
        skeleton = {joints, defs.data(), 0, nullptr};
        pose = {static_cast<uint32_t>(poseJoints), static_cast<uint16_t>(poseJoints), 1, 0, channels.data(), masks.data()};
    }
    void Set(int j, uint8_t mask, const float t[3], const float q[4], const float s[3] = nullptr)
    {
        float* c = &channels[12 * static_cast<size_t>(j)];
        for (int i = 0; i < 3; ++i) c[i] = t[i];
        for (int i = 0; i < 4; ++i) c[4 + i] = q[i];
        // The default scale of 1 only matters when the mask has the scale bit; without it the
        // evaluator does not read these floats.
        for (int i = 0; i < 3; ++i) c[8 + i] = s ? s[i] : 1.0f;
        masks[static_cast<size_t>(j)] = mask;
    }
    std::vector<RyJointDef> defs;
    std::vector<float> channels;
    std::vector<uint8_t> masks;
    std::vector<float> out;
    RySkeleton skeleton;
    RyAnimPose pose;
    const float* Out(int j) const { return &out[16 * static_cast<size_t>(j)]; }
};

void Unit(float* q, double ax, double ay, double az, double angle)
{
    // The axis may have any length except zero, as it is normalised here together with the
    // half-angle sine.
    const double l = std::sqrt(ax * ax + ay * ay + az * az), s = std::sin(angle / 2) / l;
    q[0] = static_cast<float>(ax * s), q[1] = static_cast<float>(ay * s), q[2] = static_cast<float>(az * s);
    q[3] = static_cast<float>(std::cos(angle / 2));
}

TEST(SkeletonEval, BothPathsMatchAReferenceChainIncludingTheMirroredZ)
{
    float q[3][4];
    Unit(q[0], 0, 0, 1, 0.7);
    Unit(q[1], 1, 1, 0, -1.1);
    Unit(q[2], 0.2, 1, 0.3, 2.0);
    const float t[3][3] = {{1, 2, 3}, {0, 1.5f, -0.5f}, {0.25f, 0, 2}};
    const uint8_t mask = RY_ANIM_MASK_ROTATION | RY_ANIM_MASK_TRANSLATION;

    // Reference: local = R(q) with translation, mirrored, times the parent.
    std::vector<M4> ref(3);
    for (int j = 0; j < 3; ++j) {
        M4 local = QuatRot(q[j]);
        for (int c = 0; c < 3; ++c) local[12 + c] = t[j][c];
        // Mirroring each local matrix before the product equals mirroring the finished product,
        // since the two inner kZ factors cancel. One reference therefore serves both paths.
        local = Mul(Mul(kZ, local), kZ);
        ref[static_cast<size_t>(j)] = j ? Mul(local, ref[static_cast<size_t>(j - 1)]) : local;
    }
    for (int quatPath : {0, 1}) {
        Rig r(3, 3);
        for (int j = 0; j < 3; ++j) r.Set(j, mask, t[j], q[j]);
        // The rig's pose holds quaternions, so this flag alone decides which path
        // RySkeletonEvalPose takes.
        r.pose.noScale = static_cast<uint8_t>(quatPath);
        RySkeletonEvalPose(nullptr, &r.pose, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
        // The tolerance leaves room for float rounding that builds up along the chain, as the
        // reference is in doubles.
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(r.Out(j)[k], ref[static_cast<size_t>(j)][static_cast<size_t>(k)], 2e-5) << quatPath << " " << j << " " << k;
    }
}

TEST(SkeletonEval, JointCountsSkippedJointsAndIdentities)
{
    const float t[3] = {1, 2, 3}, q[4] = {0, 0, 0, 1};
    for (int quatPath : {0, 1}) {
        // Skeleton of four joints, pose of two: joints 2 and 3 get the identity.
        Rig r(4, 2);
        r.Set(0, RY_ANIM_MASK_TRANSLATION, t, q);
        r.Set(1, RY_ANIM_MASK_TRANSLATION, t, q);
        r.pose.noScale = static_cast<uint8_t>(quatPath);
        // Joint 1 lies inside the pose but is flagged as not animated, so it must be left alone,
        // not set to the identity.
        r.defs[1].flags = RY_JOINT_NOT_ANIMATED;
        RySkeletonEvalPose(nullptr, &r.pose, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(r.Out(1)[k], 5.0f) << quatPath; // kept, also through the closing flip
            EXPECT_EQ(r.Out(2)[k], (k % 5 == 0) ? 1.0f : 0.0f);
            EXPECT_EQ(r.Out(3)[k], (k % 5 == 0) ? 1.0f : 0.0f);
        }
        // The translation z of 3 comes out negated by the mirroring.
        EXPECT_FLOAT_EQ(r.Out(0)[14], -3.0f);

        // Pose of three joints on a skeleton of one: only joint 0 is written.
        Rig big(1, 3);
        big.Set(0, RY_ANIM_MASK_TRANSLATION, t, q);
        big.pose.noScale = static_cast<uint8_t>(quatPath);
        // Room for three matrices, so a stray write for joint 1 or 2 would land inside the buffer
        // and show up as a changed 5.
        big.out.resize(48, 5.0f);
        const uint8_t enable[3] = {1, 1, 1};
        RySkeletonEvalPose(nullptr, &big.pose, &big.skeleton, big.out.data(), nullptr, nullptr, nullptr, enable);
        EXPECT_FLOAT_EQ(big.Out(0)[12], 1.0f);
        EXPECT_EQ(big.out[16], 5.0f);

        Rig off(2, 2);
        off.Set(0, RY_ANIM_MASK_TRANSLATION, t, q);
        off.Set(1, RY_ANIM_MASK_TRANSLATION, t, q);
        off.pose.noScale = static_cast<uint8_t>(quatPath);
        // A zero enable byte must have the same effect as the joint flag: the output entry is
        // kept.
        const uint8_t some[2] = {1, 0};
        RySkeletonEvalPose(nullptr, &off.pose, &off.skeleton, off.out.data(), nullptr, nullptr, nullptr, some);
        EXPECT_EQ(off.Out(1)[0], 5.0f);
    }
}

TEST(SkeletonEval, ScaleInheritanceAndZeroParentScale)
{
    // The zero in the middle of s2 makes the whole parent scale impossible to divide out, so joint
    // 1 must collapse on all three axes and not just on y.
    const float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s2[3] = {2, 0, 4}, s1[3] = {3, 3, 3};
    Rig r(2, 2);
    r.Set(0, RY_ANIM_MASK_SCALE, t, q, s2);
    r.Set(1, RY_ANIM_MASK_SCALE | RY_POSE_REMOVE_PARENT_SCALE, t, q, s1);
    RySkeletonEvalMatrices(nullptr, &r.pose, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(r.Out(1)[4 * row + c], 0.0f);
    for (float v : RyJointScaleTable[1]) EXPECT_EQ(v, 0.0f);

    const float s3[3] = {2, 4, 8};
    Rig u(2, 2);
    // Joint 0 resets its table row to 1, so joint 1 accumulates 3 * 1 = 3 there, while its matrix
    // still gets 3 * 8 = 24 on z.
    u.Set(0, RY_ANIM_MASK_SCALE | RY_POSE_ROOT_RESETS_SCALE, t, q, s3);
    u.Set(1, RY_ANIM_MASK_SCALE, t, q, s1);
    RySkeletonEvalMatrices(nullptr, &u.pose, &u.skeleton, u.out.data(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(RyJointScaleTable[1][2], 3.0f); // the root kept its scale to itself
    EXPECT_FLOAT_EQ(u.Out(1)[10], 24.0f);           // the matrices still compose
}

TEST(SkeletonEval, QuaternionPathTakesTheRootRotationAndPosition)
{
    float root[16];
    // 16384 is a quarter turn about Z, taking (1, 0, 0) to (0, 1, 0); adding the root position
    // gives (10, 21, 30) before mirroring.
    RyMtxRotateXYZ16(root, 0, 0, 16384);
    root[12] = 10, root[13] = 20, root[14] = 30;
    const float t[3] = {1, 0, 0}, q[4] = {0, 0, 0, 1};
    Rig r(1, 1);
    r.Set(0, RY_ANIM_MASK_TRANSLATION, t, q);
    r.pose.noScale = 1;
    float seen[16] = {};
    struct Cb {
        static void Root(float* m, void* arg2, float* motion, float*, void* arg1, void*)
        {
            // arg1 carries the address of seen, so the 16 floats given to the callback can be
            // checked after the evaluation.
            std::memcpy(arg1, m, 64);
            EXPECT_EQ(arg2, nullptr);
            EXPECT_EQ(motion[0], 1.0f);
        }
    };
    RySkeletonEvalPose(root, &r.pose, &r.skeleton, r.out.data(), Cb::Root, seen, nullptr, nullptr);
    EXPECT_NEAR(r.Out(0)[0], 0.0f, 1e-5f);
    EXPECT_NEAR(r.Out(0)[1], 1.0f, 1e-5f);   // X taken to Y by the root
    EXPECT_NEAR(r.Out(0)[12], 10.0f, 1e-5f); // (1, 0, 0) through the root
    EXPECT_NEAR(r.Out(0)[13], 21.0f, 1e-5f);
    EXPECT_NEAR(r.Out(0)[14], -30.0f, 1e-5f); // mirrored at the end
    // A y of 21 shows that the callback received the world matrix, with root already applied.
    EXPECT_NEAR(seen[13], 21.0f, 1e-5f);
}

TEST(SkeletonEval, NullPoseUsesTheDefaultPose)
{
    RyAnimPose* d = RyAnimDefaultPose();
    d->jointCount = 1;
    d->quaternion = 1;
    // With noScale at 0 the null pose goes down the matrix path.
    d->noScale = 0;
    d->masks[0] = RY_ANIM_MASK_TRANSLATION;
    d->channels[0] = 4, d->channels[1] = 5, d->channels[2] = 6;
    Rig r(1, 1);
    RySkeletonEvalPose(nullptr, nullptr, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(r.Out(0)[12], 4.0f);
    EXPECT_FLOAT_EQ(r.Out(0)[14], -6.0f);
    // The default pose outlives this test, so the joint count is put back for later null-pose
    // evaluations.
    d->jointCount = 256;
}

TEST(SkeletonEval, HooksServeOneEvaluation)
{
    // Static because a member function of a local struct cannot use the test's ordinary local
    // variables.
    static int calls;
    calls = 0;
    struct H {
        static void Hook(float* m, uint32_t value, const float*)
        {
            ++calls;
            m[12] += static_cast<float>(value);
        }
    };
    const float t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1};
    Rig r(2, 2);
    r.Set(0, 0, t, q);
    r.Set(1, 0, t, q);
    // Id 1 leads to joint 1 and receives 7, while id 2 maps to 255 and its value 9 is dropped. One
    // call is therefore expected, moving joint 1 by 7.
    uint8_t map[4] = {255, 1, 255, 0};
    r.skeleton.mapSize = 4;
    r.skeleton.jointMap = map;
    const uint32_t values[] = {7, 9, 0};
    const uint8_t ids[] = {1, 2};
    RyAnimSetJointHooks(H::Hook, values, ids);
    RySkeletonEvalMatrices(nullptr, &r.pose, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(r.Out(1)[12], 7.0f);
    // The second run finds the hook words already cleared, so the count must stay at 1.
    RySkeletonEvalMatrices(nullptr, &r.pose, &r.skeleton, r.out.data(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(MtxRotateXYZ16, QuarterTurnsAndAngleWrap)
{
    float m[16];
    RyMtxRotateXYZ16(m, 0, 0, 16384);
    EXPECT_NEAR(m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(m[4], -1.0f, 1e-6f);
    float w[16];
    // The extra amounts are whole turns of 65536, and only the low 16 bits count, so the two
    // matrices must be exactly equal and not merely close.
    RyMtxRotateXYZ16(w, 65536, 0x10000 + 16384, 16384 + 0x30000);
    float n[16];
    RyMtxRotateXYZ16(n, 0, 16384, 16384);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(w[i], n[i]);
    // -1 radian is about -10430.4 units; rounding down would give -10431.
    EXPECT_EQ(RyRadiansToAngle16(-1.0f), -10430);
}

} // namespace
