/*
 * Poses a jointed model, tests it against the current view, records its shadow casters and submits
 * its layers for drawing. Joint matrices come first, parents before children, and may carry
 * per-joint overrides. The draw then takes that array with a world matrix, decides on visibility
 * and shadow, appends to the shared caster table, and submits rigid parts per joint and skinned
 * parts with a matrix palette. Matrices are row-vector style with translation in elements 12 to
 * 14, so in a product the left factor applies first.
 */
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "ry2api/rycore/d3dxmatrix.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/ry3d/ryview.h"

#include <cstdlib>
#include <cstring>
#include <vector>

RyShadowCasterTable ryShadowCasters;
RyRndrModelState ryRndrModel;

namespace {

// A full turn of 2π becomes about 65536 integer units, so a rotation of π/2 gives about 16384.
constexpr float kRadiansToAngle = 10430.378f;
constexpr size_t kCasterBufferBytes[3] = {64, 112, 96};

// An out-of-range current view falls back to 0, so the result can index the per-view tables.
int32_t View() { return ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0; }

bool Usable(const RyHSpecial* h) { return h && h->scene && h->special; }

// Restores the clip override and the light-set switch however the draw ends.
struct DrawScope {
    int32_t clip;
    uint8_t lightSets;
    bool active = false;
    void Begin(uint32_t inView)
    {
        clip = ryRndrSubmit.clipOverride;
        ryRndrSubmit.clipOverride = int32_t(inView);
        lightSets = RyRenderSetFlagByte(0);
        active = true;
    }
    // The view's light mask flag is cleared even if Begin never ran, so a culled model clears it
    // too.
    ~DrawScope()
    {
        if (active) {
            ryRndrSubmit.clipOverride = clip;
            RyRenderSetFlagByte(lightSets);
        }
        ryViewLightMasks[View()].set = 0;
    }
};

} // namespace

// Fills out with one model-space matrix per joint. Null arguments, too many joints or a count
// above 255 return false; a model with nothing to pose returns true and leaves out unwritten.
bool RyModelComputeJoints(const RyModel* model, int32_t count, const RyJointOverride* overrides, float (*out)[16])
{
    if (!model || !out || model->jointCount > RY_MODEL_MAX_JOINTS || count > 255) return false;
    const int32_t n = model->jointCount;
    if (n <= 0 || !model->block || !model->block->local) return true;
    // Overrides are indexed by joint up front. Ids outside the map are skipped, and if two
    // overrides reach the same joint the later one wins.
    const RyJointOverride* table[RY_MODEL_MAX_JOINTS] = {};
    for (int32_t k = 0; overrides && k < count; ++k) {
        const uint8_t id = overrides[k].jointId;
        if (!model->idMap || id >= model->idMapSize) continue;
        const uint8_t j = model->idMap[id];
        if (j < RY_JOINT_ROOT && j < n) table[j] = &overrides[k];
    }
    for (int32_t j = 0; j < n; ++j) {
        float local[16];
        std::memcpy(local, model->block->local[j], sizeof local);
        if (const RyJointOverride* o = table[j]) {
            float r[16];
            RyMatrixFromAngles(r, int32_t(o->rotation[0] * kRadiansToAngle), int32_t(o->rotation[1] * kRadiansToAngle),
                               int32_t(o->rotation[2] * kRadiansToAngle));
            r[12] = o->translation[0], r[13] = o->translation[1], r[14] = o->translation[2];
            float rotated[16];
            // The override is the left factor, so it acts in the joint's own space before the
            // local matrix places the joint under its parent.
            D3DXMatrixMultiply(rotated, r, local);
            std::memcpy(local, rotated, sizeof local);
        }
        // Without a joint table all joints count as roots and keep their local matrices.
        const uint8_t parent = model->joints ? model->joints[j].parent : RY_JOINT_ROOT;
        // A parent must come before its child; anything else is taken as a root.
        if (parent != RY_JOINT_ROOT && parent < j)
            D3DXMatrixMultiply(out[j], local, out[parent]);
        else
            std::memcpy(out[j], local, sizeof local);
    }
    return true;
}

// Appends one record per caster entry, up to the table's capacity; entries beyond that are
// dropped. A null world means identity, and remap, when given, redirects an entry's joint before
// the range check.
void RyModelAddShadowCasters(const RyModel* model, const float* world, const float (*joints)[16], const uint8_t* remap)
{
    if (!model || !model->block || !joints || model->noCasters) return;
    if (!RyEngineSettings.shadowsEnabled || RyEngineSettings.shadowMethod != 1) return;
    RyModelBlock* b = model->block;
    if (!b->casters || b->casterCount <= 0) return;
    RyShadowCasterTable& t = ryShadowCasters;
    const int32_t v = View();
    const float* w = world ? world : RyMtxIdentity;
    for (int32_t e = 0; e < b->casterCount; ++e) {
        if (t.count >= RY_SHADOW_CASTERS || !t.enabled) return;
        RyModelCasterEntry& entry = b->casters[e];
        int32_t j = entry.joint;
        if (remap) j = remap[j];
        if (j >= model->jointCount) continue;
        // Buffers are allocated zeroed on first use and kept in the entry for later calls. The
        // record only copies the pointers, so they must outlive it. If an allocation fails, no
        // record is added, and buffers already made stay for the next try.
        for (int k = 0; k < 3; ++k)
            if (!entry.buffers[k]) {
                entry.buffers[k] = std::calloc(1, kCasterBufferBytes[k]);
                if (!entry.buffers[k]) return;
            }
        RyShadowCasterRecord& r = t.records[t.count];
        D3DXMatrixMultiply(r.matrix, joints[j], w);
        for (int k = 0; k < 3; ++k) r.buffers[k] = entry.buffers[k], r.counts[k] = entry.counts[k];
        r.settings = t.current;
        r.view = uint8_t(v);
        ++t.count;
        ++t.viewCounts[v];
        ++t.frameCount;
        t.viewHasCasters[v] = 1;
    }
}

// Returns the submit results ORed together, or 0 if nothing was submitted. The caller's joints
// array may be modified. Weights run parallel to layerList, not to layer numbers; with no list,
// only layer 0 is drawn.
uint32_t RyModelDraw(const RyModel* model, const float* world, int32_t layerCount, const int16_t* layerList,
                     float (*joints)[16], const float* weights, uint32_t unused, const float* previousWorld,
                     const float (*previousJoints)[16])
{
    (void)unused;
    if (!ryRndrModel.modelSwitch || !model || !joints || !model->block || model->jointCount > RY_MODEL_MAX_JOINTS)
        return 0;
    const int32_t n = model->jointCount > 0 ? model->jointCount : 0;
    const float* w = world ? world : RyMtxIdentity;
    const int32_t v = View();
    RyViewLightMasks& cache = ryViewLightMasks[v];

    const bool recentre = ryViewJointBoxSwitch != 0;
    const uint8_t recentreJoint = ryViewJointBoxIndex;
    uint32_t inView;
    // An override other than -1 replaces the cull test, and 0 then means out of view.
    if (ryRndrSubmit.clipOverride != -1) {
        inView = uint32_t(ryRndrSubmit.clipOverride);
    } else {
        const RyViewBoundedObject object = {model->block->box};
        inView = RyViewCullModel(&object, w, &joints[0][0]);
    }
    uint32_t shadow = 0;
    if (RyEngineSettings.shadowsEnabled) {
        float m[16];
        std::memcpy(m, w, sizeof m);
        // Moves the shadow box to the chosen joint by turning its translation through the world
        // axes. With a world scale of 3, a joint at (0, 0, 2) shifts the box by 6 along the
        // world's third axis.
        if (recentre && recentreJoint < n) {
            const float* t = &joints[recentreJoint][12];
            for (int c = 0; c < 3; ++c) m[12 + c] += t[0] * w[c] + t[1] * w[4 + c] + t[2] * w[8 + c];
        }
        shadow = RyShadowTestBox(model->block->box, model->block->box + 3, m, cache.set ? 0 : 1);
    }
    // Declared ahead of the early return so its destructor runs there as well. A model out of view
    // still goes on if its shadow is needed.
    DrawScope scope;
    if (!inView && !shadow) return 0;
    scope.Begin(inView);

    if (model->version >= 4 && model->remap) {
        // The base model's casters stand in when this one has none. They are added before the loop
        // below because the call applies the remap itself and needs the joints not yet
        // overwritten. In the loop, remap[5] = 2 copies joint 2's matrix over joint 5.
        const RyModel* target = (model->block->casters && model->block->casterCount > 0) || !model->base ? model : model->base;
        RyModelAddShadowCasters(target, w, joints, target->remap);
        for (int32_t j = 0; j < n; ++j)
            if (model->remap[j] != j && model->remap[j] < n) std::memcpy(joints[j], joints[model->remap[j]], 64);
    } else {
        RyModelAddShadowCasters(model, w, joints, nullptr);
    }

    const bool motion = ryRndrModel.motion && !ryRndrModel.motionSuppress;
    float previous[16];
    const float* prevWorld = nullptr;
    if (previousWorld) {
        D3DXMatrixMultiply(previous, previousWorld, ryRndrModel.motionMatrix);
        prevWorld = previous;
    }
    // Comes after the caster step, so a model without layers can still cast a shadow.
    if (layerCount < 1 || !model->layers) return 0;

    uint32_t result = 0;
    const int32_t passes = layerList ? layerCount : 1;
    std::vector<float> skin, previousSkin;
    for (int32_t pos = 0; pos < passes; ++pos) {
        const int32_t index = layerList ? layerList[pos] : 0;
        if (index < 0 || index >= model->layerCount) continue;
        const RyModelLayer& layer = model->layers[index];
        const float weight = weights ? weights[pos] : 0.0f;
        for (RyHSpecial* const* rigid : {layer.rigidA, layer.rigidB}) {
            if (!rigid) continue;
            for (int32_t j = 0; j < n; ++j) {
                const RyHSpecial* h = rigid[j];
                if (!Usable(h)) continue;
                float part[16], partPrevious[16];
                D3DXMatrixMultiply(part, joints[j], w);
                const float* prev = nullptr;
                // A rigid part's previous matrix needs both the old joints and the old world.
                if (previousWorld && previousJoints && motion) {
                    D3DXMatrixMultiply(partPrevious, previousJoints[j], prevWorld);
                    prev = partPrevious;
                }
                result |= RySpecialSubmit(h, part, 0, nullptr, nullptr, prev, nullptr);
            }
        }
        if (!Usable(layer.skinnedA) && !Usable(layer.skinnedB)) continue;
        const bool withPrevious = previousJoints && motion;
        skin.assign(size_t(n) * 16, 0.0f);
        previousSkin.assign(withPrevious ? size_t(n) * 16 : 0, 0.0f);
        for (int32_t j = 0; j < n; ++j) {
            const float* inv = model->block->inverseBind ? model->block->inverseBind[j] : RyMtxIdentity;
            // Inverse bind times joint carries a vertex from bind pose to current pose in model
            // space; the world matrix is passed separately.
            D3DXMatrixMultiply(&skin[size_t(j) * 16], inv, joints[j]);
            if (withPrevious) D3DXMatrixMultiply(&previousSkin[size_t(j) * 16], inv, previousJoints[j]);
        }
        for (const RyHSpecial* h : {layer.skinnedA, layer.skinnedB}) {
            if (!Usable(h)) continue;
            result |= RySpecialSubmit(h, w, 2, skin.data(), &weight, motion ? prevWorld : nullptr,
                                      motion && withPrevious ? previousSkin.data() : nullptr);
        }
    }
    return result;
}

uint32_t RyModelDrawBindPose(const RyModel* model, const float* world, int32_t layerCount, const int16_t* layerList)
{
    float joints[256][16];
    // With no overrides, the pose comes from the block's local matrices alone.
    if (!RyModelComputeJoints(model, 0, nullptr, joints)) return 0;
    return RyModelDraw(model, world, layerCount, layerList, joints, nullptr, 0, nullptr, nullptr);
}
