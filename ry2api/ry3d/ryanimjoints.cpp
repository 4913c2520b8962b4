/*
 * Poses skeletons by one of two routes, chosen by whether the animation's keyTrack pointer is set.
 * With it, RyAnimSampleJointsEx evaluates joints in index order and multiplies each by its
 * parent's finished matrix, handing overrides to the joint evaluator. Without it, the animation is
 * decoded into a joint state borrowed from a per-thread stack, the global override hook may edit
 * that state, and BuildMatrices turns it into matrices. Times given to the samplers count from 1,
 * so the compressed route subtracts 1 before decoding. The lower part reads single joint matrices
 * and recovers Euler angles in units of 65536 to the turn.
 */
#include "ry2api/ry3d/ryanimjoints.h"

#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimitem.h"
#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// High-water mark of skeleton joint counts, raised on the key-track route of RyAnimSampleJointsEx;
// compressed animations return before reaching it.
int32_t ryAnimMaxSampledJoints = 0;

namespace {

// One hook for the whole process, null until set. It is called between decoding and matrix
// building; while it is null, overrides passed with a compressed animation have no effect.
RyAnimOverrideHook g_overrideHook = nullptr;

// The sampling thread's stack of joint states: takes and gives strictly
// nested, each state with room for the default state's joints (or more).
struct StateBuffer {
    // Twelve floats per joint: translation at 0 to 2, rotation at 4 to 6, scale at 8 to 10.
    std::vector<float> channels;
    std::vector<uint8_t> masks;
};
// Held by pointer so that a nested ScratchState can grow this vector without moving the buffers
// that outer states still point into.
thread_local std::vector<std::unique_ptr<StateBuffer>> t_states;
// Number of buffers in use on this thread, and so the index of the next one to hand out.
thread_local size_t t_depth = 0;

// Borrows the next buffer of the thread's stack for its own lifetime. Buffers are kept after
// release, so repeated sampling at the same depth stops allocating once they are large enough.
class ScratchState {
public:
    explicit ScratchState(uint32_t joints)
    {
        // Never below the default pose's capacity, even for an animation with few joints.
        const uint32_t capacity = joints > RyAnimDefaultPose()->capacity ? joints : RyAnimDefaultPose()->capacity;
        if (t_depth == t_states.size()) t_states.push_back(std::make_unique<StateBuffer>());
        StateBuffer& b = *t_states[t_depth++];
        // Only a buffer that has to grow is cleared. One that is already large enough comes back
        // with the channels and masks of its last use, so callers must decode into it before
        // reading.
        if (b.masks.size() < capacity) {
            b.channels.assign(12 * static_cast<size_t>(capacity), 0.0f);
            b.masks.assign(capacity, 0);
        }
        // The state's capacity field has 16 bits; clamping keeps a larger count from wrapping to a
        // small one.
        state.capacity = static_cast<uint16_t>(capacity > 0xFFFF ? 0xFFFF : capacity);
        state.channels = b.channels.data();
        state.masks = b.masks.data();
    }
    ~ScratchState() { --t_depth; }
    // A copy would lower t_depth a second time when destroyed and release a buffer still in use by
    // an outer state.
    ScratchState(const ScratchState&) = delete;
    ScratchState& operator=(const ScratchState&) = delete;
    RyAnimJointState state;
};

// A null skeleton, a missing joint array and a negative count all come out as 0 joints, so loops
// over the result do not run.
inline int32_t SkeletonJoints(const RySkeleton* s) { return s && s->joints && s->jointCount > 0 ? s->jointCount : 0; }

// Adds overrides onto decoded channels, going from joint id through the map to a state slot.
// Because it adds, several overrides for one joint accumulate here, whereas the key-track route
// keeps only the last.
void ApplyOverrides(RyAnimJointState* state, const uint8_t* map, uint32_t mapCount, int32_t count,
                    const RyJointOverride* overrides)
{
    if (count < 1 || !overrides || !state || !state->channels) return;
    // A state that gives no capacity is bounded by its joint count instead.
    const uint32_t capacity = state->capacity ? state->capacity : state->jointCount;
    for (int32_t i = 0; i < count; ++i) {
        const RyJointOverride& o = overrides[i];
        if (!map || o.jointId >= mapCount) continue;
        const uint8_t n = map[o.jointId];
        // 255 marks an id without a joint. The capacity check keeps a map made for a larger
        // skeleton from writing past the channels.
        if (n == 255 || n >= capacity) continue;
        float* c = state->channels + 12 * static_cast<size_t>(n);
        if (o.flags & RY_OVERRIDE_ROTATION) {
            for (int k = 0; k < 3; ++k) c[4 + k] += o.rotation[k];
            for (int k = 0; k < 3; ++k) {
                // Limits are compared in 16-bit angle units, so the summed angle is converted
                // first. The flag bits for Y and Z follow the one for X, hence the shift by k.
                int32_t u = RyRadiansToAngle16(c[4 + k]);
                if (o.flags & (RY_OVERRIDE_LIMIT_X << k)) {
                    // Wraps to the signed half-turn range before clamping: 3.5 radians is 36506
                    // units, which becomes -29030, so with limits of -8000 and 8000 it ends at
                    // -8000 and not at 8000.
                    u = static_cast<int16_t>(u & 0xFFFF);
                    if (u > o.angleMax[k]) u = o.angleMax[k];
                    else if (u < o.angleMin[k]) u = o.angleMin[k];
                }
                // Back to radians, 2 pi / 65536 per unit. All three axes pass through this
                // rounding, limited or not: 1.0 becomes 10430 units and returns as about 0.99996.
                c[4 + k] = static_cast<float>(u) * 9.58738e-05f;
            }
        }
        if (o.flags & RY_OVERRIDE_SCALE)
            for (int k = 0; k < 3; ++k) c[8 + k] += o.scale[k];
        if (o.flags & RY_OVERRIDE_TRANSLATION)
            for (int k = 0; k < 3; ++k) c[k] += o.translation[k];
    }
}

// Takes the quaternion builder only if the state holds quaternions and no scale; any other mix
// goes to the general builder. Both callers clear the two fields before decoding, so what is read
// here belongs to the current pose.
void BuildMatrices(const RyAnimJointState& state, const RySkeleton* skeleton, float* out, RyAnimRootCallback cb,
                   void* arg, float* rootTranslation, const uint8_t* enable)
{
    if (state.quaternion && state.noScale)
        RyAnimBuildJointMatricesQuat(nullptr, &state, skeleton, out, cb, rootTranslation, arg, enable);
    else
        RyAnimBuildJointMatrices(nullptr, &state, skeleton, out, cb, rootTranslation, arg, enable);
}

// Arctangent by range reduction: the argument is brought to at most tan 15 degrees in size, a
// rational approximation is evaluated there, and the offset for the reductions taken is added. For
// t = 2, f becomes 0.5 and then about -0.0600, n is 3, and the result is 1.0471976 + 0.05995 =
// 1.10715.
float CodyWaiteAtan(float t)
{
    float f = std::fabs(t);
    int n = 0;
    // Uses atan f = pi/2 - atan(1/f); n = 2 records that the result must be negated and offset.
    if (f > 1.0f) {
        f = 1.0f / f;
        n = 2;
    }
    // Above tan 15 degrees, turns the angle back by 30 degrees: the quotient equals (sqrt 3 f - 1)
    // / (sqrt 3 + f).
    if (f > 0.26794919f) {
        f = (((0.7320508f * f - 0.5f) - 0.5f) + f) / (1.7320508f + f);
        ++n;
    }
    const float g = f * f;
    const float p = ((-0.837583f * g - 8.494624f) * g - 20.505856f) * g - 13.688769f;
    const float q = (((g + 15.024001f) * g + 59.578438f) * g + 86.15735f) * g + 41.066307f;
    float r = f + f * (g * p / q);
    // Indexed by n: nothing, 30 degrees, 90 degrees, and 90 - 30 = 60 degrees when both reductions
    // were taken.
    static constexpr float kOffsets[4] = {0.0f, 0.52359878f, 1.5707964f, 1.0471976f};
    if (n > 1) r = -r;
    r += kOffsets[n];
    return t < 0.0f ? -r : r;
}

// Radians to units of 65536 to the turn, cut toward zero: 1.0 gives 10430.
inline int32_t Units(float radians) { return static_cast<int32_t>(radians * 10430.378f); }

} // namespace

// x = 0 is handled before the division, and 0, 0 gives 0. For negative x the quotient loses the
// quadrant, so half a turn is put back by the sign of y: for -1, -1 the quotient is 1, its
// arctangent 0.7854, and the result -2.3562. y = 0 with negative x gives +pi.
float RyAtan2(float y, float x)
{
    if (x == 0.0f) return y > 0.0f ? 1.5707964f : y < 0.0f ? -1.5707964f : 0.0f;
    const float r = CodyWaiteAtan(y / x);
    if (x > 0.0f) return r;
    return y < 0.0f ? r - 3.1415927f : r + 3.1415927f;
}

// out is reset first, so a block too short for the first word leaves it empty. For a key-track
// record out keeps a pointer to keyTrack, which must therefore live as long as out is used;
// passing null for it rejects such records.
bool RyAnimFromBlock(const RyLoadedBlock& b, uint32_t offset, RyAnimData* out, RyKeyTrackAnim* keyTrack)
{
    *out = RyAnimData{};
    if (!b.Has(offset, 4)) return false;
    if (RyAnimIsCompressed(b.U32(offset))) return RyAnimDataFromBlock(b, offset, out);
    if (!keyTrack || !RyKeyTrackFromBlock(b, offset, keyTrack)) return false;
    out->tag = b.U32(offset);
    out->jointCount = static_cast<uint16_t>(keyTrack->itemCount);
    // This pointer is what the samplers test to tell the two forms apart.
    out->keyTrack = keyTrack;
    return true;
}

// The skeleton points into defs and into the record's joint map rather than owning either, so both
// must outlive it. On failure out has zero joints and no map.
bool RySkeletonFromRecord(const RySkeletonRecord* r, RyJointDef* defs, uint32_t defCount, RySkeleton* out)
{
    *out = RySkeleton{0, defs, 0, nullptr};
    // A record with no joints is accepted and gives an empty skeleton; one with joints needs both
    // its data and enough room in defs.
    if (!r || (r->joints.count && (!r->joints.data || defCount < r->joints.count))) return false;
    for (uint32_t i = 0; i < r->joints.count; ++i) {
        const RySkeletonJointRecord& j = r->joints.data[i];
        RyJointDef& d = defs[i];
        // Clears the fields that the record does not supply.
        std::memset(&d, 0, sizeof d);
        std::memcpy(d.bind, &j.matrix.m[0][0], sizeof d.bind);
        std::memcpy(d.pivot, j.pivot, sizeof d.pivot);
        d.parent = j.parent;
        d.flags = j.flags;
    }
    out->jointCount = static_cast<int32_t>(r->joints.count);
    // Size 0 when the map has no data, so that override lookups stop at the size check.
    out->mapSize = r->jointMap.data ? static_cast<int32_t>(r->jointMap.count) : 0;
    out->jointMap = r->jointMap.data;
    return true;
}

// Returns the previous hook so that a caller can put it back afterwards.
RyAnimOverrideHook RyAnimSetOverrideHook(RyAnimOverrideHook hook)
{
    RyAnimOverrideHook old = g_overrideHook;
    g_overrideHook = hook;
    return old;
}

// Has the hook's signature and can be installed as it is. A skeleton without a map leaves the
// state untouched.
void RyJointOverrideApplySkeleton(RyAnimJointState* state, const RySkeleton* skeleton, int32_t count,
                                  const RyJointOverride* overrides)
{
    if (!state) state = RyAnimDefaultPose();
    if (!skeleton || skeleton->mapSize <= 0) return;
    ApplyOverrides(state, skeleton->jointMap, static_cast<uint32_t>(skeleton->mapSize), count, overrides);
}

void RyJointOverrideApply(RyAnimJointState* state, RyGScene* scene, int32_t count, const RyJointOverride* overrides)
{
    if (!state) state = RyAnimDefaultPose();
    // Without skeleton 0 there is no joint map: every override is skipped.
    if (!scene || !scene->skeletons || scene->skeletonCount == 0) return;
    // The ids are resolved through the map of the scene's first skeleton, whichever others it has.
    const RyArenaArray<uint8_t>& map = scene->skeletons[0].jointMap;
    ApplyOverrides(state, map.data, map.data ? map.count : 0, count, overrides);
}

void RyAnimSampleJoints(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                        const RyJointOverride* overrides, float* out, const uint8_t* enable)
{
    RyAnimSampleJointsEx(skeleton, anim, time, overrideCount, overrides, out, nullptr, nullptr, enable);
}

void RyAnimSampleJointsEx(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                          const RyJointOverride* overrides, float* out, RyAnimRootCallback rootCallback,
                          void* callbackArg, const uint8_t* enable)
{
    if (!anim || !out) return;
    if (!anim->keyTrack) {
        RyAnimSampleCompressed(skeleton, anim, time, overrideCount, overrides, out, rootCallback, callbackArg, enable);
        return;
    }
    // From here on the animation is a key-track one; its time goes to the key search unshifted,
    // with no subtraction of 1.
    const int32_t n = SkeletonJoints(skeleton);
    if (n > ryAnimMaxSampledJoints) ryAnimMaxSampledJoints = n;
    const RyKeyTrackAnim& kt = *anim->keyTrack;
    RyAnimKeyPos pos;
    RyAnimGetKeyPos(&kt, time, &pos);
    // One slot per joint. A later override for the same joint replaces the pointer, so the last
    // one applies whole and nothing is summed.
    std::vector<const RyJointOverride*> table(static_cast<size_t>(n), nullptr);
    for (int32_t i = 0; overrides && i < overrideCount; ++i) {
        const uint8_t id = overrides[i].jointId;
        if (!skeleton->jointMap || id >= skeleton->mapSize) continue;
        const uint8_t j = skeleton->jointMap[id];
        if (j != 255 && j < n) table[j] = &overrides[i];
    }
    // Each joint's scale is kept apart from its matrix so that it can be passed to its children as
    // the parent scale; joints without a parent get kOne.
    std::vector<float> scales(3 * static_cast<size_t>(n), 1.0f);
    static const float kOne[3] = {1.0f, 1.0f, 1.0f};
    const RyLoadedBlock& b = *kt.block;
    for (int32_t j = 0; j < n; ++j) {
        float* m = out + 16 * static_cast<size_t>(j);
        // Joints past the end of the animation get the identity, not their parent's matrix.
        if (j >= kt.itemCount) {
            RyMtxSetIdentity(m);
            continue;
        }
        const RyJointDef& def = skeleton->joints[j];
        // A parent is used only if it comes earlier, since its matrix in out must be finished
        // before line-by-line chaining can read it. Any other parent number makes the joint a
        // root; joint 0 is therefore always one.
        const uint8_t parent = def.parent != 255 && def.parent < j ? def.parent : 255;
        const int8_t mask = kt.masks ? static_cast<int8_t>(b.U8(kt.masks + static_cast<uint64_t>(j))) : 0;
        float local[16];
        float rootTranslation[3], rootPivot[3];
        float* scale = &scales[3 * static_cast<size_t>(j)];
        const float* parentScale = parent == 255 ? kOne : &scales[3 * static_cast<size_t>(parent)];
        RyAnimJointEval(kt, static_cast<uint32_t>(j), mask, pos, &def, scale, parentScale, local, table[j],
                        j == 0 ? rootTranslation : nullptr, j == 0 ? rootPivot : nullptr);
        // Called before local is stored, so that the stored root matrix, and through it the
        // children, follow from local as it stands after the call.
        if (j == 0 && rootCallback) rootCallback(local, callbackArg, rootTranslation, nullptr, rootPivot, nullptr);
        if (parent == 255) {
            // The root's own matrix already contains its scale. Resetting the kept copy only
            // changes the parent scale its children are evaluated with.
            if (mask & RY_POSE_ROOT_RESETS_SCALE) scale[0] = scale[1] = scale[2] = 1.0f;
            std::memcpy(m, local, sizeof local);
        } else {
            // Local first, then parent: the row-vector order, with translation in elements 12 to
            // 14.
            D3DXMatrixMultiply(m, local, out + 16 * static_cast<size_t>(parent));
        }
    }
}

// Decode, then overrides, then matrices. The order matters because the hook edits channels, which
// no longer count once the matrices are built.
void RyAnimSampleCompressed(const RySkeleton* skeleton, const RyAnimData* anim, float time, int32_t overrideCount,
                            const RyJointOverride* overrides, float* out, RyAnimRootCallback rootCallback,
                            void* callbackArg, const uint8_t* enable)
{
    if (!anim || anim->keyTrack || !out || !skeleton) return;
    const int32_t n = SkeletonJoints(skeleton);
    // Room is taken for the animation's joints, while decoding below is asked for the skeleton's
    // count.
    ScratchState scratch(anim->jointCount);
    RyAnimJointState& state = scratch.state;
    state.jointCount = anim->jointCount;
    state.quaternion = 0;
    state.noScale = 0;
    float rootTranslation[3] = {0.0f, 0.0f, 0.0f};
    RyAnimDecode(anim, time - 1.0f, &state, n, 0, enable, nullptr);
    if (overrideCount && g_overrideHook) g_overrideHook(&state, skeleton, overrideCount, overrides);
    BuildMatrices(state, skeleton, out, rootCallback, callbackArg, rootTranslation, enable);
}

// Writes channels only and builds no matrices, so that several animations can be layered in one
// state. weight matters only when replace is 0. Key-track animations are ignored.
void RyAnimSampleRange(RyAnimJointState* state, const RyAnimData* anim, float time, int replace, float weight,
                       uint32_t s, const RySkeleton* skeleton, float* rootOut, const uint8_t* enable)
{
    if (!anim || anim->keyTrack) return;
    if (!state) state = RyAnimDefaultPose();
    const uint32_t n = static_cast<uint32_t>(SkeletonJoints(skeleton));
    state->jointCount = anim->jointCount;
    // s and the joints after it that descend from it (parents come first).
    // A next sibling alone would not end the range of a leaf whose parent
    // has no later child.
    uint32_t end = n;
    // Relies on a subtree being stored without gaps, and stops at the first joint outside it. With
    // parents 255, 0, 1, 0 and s = 1, joint 2 is inside and joint 3 is not, so end is 3 and the
    // length 2.
    if (s != 0 && s < n) {
        std::vector<uint8_t> inside(n, 0);
        inside[s] = 1;
        for (end = s + 1; end < n; ++end) {
            const uint8_t parent = skeleton->joints[end].parent;
            if (parent == 255 || parent >= end || !inside[parent]) break;
            inside[end] = 1;
        }
    }
    // A joint number past the skeleton gives length 0.
    const int32_t length = s < end ? static_cast<int32_t>(end - s) : 0;
    if (replace) {
        RyAnimDecode(anim, time - 1.0f, state, length, s, enable, nullptr);
        // Reports the channels of joint 0 whatever s is, with the Z translation mirrored. Elements
        // 3 and 7 of rootOut are not written.
        if (rootOut && state->channels) {
            const float* c = state->channels;
            rootOut[0] = c[0], rootOut[1] = c[1], rootOut[2] = -c[2];
            rootOut[4] = c[4], rootOut[5] = c[5], rootOut[6] = c[6];
            rootOut[8] = c[8], rootOut[9] = c[9], rootOut[10] = c[10];
        }
        return;
    }
    RyAnimBlendDecode(anim, time - 1.0f, state, weight, length, s, rootOut, enable);
}

// Poses a, blends b into the same state by weight, then applies overrides once to the blended
// result. A null or key-track b leaves the pose of a alone; a key-track a writes nothing.
void RyAnimSampleBlend2Ex(const RySkeleton* skeleton, const RyAnimData* a, float timeA, const RyAnimData* b,
                          float timeB, float weight, int32_t overrideCount, const RyJointOverride* overrides, float* out,
                          RyAnimRootCallback rootCallback, void* callbackArg, const uint8_t* enable)
{
    if (!a || a->keyTrack || !out || !skeleton) return;
    const int32_t n = SkeletonJoints(skeleton);
    // Sized for the larger animation because both are decoded into the one state.
    const uint32_t joints = b && !b->keyTrack && b->jointCount > a->jointCount ? b->jointCount : a->jointCount;
    ScratchState scratch(joints);
    RyAnimJointState& state = scratch.state;
    float root[11] = {};
    // Raised before the first decode if either animation asks for it, so that both are decoded
    // under the same setting.
    const uint8_t bits = static_cast<uint8_t>((a->flags | (b ? b->flags : 0)) & RY_ANIM_FLAG_NEEDS_FULL);
    const int raised = RyAnimFullDecodeRaise(bits);
    state.jointCount = a->jointCount;
    state.quaternion = 0;
    state.noScale = 0;
    RyAnimDecode(a, timeA - 1.0f, &state, n, 0, enable, nullptr);
    if (b && !b->keyTrack) {
        // The state takes over b's joint count for the blend and for building the matrices.
        state.jointCount = b->jointCount;
        RyAnimBlendDecode(b, timeB - 1.0f, &state, weight, n, 0, root, enable);
    }
    if (overrideCount && g_overrideHook) g_overrideHook(&state, skeleton, overrideCount, overrides);
    float rootTranslation[3] = {0.0f, 0.0f, 0.0f};
    BuildMatrices(state, skeleton, out, rootCallback, callbackArg, rootTranslation, enable);
    // Dropped only if this call raised it, which keeps raises and drops paired.
    if (raised) RyAnimFullDecodeDrop();
}

void RyAnimSampleBlend2(const RySkeleton* skeleton, const RyAnimData* a, float timeA, const RyAnimData* b, float timeB,
                        float weight, int32_t overrideCount, const RyJointOverride* overrides, float* out,
                        const uint8_t* enable)
{
    if (!a || a->keyTrack) return;
    RyAnimSampleBlend2Ex(skeleton, a, timeA, b, timeB, weight, overrideCount, overrides, out, nullptr, nullptr, enable);
}

void RyLocatorGetMatrix(const RyJointLocator* locators, uint32_t locatorCount, uint8_t n, const float* joints,
                        uint32_t jointCount, float* out)
{
    if (!locators || n >= locatorCount || !out) return;
    const RyJointLocator& l = locators[n];
    // Without a usable parent matrix the local matrix is the result as it stands.
    if (l.parent == 255 || !joints || l.parent >= jointCount) {
        std::memcpy(out, l.local, sizeof l.local);
        return;
    }
    D3DXMatrixMultiply(out, l.local, joints + 16 * static_cast<size_t>(l.parent));
}

void RyAnimGetJointMatrix(const RyAnimData* anim, int32_t joint, float time, float* out, float* visibility)
{
    if (!anim || !anim->keyTrack) {
        alignas(16) float scratch[64];
        // The local buffer holds 64 channels; for items with more, null is passed and the default
        // pose's slots are used.
        RyAnimEvalJointMatrix(anim, joint, time, out, visibility, anim && anim->word12 > 64 ? nullptr : scratch);
        return;
    }
    // Key-track components: the same rules over the joint's channel words.
    const RyKeyTrackAnim& kt = *anim->keyTrack;
    if (joint < 0 || joint >= kt.itemCount) {
        RyMtxSetIdentity(out);
        if (visibility) *visibility = 1.0f;
        return;
    }
    RyAnimKeyPos pos;
    RyAnimGetKeyPos(&kt, time, &pos);
    // Channels lie joint after joint: with nine per joint, channel 3 of joint 2 is value 21.
    const uint32_t base = static_cast<uint32_t>(joint) * static_cast<uint32_t>(kt.channelCount);
    // Records may have fewer channels than are asked for here, and then each use supplies its own
    // neutral value.
    auto value = [&](uint32_t c, float absent) {
        return c < static_cast<uint32_t>(kt.channelCount) ? RyKeyTrackValue(kt, base + c, pos) : absent;
    };
    const uint8_t mask = kt.masks ? kt.block->U8(kt.masks + static_cast<uint64_t>(joint)) : 0;
    // In this flat layout rotation is channels 3 to 5 and scale 6 to 8, unlike the joint state's 4
    // to 6 and 8 to 10.
    if (mask & RY_ANIM_MASK_ROTATION)
        RyMtxRotateXYZ16(out, Units(value(3, 0)), Units(value(4, 0)), Units(value(5, 0)));
    else
        RyMtxSetIdentity(out);
    // Scales whole rows after the rotation is in place, which scales along the joint's own axes.
    // Translation is added later and so stays unscaled.
    if (mask & RY_ANIM_MASK_SCALE)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) out[4 * r + k] *= value(6 + static_cast<uint32_t>(r), 1.0f);
    if (visibility) {
        float v = 1.0f;
        if (kt.channelCount > 9) {
            // The factor lets values just short of 1 reach full visibility: 0.991 becomes 1.00091
            // and is clamped to 1, while 0.5 becomes 0.505.
            v = 1.01f * value(9, 1.0f);
            v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        }
        *visibility = v;
    }
    for (int i = 0; i < 3; ++i) out[12 + i] += value(static_cast<uint32_t>(i), 0.0f);
    // Last, so that the mirroring covers rotation and translation alike.
    RyMtxFlipZ(out);
}

// Undoes the angles from the last to the first, using each found angle to isolate the next. Rows 0
// and 2 are enough.
void RyRowsGetEulerAngles(const float* r0, const float* r2, int32_t* x, int32_t* y, int32_t* z)
{
    const float m00 = r0[0], m01 = r0[1], m02 = r0[2], m20 = r2[0], m21 = r2[1], m22 = r2[2];
    int32_t Z;
    // When m00 and m01 are both 0, Z is set to 0 and the whole remaining turn ends up in X.
    if (m01 == 0.0f) Z = m00 >= 0.0f ? 0 : 32768;
    else Z = Units(RyAtan2(m01, m00));
    *z = Z;
    // Cosine as the sine of a quarter turn (16384) minus the angle.
    const float sz = RySinAngle(Z), cz = RySinAngle(16384 - Z);
    // With Z undone this is the cosine of Y and not negative, so Y stays within a quarter turn
    // either way.
    const float c = m00 * cz + m01 * sz;
    int32_t Y;
    if (m02 == 0.0f) Y = c >= 0.0f ? 0 : -32768;
    else Y = -Units(RyAtan2(m02, c));
    *y = Y;
    const float sy = RySinAngle(Y), cy = RySinAngle(16384 - Y);
    // With Z and Y undone, num is minus the sine of X and den its cosine, hence the negated
    // arctangent below.
    const float num = m21 * cz - m20 * sz;
    const float den = sy * (m20 * cz + m21 * sz) + cy * m22;
    int32_t X;
    if (num == 0.0f) X = den >= 0.0f ? 0 : -32768;
    else X = -Units(RyAtan2(num, den));
    *x = X;
}

void RyMtxGetEulerAngles(const float* m, int32_t* x, int32_t* y, int32_t* z)
{
    // Element 8 starts the third row of the 4x4 matrix.
    RyRowsGetEulerAngles(m, m + 8, x, y, z);
}
