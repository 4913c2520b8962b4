#include "gameapi/charsys/CharSysEngine.h"

#include "gameapi/charsys/AnimCache.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryanimchunks.h"
#include "ry2api/ry3d/ryanimjoints.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryshadowvolume.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// One detail level of a character scene as the model draw and the sampler
// take it.
struct Level {
    const RyGScene* scene = nullptr;
    const RySkeletonRecord* record = nullptr;
    std::vector<RyJointDef> defs;
    RySkeleton skeleton{};
    std::vector<RyModelJoint> joints;
    std::vector<float> local;       // 16 per joint
    std::vector<float> inverseBind; // 16 per joint
    std::vector<RyHSpecial*> parts; // per layer: list A, then list B, one entry per joint
    std::vector<RyModelLayer> layers;
    RyModelBlock block{};
    RyModel model{};
    // The model's stencil shadow: one ellipsoid about its box, in the root
    // joint's space, as its one caster entry; the entry's other two work
    // buffers are the level's own too, so the draw makes none.
    RyShadowEllipsoid shadowShape{};
    alignas(16) uint8_t casterWork[2][112] = {};
    RyModelCasterEntry caster{};
    std::vector<uint16_t> remap; // to the first level's joints (levels after the first)
    // The skeleton's markers are the model's locators, numbered in file order:
    // each its matrix relative to the joint its byte names (255: the model's root).
    std::vector<RyJointLocator> locators;
    CharModel charModel;
};

std::vector<std::unique_ptr<Level>> gLevels;

RyGScene* SceneOfRef(const ResourceRef* ref)
{
    auto* slot = ref ? static_cast<ResourceSlot*>(ref->resource) : nullptr;
    auto* resource = slot ? static_cast<Resource*>(slot->resource) : nullptr;
    if (!resource || resource->state != 3)
        return nullptr;
    if (resource->type == RES_CHARACTER)
        return static_cast<RyGScene*>(static_cast<CharacterResource*>(resource)->character);
    if (resource->type == RES_SCENE)
        return reinterpret_cast<RyGScene*>(static_cast<SceneResource*>(resource)->scene);
    return nullptr;
}

// The handles of a blend record's per-joint list, one per joint (null past
// the stored count).
void AppendParts(std::vector<RyHSpecial*>& parts, RyHSpecial* const* list, uint32_t count, int32_t joints)
{
    for (int32_t j = 0; j < joints; ++j)
        parts.push_back(list && uint32_t(j) < count ? list[j] : nullptr);
}

// The caster entry at the root joint: the box's centre and half-sizes taken
// into the root's rest space (through its inverse bind matrix). A model
// without a box casts nothing.
void GiveShadowShape(Level& l)
{
    const float* lo = l.block.box;
    const float* hi = l.block.box + 3;
    float half[3];
    for (int c = 0; c < 3; ++c)
        half[c] = (hi[c] - lo[c]) * 0.5f;
    if (!(half[0] > 0.0f) || !(half[1] > 0.0f) || !(half[2] > 0.0f) || l.model.jointCount <= 0)
        return;
    const float* inverse = &l.inverseBind[0];
    const float centre[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    RyVecMtxMul(l.shadowShape.centre, centre, inverse);
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c)
            l.shadowShape.axis[a][c] = half[a] * inverse[a * 4 + c]; // the axis as a direction: no translation
    l.caster.joint = 0;
    l.caster.buffers[0] = &l.shadowShape;
    l.caster.buffers[1] = l.casterWork[0];
    l.caster.buffers[2] = l.casterWork[1];
    l.caster.counts[0] = 1;
    l.block.casters = &l.caster;
    l.block.casterCount = 1;
}

bool Build(Level& l, const RyGScene* scene)
{
    const RySkeletonRecord* r = scene->skeletonEntry;
    const RySceneSkeletonRecords& s = scene->skeleton;
    if (!r || r->joints.count == 0 || r->joints.count > uint32_t(RY_MODEL_MAX_JOINTS))
        return false;
    const int32_t n = int32_t(r->joints.count);
    l.scene = scene;
    l.record = r;
    l.defs.resize(size_t(n));
    if (!RySkeletonFromRecord(r, l.defs.data(), uint32_t(n), &l.skeleton))
        return false;
    l.joints.resize(size_t(n));
    l.local.resize(size_t(n) * 16);
    for (int32_t j = 0; j < n; ++j) {
        l.joints[size_t(j)] = RyModelJoint{};
        l.joints[size_t(j)].parent = r->joints.data[j].parent;
        std::memcpy(&l.local[size_t(j) * 16], &r->joints.data[j].matrix.m[0][0], 64);
    }
    // Parts point into the scene; the layer records point into `parts`, so
    // it is filled whole first.
    const uint32_t layerCount = s.blends ? s.blendCount : 0;
    for (uint32_t k = 0; k < layerCount; ++k) {
        AppendParts(l.parts, s.blends[k].listA, s.blends[k].listACount, n);
        AppendParts(l.parts, s.blends[k].listB, s.blends[k].listBCount, n);
    }
    for (uint32_t k = 0; k < layerCount; ++k) {
        RyModelLayer layer{};
        layer.rigidA = &l.parts[size_t(k) * 2 * size_t(n)];
        layer.skinnedA = s.blends[k].specialA;
        layer.rigidB = &l.parts[(size_t(k) * 2 + 1) * size_t(n)];
        layer.skinnedB = s.blends[k].specialB;
        l.layers.push_back(layer);
    }
    l.block.local = reinterpret_cast<const float(*)[16]>(l.local.data());
    for (int c = 0; c < 3; ++c) {
        l.block.box[c] = r->boxMin[c];
        l.block.box[3 + c] = r->boxMax[c];
    }
    l.block.casters = nullptr;
    l.block.casterCount = 0;
    l.model.version = 0;
    l.model.block = &l.block;
    l.model.noCasters = 0;
    l.model.jointCount = n;
    l.model.joints = l.joints.data();
    l.model.idMapSize = r->jointMap.data ? r->jointMap.count : 0;
    l.model.idMap = r->jointMap.data;
    l.model.layerCount = int32_t(l.layers.size());
    l.model.layers = l.layers.empty() ? nullptr : l.layers.data();
    // Skinned parts are bound at the rest pose.
    float rest[RY_MODEL_MAX_JOINTS][16];
    if (!RyModelComputeJoints(&l.model, 0, nullptr, rest))
        return false;
    l.inverseBind.resize(size_t(n) * 16);
    for (int32_t j = 0; j < n; ++j)
        RyMtxInvert(&l.inverseBind[size_t(j) * 16], rest[j]);
    l.block.inverseBind = reinterpret_cast<const float(*)[16]>(l.inverseBind.data());
    GiveShadowShape(l);
    for (uint32_t k = 0; s.markers && k < s.markerCount; ++k) {
        RyJointLocator locator{};
        std::memcpy(locator.local, &s.markers[k].matrix.m[0][0], sizeof locator.local);
        locator.parent = s.markers[k].byte;
        l.locators.push_back(locator);
    }
    l.charModel.kind = kCharModelSkinned;
    l.charModel.locatorCount = uint32_t(l.locators.size());
    l.charModel.locators = l.locators.empty() ? nullptr : l.locators.data();
    return true;
}

// Joints of a later level matched to the first level's by name (by number
// where both are unnamed); unmatched ones get 0xFFFF and are never evaluated.
void BuildRemap(Level& l, const RyGScene* first)
{
    const RySceneSkeletonRecords& mine = l.scene->skeleton;
    const RySceneSkeletonRecords& base = first->skeleton;
    l.remap.assign(size_t(l.model.jointCount), 0xFFFF);
    for (int32_t j = 0; j < l.model.jointCount; ++j) {
        const char* name = mine.joints && uint32_t(j) < mine.jointCount ? mine.joints[j].name : nullptr;
        for (uint32_t k = 0; k < base.jointCount && base.joints; ++k) {
            const char* other = base.joints[k].name;
            if ((name && other && std::strcmp(name, other) == 0) || (!name && !other && k == uint32_t(j))) {
                l.remap[size_t(j)] = uint16_t(k);
                break;
            }
        }
    }
}

Level* Find(const RyGScene* scene)
{
    for (auto& l : gLevels)
        if (l->scene == scene && l->record == scene->skeletonEntry)
            return l.get();
    return nullptr;
}

Level* LevelOf(const RyGScene* scene)
{
    if (!scene)
        return nullptr;
    if (Level* l = Find(scene))
        return l;
    auto made = std::unique_ptr<Level>(new (std::nothrow) Level);
    if (!made || !Build(*made, scene))
        return nullptr;
    gLevels.push_back(std::move(made));
    return gLevels.back().get();
}

// The level of the model's chain (the first when the chain is shorter).
Level* LevelOf(const ResourceRef* model, int32_t lod, RyGScene** firstOut = nullptr)
{
    RyGScene* first = SceneOfRef(model);
    if (!first)
        return nullptr;
    if (firstOut)
        *firstOut = first;
    int ended = 0;
    RyGScene* at = lod > 0 ? RyChainGetNth(first, lod, &ended) : first;
    return LevelOf(ended || !at ? first : at);
}

int32_t CurrentView() { return ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0; }

float DistanceSq(const float* position)
{
    const float* eye = ryViewTable[CurrentView()].eye;
    float d = 0;
    for (int c = 0; c < 3; ++c)
        d += (position[c] - eye[c]) * (position[c] - eye[c]);
    return d;
}

bool Scene(const ResourceRef* model, int32_t lod, CharSysSceneInfo* out)
{
    RyGScene* first = nullptr;
    Level* l = LevelOf(model, lod, &first);
    Level* base = l ? LevelOf(first) : nullptr;
    if (!l || !base || !out)
        return false;
    if (l != base && l->remap.empty())
        BuildRemap(*l, first);
    *out = CharSysSceneInfo{};
    out->jointCount = l->model.jointCount;
    out->remap = l != base ? l->remap.data() : nullptr;
    out->firstSceneJointCount = base->model.jointCount;
    std::memcpy(out->boundsMin, l->block.box, sizeof out->boundsMin);
    std::memcpy(out->boundsMax, l->block.box + 3, sizeof out->boundsMax);
    out->chainLength = std::max(RyChainCount(first), 1);
    out->layerCount = l->model.layerCount;
    out->charModel = &l->charModel;
    return true;
}

// The locators are the first level's.
bool HasLocator(const ResourceRef* model, int32_t locator)
{
    const Level* l = LevelOf(model, 0);
    return l && locator >= 0 && size_t(locator) < l->locators.size();
}

// The last level whose switching distance the model is beyond.
int32_t SelectLod(const ResourceRef* model, const float* world)
{
    RyGScene* first = SceneOfRef(model);
    if (!first || !world)
        return 0;
    const float d = DistanceSq(world + 12);
    int32_t lod = 0, k = 0;
    for (const RyGScene* at = first; at && k < 64; at = at->nextSkeleton, ++k)
        if (k > 0 && at->skeletonEntry && at->skeletonEntry->lodDistanceSq > 0 && d >= at->skeletonEntry->lodDistanceSq)
            lod = k;
    return lod;
}

struct Sampling {
    const Level* level = nullptr;
    RyAnimPose pose{};
    alignas(16) float channels[kCharMaxJoints * 12] = {};
    uint8_t masks[kCharMaxJoints] = {};
    uint8_t enable[kCharMaxJoints] = {};
    int32_t sampled = 0;
};

void* BeginSampling(const ResourceRef* model, int32_t lod, CharInst*, int32_t jointCount, const uint8_t* mask)
{
    const Level* l = LevelOf(model, lod);
    if (!l || jointCount != l->model.jointCount)
        return nullptr;
    auto* s = new (std::nothrow) Sampling;
    if (!s)
        return nullptr;
    s->level = l;
    s->pose.jointCount = uint32_t(jointCount);
    s->pose.capacity = uint16_t(kCharMaxJoints);
    s->pose.quaternion = RyAnimFullDecode();
    s->pose.channels = s->channels;
    s->pose.masks = s->masks;
    if (mask)
        std::memcpy(s->enable, mask, size_t(std::min(jointCount, kCharMaxJoints)));
    return s;
}

// The first state decodes, each later one blends in by its weight.
int32_t SampleSkeleton(void* context, const CharAnimState*, const void* anim, float frame, float weight)
{
    auto* s = static_cast<Sampling*>(context);
    const auto* data = static_cast<const RyAnimData*>(anim);
    if (!s || !data || data->keyTrack)
        return 0;
    RyAnimSampleRange(&s->pose, data, frame, s->sampled ? 0 : 1, weight, 0, &s->level->skeleton, nullptr, s->enable);
    s->sampled = 1;
    return 1;
}

void BuildJoints(void* context, const uint8_t* mask, float* out, int32_t jointCount)
{
    auto* s = static_cast<Sampling*>(context);
    if (!s || !out || jointCount != s->level->model.jointCount)
        return;
    RySkeletonEvalPose(nullptr, &s->pose, &s->level->skeleton, out, nullptr, nullptr, nullptr, mask);
}

void RestPose(const ResourceRef* model, int32_t lod, float* out, int32_t jointCount)
{
    const Level* l = LevelOf(model, lod);
    float rest[RY_MODEL_MAX_JOINTS][16];
    if (!l || !out || !RyModelComputeJoints(&l->model, 0, nullptr, rest))
        return;
    std::memcpy(out, rest, size_t(std::clamp(std::min(jointCount, l->model.jointCount), 0, RY_MODEL_MAX_JOINTS)) * 64);
}

void EndSampling(void* context) { delete static_cast<Sampling*>(context); }

// Views of the animations handed out: each is used by the sampling call that
// follows its request, so a small ring is enough.
constexpr int kAnimViews = 64;
RyAnimData gViews[kAnimViews];
int gNextView = 0;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

const void* Animation(const ResourceRef* ref, int32_t* frameCount)
{
    auto* slot = ref ? static_cast<ResourceSlot*>(ref->resource) : nullptr;
    auto* resource = slot ? static_cast<Resource*>(slot->resource) : nullptr;
    if (!resource || resource->type != RES_ANIM || resource->state != 3)
        return nullptr;
    auto* a = static_cast<AnimResource*>(resource);
    if (!a->animation || a->loadedSize < 8)
        return nullptr;
    const uint8_t* bytes = AnimCache_Get(gAnimCache, a->kind, a->animation, int32_t(a->loadedSize), a->parameter);
    // A prepared animation: its size word, then the record.
    if (!bytes)
        return nullptr;
    const uint32_t size = Le32(bytes);
    const uint32_t limit = a->kind == ANIMCACHE_STORED ? a->loadedSize : std::max(a->parameter, size);
    if (size < 8 || size > limit)
        return nullptr;
    RyAnimData& view = gViews[gNextView];
    gNextView = (gNextView + 1) % kAnimViews;
    view = RyAnimData{};
    const RyLoadedBlock block{const_cast<uint8_t*>(bytes) + 4, size - 4};
    if (!RyAnimDataFromBlock(block, 0, &view))
        return nullptr;
    if (frameCount)
        *frameCount = view.frameCount;
    return &view;
}

int32_t DrawModel(const CharSysModelDraw* d)
{
    // The translucent depth pre-pass needs a depth-only mode the model draw
    // does not have; the colour pass alone draws.
    if (!d || d->pass == 0)
        return 0;
    const Level* l = LevelOf(d->model, d->lod);
    if (!l || d->layerCount <= 0 || !d->layerIds)
        return 0;
    int16_t list[32];
    const int32_t layers = std::min(d->layerCount, 32);
    for (int32_t i = 0; i < layers; ++i)
        list[i] = int16_t(d->layerIds[i]);
    // A character drawn without its shadow records no caster.
    const uint8_t casters = ryShadowCasters.enabled;
    if (d->shadowOff)
        ryShadowCasters.enabled = 0;
    uint32_t drawn = 0;
    if (!d->jointMatrices) {
        drawn = RyModelDrawBindPose(&l->model, d->world, layers, list);
    } else {
        // The draw may rewrite joints it remaps; the instance's pose stays as is.
        const size_t bytes = size_t(l->model.jointCount) * 64;
        alignas(16) float joints[RY_MODEL_MAX_JOINTS][16];
        std::memcpy(joints, d->jointMatrices, bytes);
        drawn = RyModelDraw(&l->model, d->world, layers, list, joints, nullptr, 0, d->prevWorld,
                            d->prevJoints ? reinterpret_cast<const float(*)[16]>(d->prevJoints) : nullptr);
    }
    ryShadowCasters.enabled = casters;
    return drawn ? 1 : 0;
}

const CharSysRenderServices kEngineServices = {
    Scene,
    SelectLod,
    [] { return RyFrameCounter.load(); },
    CurrentView,
    [] { return uint8_t(CurrentView() == 0 ? 1 : 0); },
    [] { return uint8_t(ryRndrModel.motion && !ryRndrModel.motionSuppress ? 1 : 0); },
    nullptr, // the model draw culls against the view
    [](const float* p) { return p ? std::sqrt(DistanceSq(p)) : 0.0f; },
    BeginSampling,
    SampleSkeleton,
    nullptr, // blend shapes are weighted by the model draw's layer weights
    BuildJoints,
    RestPose,
    EndSampling,
    Animation,
    DrawModel,
    // A see-through character's two passes: depth only (2, 0.01), then blended (1, opacity); (0, 0) ends them.
    [](int32_t mode, float value) { RySetRenderParams(uint32_t(mode), value); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](uint32_t bytes) { return RyFrameMemAlloc(bytes, 16); },
    [](const float* position) {
        if (!position || !RyLightingPush())
            return false;
        RyLightSetApplyAt(&ryLightSets, position);
        return true;
    },
    [] { RyLightingPop(); },
    HasLocator,
};

} // namespace

const CharSysRenderServices* CharSysEngine_RenderServices() { return &kEngineServices; }

void CharSysEngine_Install()
{
    if (!CharSys_RenderServices().scene)
        CharSys_SetRenderServices(&kEngineServices);
}

const RyModel* CharSysEngine_Model(const RyGScene* scene)
{
    const Level* l = LevelOf(scene);
    return l ? &l->model : nullptr;
}

const RyModel* CharSysEngine_ModelOfResource(const ResourceRef* model, int32_t lod)
{
    const Level* l = LevelOf(model, lod);
    return l ? &l->model : nullptr;
}

const RySkeleton* CharSysEngine_Skeleton(const RyGScene* scene)
{
    const Level* l = LevelOf(scene);
    return l ? &l->skeleton : nullptr;
}

void CharSysEngine_ForgetScene(const RyGScene* scene)
{
    for (const RyGScene* at = scene; at; at = at->nextSkeleton) {
        gLevels.erase(std::remove_if(gLevels.begin(), gLevels.end(),
                                     [at](const std::unique_ptr<Level>& l) { return l->scene == at; }),
                      gLevels.end());
        if (at->nextSkeleton == scene)
            break;
    }
}

void CharSysEngine_ForgetAll() { gLevels.clear(); }
