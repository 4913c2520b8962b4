/*
 * Turns a pose, twelve floats and a mask byte per joint, into one world matrix per joint. Joints
 * are walked in index order, so a parent's result is already in out when a child reads it.
 * RySkeletonEvalPose picks one of two paths: the matrix path mirrors each local matrix and then
 * multiplies it by its parent's, while the quaternion path composes unmirrored world rotations and
 * mirrors them all at the end. Both consume the file-level hook words set beforehand and fall back
 * to the shared default pose; the matrix path also fills the global scale table.
 */
#include "ry2api/ry3d/ryskeleton.h"

#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>
#include <cstring>
#include <vector>

// Filled by RySkeletonEvalMatrices and left standing after it returns. A skipped joint keeps its
// row from an earlier evaluation, and the quaternion path does not touch the table.
float RyJointScaleTable[256][3];

namespace {

constexpr uint32_t kDefaultJoints = 256;
// Slot layout per joint: translation at 0, rotation at 4 (a quaternion, or three radians), scale
// at 8.
alignas(16) float g_defaultChannels[kDefaultJoints * 12];
uint8_t g_defaultMasks[kDefaultJoints];
// The masks start at zero, so until someone edits this pose each joint simply takes over its
// parent's matrix.
RyAnimPose g_defaultPose{kDefaultJoints, kDefaultJoints, 1, 0, g_defaultChannels, g_defaultMasks};

RyAnimJointHook g_hook = nullptr;
const uint32_t* g_hookValues = nullptr;
const uint8_t* g_hookIds = nullptr;

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Takes x, y, z, w and builds the row-vector form. The diagonal uses all four squares instead of 1
// - 2(...), so a quaternion that is not of unit length scales the result: (0, 0, 0, 2) gives a
// diagonal of 4.
void QuatMatrix(const float* q, float* m)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[16] = {x * x + w * w - y * y - z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * y * w, 0,
                         2 * x * y - 2 * w * z, y * y + w * w - x * x - z * z, 2 * y * z + 2 * x * w, 0,
                         2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, w * w - x * x - y * y + z * z, 0,
                         0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

// Applies b first and then a, which is why callers pass the parent's world rotation as a. The
// result is gathered in r, so out may be the same array as an input.
void QuatProduct(const float* a, const float* b, float* out)
{
    const float r[4] = {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
                        a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
                        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
                        a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
    std::memcpy(out, r, sizeof r);
}

void PointTimes(const float* p, const float* m, float* out)
{
    // Each component is stored while p and m are still being read, so out must not overlap them.
    // The callers write into a child's row 3 and read the parent's matrix.
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// Per joint index the hook value of this evaluation (0 = none); takes and
// clears the hook words.
struct Hooks {
    RyAnimJointHook hook = nullptr;
    std::vector<uint32_t> values;

    Hooks(const RySkeleton* s, int n)
    {
        hook = g_hook;
        if (hook && g_hookValues && g_hookIds && n > 0) {
            // One value per evaluated joint, so the joint loop can look hooks up by index instead
            // of searching the id list.
            values.assign(static_cast<size_t>(n), 0);
            for (int i = 0; g_hookValues[i]; ++i) {
                const uint8_t id = g_hookIds[i];
                if (id >= s->mapSize || !s->jointMap) continue;
                const uint8_t j = s->jointMap[id];
                // The map turns an id into a joint; unmapped joints and those past the evaluated
                // range are dropped. When two ids lead to the same joint, the later value wins.
                if (j != 255 && j < n) values[j] = g_hookValues[i];
            }
        }
        // Cleared before the first joint is evaluated, so hooks that a callback registers during
        // the loop stay in place for the next evaluation.
        g_hook = nullptr;
        g_hookValues = nullptr;
        g_hookIds = nullptr;
    }
    uint32_t At(int j) const { return hook && !values.empty() ? values[static_cast<size_t>(j)] : 0; }
};

int JointCount(const RyAnimPose* pose, const RySkeleton* s)
{
    // The smaller count rules: a skeleton of 4 with a pose of 2 evaluates 2 joints, and the
    // callers fill the other two with the identity.
    int n = s->jointCount < static_cast<int32_t>(pose->jointCount) ? s->jointCount : static_cast<int>(pose->jointCount);
    if (n < 0) n = 0;
    return n;
}

bool Skipped(const RySkeleton* s, int i, const uint8_t* enable)
{
    // A null enable array lets every joint through. A skipped joint's entry in out stays as the
    // caller left it.
    return (enable && !enable[i]) || (s->joints[i].flags & RY_JOINT_NOT_ANIMATED);
}

// A parent index usable at joint i: before i, else none.
inline uint8_t ParentOf(const RySkeleton* s, int i)
{
    const uint8_t p = s->joints[i].parent;
    // An index at or past i would name a matrix not computed yet, so parent 5 at joint 3 makes
    // joint 3 a root.
    return p != RY_JOINT_NO_PARENT && p < i ? p : RY_JOINT_NO_PARENT;
}

} // namespace

// Keeps the pointers without copying, so both arrays must stay alive until the next evaluation
// reads them. A second call before that replaces the first.
void RyAnimSetJointHooks(RyAnimJointHook hook, const uint32_t* values, const uint8_t* ids)
{
    g_hook = hook;
    g_hookValues = values;
    g_hookIds = ids;
}

RyAnimPose* RyAnimDefaultPose() { return &g_defaultPose; }

void RyMtxFlipZ(float* m)
{
    // Same as S * m * S with S = diag(1, 1, -1, 1); element (2,2) would be negated twice and so is
    // not listed. Flipping twice restores m, and flipping two factors equals flipping their
    // product, so the two paths can mirror at different moments.
    for (int i : {2, 6, 8, 9, 11, 14}) m[i] = -m[i];
}

int32_t RyRadiansToAngle16(float radians)
{
    const float units = radians * 10430.378f;
    // Converting a float outside the int32 range is undefined, so the range is tested first. NaN
    // fails both comparisons and goes on to the finite test, where infinities also give 0.
    if (units > -2147483648.0f && units < 2147483648.0f)
        return static_cast<int32_t>(units);
    // Beyond the 32-bit range: whole turns dropped; NaN has no angle.
    if (!std::isfinite(units))
        return 0;
    // The remainder keeps its sign and stays below one turn: 4294967808 units become 512.
    return static_cast<int32_t>(std::fmod(static_cast<double>(units), 65536.0));
}

void RyMtxRotateXYZ16(float* out, int32_t ax, int32_t ay, int32_t az)
{
    const float sx = RySinAngle(ax), cx = RyCosAngle(ax);
    const float sy = RySinAngle(ay), cy = RyCosAngle(ay);
    const float sz = RySinAngle(az), cz = RyCosAngle(az);
    const float r[16] = {cy * cz, cy * sz, -sy, 0,
                         sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0,
                         cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0,
                         0, 0, 0, 1};
    std::memcpy(out, r, sizeof r);
}

void RyMatrixFromAngles(float* out, int32_t ax, int32_t ay, int32_t az) { RyMtxRotateXYZ16(out, ax, ay, az); }

void RySkeletonEvalPose(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton, float* out,
                        RyAnimRootCallback rootCallback, void* arg1, void* arg2, const uint8_t* enable)
{
    if (!pose) pose = RyAnimDefaultPose();
    // The quaternion path reads neither scale nor the pose option bits, so only a quaternion pose
    // marked as having no scale may take it.
    if (pose->quaternion && pose->noScale) RySkeletonEvalQuat(root, pose, skeleton, out, rootCallback, arg1, arg2, enable);
    else RySkeletonEvalMatrices(root, pose, skeleton, out, rootCallback, arg1, arg2, enable);
}

void RySkeletonEvalMatrices(const float* root, const RyAnimPose* pose, const RySkeleton* s, float* out,
                            RyAnimRootCallback rootCallback, void* arg1, void* arg2, const uint8_t* enable)
{
    if (!pose) pose = RyAnimDefaultPose();
    if (!s || !out || !s->joints || s->jointCount <= 0 || !pose->channels || !pose->masks) return;
    int n = JointCount(pose, s);
    if (n > 255) n = 255; // joint indices 0-254; 255 is the missing parent
    Hooks hooks(s, n);
    // Roots read this row as their parent scale, so it is set to one on each run and the scale
    // code needs no separate case for them.
    RyJointScaleTable[255][0] = RyJointScaleTable[255][1] = RyJointScaleTable[255][2] = 1.0f;
    bool called = false;
    for (int i = 0; i < n; ++i) {
        if (Skipped(s, i, enable)) continue;
        const RyJointDef& def = s->joints[i];
        const float* slot = pose->channels + 12 * i;
        const uint8_t mask = pose->masks[i];
        float m[16];
        if (mask & RY_ANIM_MASK_ROTATION) {
            if (pose->quaternion) {
                QuatMatrix(slot + 4, m);
            } else {
                RyMtxRotateXYZ16(m, RyRadiansToAngle16(slot[4]), RyRadiansToAngle16(slot[5]), RyRadiansToAngle16(slot[6]));
                if (mask & RY_POSE_BIND_RELATIVE) RyMtxMul3x3(m, m, def.bind);
            }
        } else if ((mask & RY_POSE_BIND_RELATIVE) && !pose->quaternion) {
            // The whole bind matrix is copied, translation row included; the pose translation is
            // added to that row further down.
            std::memcpy(m, def.bind, sizeof m);
        } else {
            std::memcpy(m, kIdentity, sizeof m);
        }
        const uint8_t parent = ParentOf(s, i);
        float* acc = RyJointScaleTable[i];
        const float* pacc = RyJointScaleTable[parent];
        if (mask & RY_ANIM_MASK_SCALE) {
            // Scaling the rows applies the scale before the rotation, since points are row
            // vectors.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) m[4 * r + c] *= slot[8 + r];
            for (int c = 0; c < 3; ++c) acc[c] = slot[8 + c] * pacc[c];
        } else {
            for (int c = 0; c < 3; ++c) acc[c] = pacc[c];
        }
        if (mask & RY_POSE_REMOVE_PARENT_SCALE) {
            // Dividing the columns by the parent's accumulated scale cancels it: with parent 2 and
            // own scale 3 the table goes from 6 back to 3. A zero in one parent component cannot
            // be divided out, so all three factors become 0 and the joint collapses. The pose
            // translation is added afterwards and is not divided.
            const bool usable = pacc[0] != 0.0f && pacc[1] != 0.0f && pacc[2] != 0.0f;
            float f[3] = {0.0f, 0.0f, 0.0f};
            if (usable)
                for (int c = 0; c < 3; ++c) f[c] = 1.0f / pacc[c];
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) m[4 * r + c] *= f[c];
            for (int c = 0; c < 3; ++c) acc[c] = usable ? acc[c] / pacc[c] : 0.0f;
        }
        float rootMotion[3] = {0.0f, 0.0f, 0.0f};
        if (mask & RY_ANIM_MASK_TRANSLATION) {
            for (int c = 0; c < 3; ++c) m[12 + c] += slot[c];
            rootMotion[0] = slot[0];
            rootMotion[1] = slot[1];
            rootMotion[2] = -slot[2];
        }
        RyMtxFlipZ(m);
        // Runs once, for the first joint not skipped, with its mirrored local matrix. Changes the
        // callback makes to m carry into the multiplication below.
        if (!called && rootCallback) {
            called = true;
            rootCallback(m, arg2, rootMotion, rootMotion, arg1, nullptr);
        }
        called = true;
        if (parent != RY_JOINT_NO_PARENT) {
            D3DXMatrixMultiply(m, m, out + 16 * parent);
        } else {
            // Only the table is reset, for the children's sake; the root's own matrix keeps its
            // scale and still passes it on by multiplication.
            if (mask & RY_POSE_ROOT_RESETS_SCALE) acc[0] = acc[1] = acc[2] = 1.0f;
            // The joint is already mirrored here, so root is used as it stands, whereas the
            // quaternion path mirrors it together with the joint.
            if (root) D3DXMatrixMultiply(m, m, root);
        }
        std::memcpy(out + 16 * i, m, sizeof m);
        // Called on the stored matrix before any child reads it, so the children inherit what the
        // hook changes.
        if (const uint32_t v = hooks.At(i)) hooks.hook(out + 16 * i, v, nullptr);
    }
    for (int i = n; i < s->jointCount; ++i) std::memcpy(out + 16 * i, kIdentity, sizeof kIdentity);
}

void RySkeletonEvalQuat(const float* root, const RyAnimPose* pose, const RySkeleton* s, float* out,
                        RyAnimRootCallback rootCallback, void* arg1, void* arg2, const uint8_t* enable)
{
    if (!pose) pose = RyAnimDefaultPose();
    if (!s || !out || !s->joints || s->jointCount <= 0 || !pose->channels || !pose->masks) return;
    const int n = JointCount(pose, s);
    Hooks hooks(s, n);
    // One world rotation per joint plus a last one for root, which joints without a parent use as
    // theirs.
    std::vector<float> world(4 * (static_cast<size_t>(n) + 1));
    std::vector<uint8_t> computed(static_cast<size_t>(n), 0);
    float* rootQ = &world[4 * static_cast<size_t>(n)];
    if (root) RyMtxToQuat(root, rootQ);
    else rootQ[0] = rootQ[1] = rootQ[2] = 0.0f, rootQ[3] = 1.0f;
    bool called = false;
    for (int i = 0; i < n; ++i) {
        if (Skipped(s, i, enable)) continue;
        const float* slot = pose->channels + 12 * i;
        const uint8_t mask = pose->masks[i];
        const float identity[4] = {0, 0, 0, 1};
        const float* q = (mask & RY_ANIM_MASK_ROTATION) ? slot + 4 : identity;
        const uint8_t parent = ParentOf(s, i);
        float* W = &world[4 * static_cast<size_t>(i)];
        QuatProduct(parent != RY_JOINT_NO_PARENT ? &world[4 * static_cast<size_t>(parent)] : rootQ, q, W);
        float* m = out + 16 * i;
        QuatMatrix(W, m);
        float rootMotion[3] = {0.0f, 0.0f, 0.0f};
        if (mask & RY_ANIM_MASK_TRANSLATION) {
            rootMotion[0] = slot[0];
            rootMotion[1] = slot[1];
            rootMotion[2] = -slot[2];
            // The parent's matrix is still unmirrored at this point, so the raw translation can be
            // sent through it directly.
            if (parent != RY_JOINT_NO_PARENT) PointTimes(slot, out + 16 * parent, m + 12);
            else if (root) PointTimes(slot, root, m + 12);
            else m[12] = slot[0], m[13] = slot[1], m[14] = slot[2];
        } else {
            const float* src = parent != RY_JOINT_NO_PARENT ? out + 16 * parent + 12 : root ? root + 12 : kIdentity + 12;
            m[12] = src[0], m[13] = src[1], m[14] = src[2];
        }
        m[15] = 1.0f;
        computed[static_cast<size_t>(i)] = 1;
        // Unlike on the matrix path, the callback waits for a joint without a parent and gets its
        // world matrix, not yet mirrored.
        if (parent == RY_JOINT_NO_PARENT && !called) {
            called = true;
            if (rootCallback) rootCallback(m, arg2, rootMotion, rootMotion, arg1, nullptr);
        }
        if (const uint32_t v = hooks.At(i)) {
            // The hook sees the mirrored form, as on the matrix path. Afterwards the matrix is
            // flipped back and W is rebuilt from it, so that a rotation changed by the hook
            // reaches the children.
            RyMtxFlipZ(m);
            hooks.hook(m, v, W);
            RyMtxFlipZ(m);
            RyMtxToQuat(m, W);
        }
    }
    // Mirroring waits until all children have read their parents. Only computed joints are
    // flipped, because a skipped entry still holds the caller's data.
    for (int i = 0; i < n; ++i)
        if (computed[static_cast<size_t>(i)]) RyMtxFlipZ(out + 16 * i);
    for (int i = n; i < s->jointCount; ++i) std::memcpy(out + 16 * i, kIdentity, sizeof kIdentity);
}
