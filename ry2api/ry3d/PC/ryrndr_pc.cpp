/*
 * Submits objects to display lists, and works out the shadow masks and point lighting that go with
 * them. RySpecialSubmitIn is the centre: it culls an object, picks its level and opacity, sets up
 * lighting and blend colours, then appends its items to the view's lists and to those of the
 * shadow splits. The passes share ryRenderState, ryLightSetCopy and the per-view light masks, so
 * state must be in place before items are appended and is put back afterwards. The shadow test has
 * to run before the split lists are filled, because they are chosen by the masks it stores.
 */
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rygeometry.h"
#include "ry2api/ry3d/rylightaccumulate.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryoccluder.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/rymeshitems.h"

#include <cmath>
#include <cstring>

RyRndrSubmitState ryRndrSubmit;
// The colour scales start at 1: the fade's tint leaves the colour as it is.
RyRenderFade ryRenderOptions = {0, 0, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
// The setters edit ryRenderOptions; this second copy changes when CopyFadeIntoState runs, which
// also moves the serials.
RyRenderFade ryRenderStateFade = {0, 0, 1.0f, {1.0f, 1.0f, 1.0f}, 0};
// A reference to the counter itself, so raising it here raises the fade entry in ryRenderState.
uint16_t& ryRenderFadeSerial = ryRenderState.counters[RY_RS_FADE];
RyLightSetSystem ryLightSets;
// Indexed by the light list's kind, in step with the entries, counts and entry sizes in
// RyLightListAccumulate.
RyLightAccumulateFn ryLightAccumulate[3] = {RyLightAccumulateFirst, RyLightAccumulateSecond, RyLightAccumulateThird};

namespace {

constexpr uint8_t kItemFaceOnRaw = 143;
constexpr uint8_t kItemFaceOn = 181;
constexpr uint8_t kItemSkinnedMesh = 179;

// An out-of-range view falls back to view 0, so the result can always index the per-view tables.
int32_t CurrentView() { return ryCurrentView >= 0 && ryCurrentView < RY_VIEW_COUNT ? ryCurrentView : 0; }

const float* CameraPosition() { return &ryFrameState.currentCamera.world[12]; }

// The closing comparison also turns a NaN into 0, since NaN > 0 is false; a broken position then
// counts as being at distance 0.
float DistSqr(const float a[3], const float b[3])
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    const float d = x * x + y * y + z * z;
    return d > 0.0f ? d : 0.0f;
}

// Row vector times matrix, translation in the fourth row.
void TransformPoint(float out[3], const float p[3], const float* m)
{
    for (int j = 0; j < 3; ++j) out[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
}


// The lighting stack and its saved states.
RyLightSetCopy gLightingStack[RY_LIGHTING_STACK];
// Number of saved entries, and so also the index that the next push writes.
int32_t gLightingDepth = 0;

// The serial says that something in the state changed, the counter says which part. Lighting
// written without this call would not be marked as new.
void BumpLighting()
{
    ++ryRenderState.serial;
    ++ryRenderState.counters[RY_RS_LIGHTS];
}

// Directions into view space by the render state's view matrix.
void LightDirectionsToView()
{
    const float* v = ryRenderState.view;
    for (int i = 0; i < 3; ++i) {
        // Directions take only the three axis rows of the matrix. Adding the fourth row, as
        // TransformPoint does, would shift them by the camera's translation.
        const float* d = ryLightSetCopy.directions[i];
        for (int j = 0; j < 3; ++j) ryRenderState.lightDirections[i][j] = d[0] * v[j] + d[1] * v[4 + j] + d[2] * v[8 + j];
    }
}

void BlendStateClear()
{
    std::memset(&ryColourBlock, 0, sizeof ryColourBlock);
    ryRenderState.colourBlockCopy = nullptr;
    ++ryRenderState.serial;
    ++ryRenderState.counters[RY_RS_COLOURS];
}

// Both the shared serial and the fade's own counter move, even when the values copied are the same
// as before.
void CopyFadeIntoState()
{
    ryRenderStateFade = ryRenderOptions;
    ++ryRenderState.serial;
    ++ryRenderFadeSerial;
}

// Appends the commands of one item to a list through a record view of it.
struct ListView {
    RYDLISTMTL record;
    RYDLIST* list;
    explicit ListView(RYDLIST* l, RYDLISTSET* set, uintptr_t lastGroup) : record{}, list(l)
    {
        // The list header is copied in here and written back by the destructor. Anything appended
        // straight to the list while a view of it is alive would be overwritten, so direct appends
        // must come before the view is made.
        record.slot = -1;
        record.dyn_list = *l;
        record.set = set;
        record.tableIndex = lastGroup;
    }
    ~ListView() { *list = record.dyn_list; }
};

// Bundles one item's arguments for a single append. The pointers are borrowed, and matrix may
// point at a local of RySpecialSubmitIn, so a SubmitItem must not outlive that call.
struct SubmitItem {
    RYMTL* material;
    const RyDListCmd* item;
    const float* matrix;
    const float* joints;
    const float* weights;
    const float* previous;
    const float* previousJoints;
    float opacity;
};

// The opcode and the presence of joints choose the route. Face-on items win over joints, and
// opacity reaches the face-on and unskinned routes but not the two skinned ones.
void AppendItem(RYDLISTMTL* record, const SubmitItem& s, int32_t group)
{
    const RyDListCmd* item = s.item;
    RY_ASSERT_AT("ry3d/rydlist_gen", item->opcode != kItemFaceOnRaw);
    if (item->opcode == kItemFaceOn) {
        RyDListAddFaceOnItem(item, &record->dyn_list, s.matrix, nullptr, s.opacity);
    } else if (!s.joints) {
        const RyDListDrawItem di{item->opcode, RyDListOperandPtr<const void>(item->operand)};
        RyDListAddItem(s.material, record, &di, s.matrix, group, s.previous, s.opacity);
    } else if (item->opcode == kItemSkinnedMesh) {
        RyDListAddSkinnedMesh(item, &record->dyn_list, s.matrix, s.joints, s.weights, s.previous, s.previousJoints);
    } else {
        RyDListCmd* pair[2] = {};
        RyDListAddSkinnedItem(item, record, pair, s.matrix, s.previous);
    }
}

// The capture node's owner words and its last material.
RYDLISTSET* NodeOwner(const RyDListPrivateNode* n) { return reinterpret_cast<RYDLISTSET*>(n->word0); }
RYMTL* NodeLastMaterial(const RyDListPrivateNode* n) { return reinterpret_cast<RYMTL*>(n->word13); }

void AppendToView(const SubmitItem& s, int32_t group)
{
    RYMTL* m = s.material;
    RYDLISTMTL* own = m->dlistRecord;
    // While a capture node is current it takes the item in place of the material's own list, even
    // for a material that has no record.
    if (RyDListPrivateNode* node = ryDListPrivateCurrent) {
        node->word0 = reinterpret_cast<uintptr_t>(own ? own->set : nullptr);
        node->word1 = static_cast<uintptr_t>(own ? own->slot : 0);
        // The material command goes in only when the material differs from the node's last one.
        // The snapshot is then reset, so that state recorded for the previous material is not
        // taken as still valid for the new one.
        if (NodeLastMaterial(node) != m) {
            node->word13 = reinterpret_cast<uintptr_t>(m);
            RyDListAppend(&node->list, RY_DL_MATERIAL, 3, RyDListOperand(m));
            if (node->snapshot) RyDListSnapshotReset(node->snapshot);
        }
        RyDListRecordMaterialState(m, node->snapshot, &ryRenderState, &node->list);
        ListView view(&node->list, NodeOwner(node), node->word3);
        AppendItem(&view.record, s, group);
        // Carries the record's table index over to the node's next item, whose view is built from
        // word3.
        node->word3 = view.record.tableIndex;
        return;
    }
    if (!own) return;
    RyDListMarkDrawn(own);
    RYMTL* ownerMaterial = m;
    // State is recorded from the material that the set holds at this slot, which need not be m.
    // Without a set, or with the slot out of range, m itself is used.
    if (own->set && own->set->materials && own->slot >= 0 && own->slot < own->set->materialCount)
        ownerMaterial = own->set->materials[own->slot];
    RyDListRecordMaterialState(ownerMaterial, own->snapshot, &ryRenderState, &own->dyn_list);
    AppendItem(own, s, group);
}

// Relies on the masks that RyShadowTestBox stored for this object and view. If the cache is not
// set, the masks read as 0 and nothing is appended.
void AppendToSplits(const SubmitItem& s, bool blendActive)
{
    RYMTL* m = s.material;
    const int32_t v = CurrentView();
    const RYVIEW& view = ryViewTable[v];
    const int32_t n = view.lightCountCopy < RY_VIEW_MAX_LIGHTS ? view.lightCountCopy : RY_VIEW_MAX_LIGHTS;
    const RyViewLightMasks& cache = ryViewLightMasks[v];
    for (int32_t i = 0; i < n; ++i) {
        RyDynamicLight* light = view.lights[i];
        if (!RyShadowLightSplits(light) || !light->specialsShadows) continue;
        const uint32_t mask = cache.set ? cache.masks[i] : 0;
        RyShadowCascade* splits = light->cascades[v];
        const int32_t count = light->cascadeListCounts[v] < 32 ? light->cascadeListCounts[v] : 32;
        if (!mask || !splits) continue;
        for (int32_t k = 0; k < count; ++k) {
            // Bit k stands for split k: a mask of 5 appends to splits 0 and 2.
            if (!((mask >> k) & 1u)) continue;
            RYDLIST* list = &splits[k].casters[RyMtlShadowClass(m)];
            // Appended straight to the list, so it has to come before the ListView below copies
            // the list header.
            RyDListAppend(list, RY_DL_MATERIAL, 3, RyDListOperand(m));
            ListView lv(list, nullptr, 0);
            if (blendActive) {
                // Split lists keep no snapshot: the blend block goes in with each item.
                RyDListSnapshot fresh;
                RyDListSnapshotReset(&fresh);
                // A serial one behind the current one makes the fresh snapshot look out of date,
                // so the sync does not pass over the blend block. The table counter is copied so
                // that this part counts as unchanged.
                fresh.serial = ryRenderState.serial - 1;
                fresh.counters[RY_RS_TABLE] = ryRenderState.counters[RY_RS_TABLE];
                lv.record.snapshot = &fresh;
                RyDListSyncBlendState(&lv.record, &ryRenderState);
                // The snapshot is a local of this block, so the record must let go of it before
                // the block ends.
                lv.record.snapshot = nullptr;
            }
            AppendItem(&lv.record, s, 0);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------

bool RyMtlOnTier(const RYMTL* m)
{
    const uint8_t* t = RyMtlTierBytes(m);
    // A first byte of 255 means tier 1 alone, and three zero bytes mean any tier. So {255, 0, 0}
    // passes on tier 1 and fails elsewhere, {0, 0, 0} passes on both, and {10, 0, 0} fails on tier
    // 1 and passes elsewhere.
    if (ryRndrSubmit.graphicsTier == 1) return !(t[0] < 255 && (t[0] + t[1] + t[2]) != 0);
    return t[0] != 255;
}

void RySetRenderParams(uint32_t active, float alpha)
{
    ryRenderOptions.active = active;
    ryRenderOptions.alpha = alpha;
    if (active)
        ryRenderOptions.flags |= 1u;
    else
        ryRenderOptions.flags &= ~1u;
    CopyFadeIntoState();
}

// The argument on is only tested for null. The flag is set in ryRenderOptions and reaches
// ryRenderStateFade at the next fade copy, unlike in RySetRenderParams, which copies at once.
void RySetRenderParams2(const void* on, RYMTL** table)
{
    ryRndrSubmit.remapTable = on ? table : nullptr;
    if (on)
        ryRenderOptions.flags |= 4u;
    else
        ryRenderOptions.flags &= ~4u;
}

// A null material switches the override off. As with the remap table, the fade state is not copied
// here.
void RySetRenderParams3(RYMTL* material)
{
    ryRndrSubmit.materialOverride = material;
    if (material)
        ryRenderOptions.flags |= 8u;
    else
        ryRenderOptions.flags &= ~8u;
}

// Works in both directions. With near 10 and far 20, a distance of 15 (d2 = 225) gives (20 - 15) /
// 10 = 0.5, falling to 0 at 20. With near 20 and far 10 the object fades in instead: 0 up to 10,
// 0.5 at 15 and 1 from 20 on.
float RyFadeOpacity(float nearDistance, float farDistance, float d2)
{
    const float range = farDistance - nearDistance;
    // The nearer of the two distances, squared, so that the common close case is settled without a
    // square root.
    const float inner = range >= 0.0f ? nearDistance * nearDistance : farDistance * farDistance;
    if (d2 <= inner) return range >= 0.0f ? 1.0f : 0.0f;
    const float d = std::sqrt(d2);
    if (farDistance > nearDistance) {
        const float o = (farDistance - d) / range;
        return o > 0.0f ? o : 0.0f;
    }
    const float span = nearDistance - farDistance;
    const float along = d - farDistance;
    // Equal distances make span 0. This return avoids the division and gives a hard cut: 1 up to
    // the distance, 0 beyond it.
    if (span * along == 0.0f) return 0.0f;
    const float q = along / span;
    if (std::isnan(q) || q >= 1.0f) return 1.0f;
    return q;
}

// Thresholds are squared distances in falling order, and a nearer object gets a higher level. With
// {100, 25}, d2 = 150 gives level 0, 50 gives 1 and 10 gives 2. The result runs from 0 to count
// inclusive, so the level table needs one entry more than there are thresholds. A first threshold
// of 0 always gives level 0, even with a forced level.
int32_t RySpecialChooseLevel(const float* thresholds, int32_t count, float d2)
{
    if (!thresholds || count <= 0 || thresholds[0] == 0.0f) return 0;
    if (ryRndrSubmit.forcedLevel >= 1) return ryRndrSubmit.forcedLevel < count ? ryRndrSubmit.forcedLevel : count;
    int32_t level = 0;
    while (level < count && thresholds[level] > d2) ++level;
    return level;
}

int RyBlendAnimSample(const RyBlendAnimSet* set, int32_t track, int32_t channel, float time, float out[4])
{
    const int32_t n = RyBlendAnimGetLength(set, track, channel);
    if (n == 0) {
        // An empty track still gives a usable answer: the full weight goes to the second slot and
        // both indices are 0.
        out[0] = 0.0f, out[1] = 1.0f, out[2] = 0.0f, out[3] = 0.0f;
        return 1;
    }
    const RyBlendKey* keys = set->tracks[track].channels[channel].keys;
    float whole = std::trunc(time);
    const float f = time - whole;
    // The index is clamped before the cast, because converting a float that is out of int range is
    // undefined. Negative and non-finite times use key 0, and times past the end use the last key.
    int32_t i = std::isfinite(whole) && whole > 0.0f ? (whole < float(n - 1) ? int32_t(whole) : n - 1) : 0;
    const float w0 = keys[i].weight / 256.0f;
    if (f == 0.0f) {
        out[0] = w0, out[1] = 1.0f - w0;
        out[2] = out[3] = float(keys[i].first);
        return 1;
    }
    // The last key looks ahead at itself rather than past the track.
    const RyBlendKey& next = keys[i + 1 < n ? i + 1 : i];
    // If the next key has the same first index, the weight moves to that key's weight; otherwise
    // it moves to 1, ending wholly on first. From weight 128 (0.5) at half a key, a next weight of
    // 192 (0.75) gives 0.625 in the first case, and the second case gives 0.75.
    const float w = next.first == keys[i].first ? w0 + (next.weight / 256.0f - w0) * f : w0 + (1.0f - w0) * f;
    out[0] = w, out[1] = 1.0f - w;
    out[2] = float(keys[i].first), out[3] = float(keys[i].second);
    return 1;
}

int RySpecialDraw(const RyHSpecial* handle, const float* matrix, const float* previous)
{
    if (!handle || !handle->scene || !handle->special) return 0;
    return int(RySpecialSubmit(handle, matrix, 0, nullptr, nullptr, previous, nullptr));
}

// Zero or negative opacity draws nothing, and 1 or more takes the plain route without touching the
// fade. In between, the fade must be set before the submit, because the state is recorded as the
// items are appended.
int RySpecialDrawFaded(const RyHSpecial* handle, const float* matrix, float opacity, const float* previous)
{
    if (!handle || !handle->scene || !handle->special) return 0;
    if (!(opacity > 0.0f) && !std::isnan(opacity)) return 0;
    if (opacity >= 1.0f) return RySpecialDraw(handle, matrix, previous);
    RySetRenderParams(1, opacity);
    const int result = int(RySpecialSubmit(handle, matrix, 0, nullptr, nullptr, previous, nullptr));
    // The fade is left off whatever it was before the call, while alpha keeps the last opacity.
    // The copy makes the change visible to the next recording.
    ryRenderOptions.active = 0;
    ryRenderOptions.flags &= ~1u;
    CopyFadeIntoState();
    return result;
}

int PlaceableInstance_Draw(const RyHSpecial* renderInstance, const float* matrix, float opacity)
{
    return RySpecialDrawFaded(renderInstance, matrix, opacity, nullptr);
}

uint32_t RySpecialSubmit(const RyHSpecial* handle, const float* matrix, int32_t partKind, const float* joints,
                         const float* weights, const float* previous, const float* previousJoints)
{
    (void)partKind;
    if (!handle || !handle->scene || !handle->special) return 0;
    RySceneRecord* record = RySceneRecordOf(handle->scene);
    if (!record || !record->geometry) return 0;
    return RySpecialSubmitIn(record->geometry, handle->special, matrix, joints, weights, previous, previousJoints);
}

// Returns whether the object was in view. An object submitted only to the shadow lists returns 0,
// so a zero result does not mean that nothing was appended.
uint32_t RySpecialSubmitIn(RySceneGeometry* block, RySpecial* sp, const float* matrixIn, const float* joints,
                           const float* weights, const float* previous, const float* previousJoints)
{
    if (!block || !sp) return 0;
    // Without a matrix from the caller the special's own one is used. Everything below reads this
    // pointer, so the cull, shadow, distance and draw steps agree on the same placement.
    const float* matrix = matrixIn ? matrixIn : &sp->matrix.m[0][0];
    const int32_t v = CurrentView();
    const int32_t inst = sp->instance;
    const bool instOk = inst >= 0 && inst < block->instanceCount && block->instanceFlags;
    const uint8_t instFlags = instOk ? block->instanceFlags[inst] : 0;

    // 1. Wind sway: local x grows by a.y and local z by b.y.
    float swayed[16];
    if (sp->u1 != 0) {
        float a = 0.0f, b = 0.0f;
        RyWindSway(&a, &b, sp->u1, sp->u0);
        std::memcpy(swayed, matrix, sizeof swayed);
        // Only the y axis row changes, so the shift grows with local height: with a = 0.1, a point
        // at y = 2 moves 0.2 along local x and the base stays put. The result goes to a local
        // copy, which leaves the caller's matrix as it was.
        for (int j = 0; j < 4; ++j) swayed[4 + j] = matrix[j] * a + matrix[4 + j] + matrix[8 + j] * b;
        matrix = swayed;
    }

    // 2. View test.
    const float boxMin[4] = {sp->extentA[0], sp->extentA[1], sp->extentA[2], 1.0f};
    const float boxMax[4] = {sp->extentB[0], sp->extentB[1], sp->extentB[2], 1.0f};
    uint32_t inView;
    // Any value other than -1 replaces the cull's answer. The occlusion test and the hidden flag
    // can still turn a non-zero override into 0.
    if (ryRndrSubmit.clipOverride == -1) {
        float drawDistance = 0.0f;
        if (instOk && block->drawDistances) drawDistance = block->drawDistances[inst];
        inView = RyViewCullBox(boxMin, boxMax, matrix, drawDistance);
    } else {
        inView = static_cast<uint32_t>(ryRndrSubmit.clipOverride);
    }
    // Occlusion is tried only for boxes that passed the view test, and it clears the view answer
    // alone: an object hidden from the camera can still cast a shadow.
    if (inView && ryOcclusionEnabled[0] && ryOcclusionEnabled[1] && RyOccluderTested) {
        // Prepared on its first use after a camera change reset it.
        if (!RyOccluderTested->prepared)
            RyOccluderPrepare(RyOccluderTested, ryFrameState.currentCamera.view, ryFrameState.currentCamera.viewProj);
        ++ryRndrSubmit.occlusionTested;
        if (RyOccluderTestBox(RyOccluderTested, boxMin, boxMax, matrix)) {
            ++ryRndrSubmit.occlusionHidden;
            inView = 0;
        }
    }
    if (instFlags & RY_INST_HIDDEN) inView = 0;

    // 3. Shadow test.
    RyViewLightMasks& cache = ryViewLightMasks[v];
    bool shadowRan = false, cacheOnEntry = false;
    uint32_t shadow = 0;
    if ((instFlags & RY_INST_SHADOW) && RyEngineSettings.shadowsEnabled) {
        // Must be read before the test, which sets the flag itself. A cache that was already set
        // is answered from its stored masks, as reset is 0.
        cacheOnEntry = cache.set != 0;
        shadowRan = true;
        shadow = RyShadowTestBox(boxMin, boxMax, matrix, 0);
    }
    const bool keepCache = shadowRan && cacheOnEntry;
    auto finishCache = [&]() {
        // Masks worked out in this call belong to this box alone. If they stayed set, the next
        // object's shadow test would return them as its own answer, so every exit from here on has
        // to call this.
        if (!keepCache) cache.set = 0;
    };
    if (!inView && !shadow) {
        finishCache();
        return 0;
    }

    // 4. Distance of the box centre.
    const float centre[3] = {(boxMin[0] + boxMax[0]) * 0.5f, (boxMin[1] + boxMax[1]) * 0.5f,
                             (boxMin[2] + boxMax[2]) * 0.5f};
    float world[3];
    TransformPoint(world, centre, matrix);
    const float d2 = DistSqr(world, CameraPosition());

    // 5. Level of detail.
    RyArenaArray<float>& t = sp->levelDistances;
    // On first use the special gets a single threshold of 0, which always chooses level 0. If the
    // allocation fails, data stays null and the level is 0 as well.
    if (t.capacity == 0) {
        auto* room = static_cast<float*>(RyMemArenaAlloc(t.arena, 2 * sizeof(float), alignof(float), "thresholds"));
        if (room) {
            room[0] = room[1] = 0.0f;
            t.data = room;
            t.capacity = 2;
            t.count = 1;
        }
    } else if (t.count == 0) {
        t.count = 1;
    }
    const int32_t level = t.data ? RySpecialChooseLevel(t.data, int32_t(t.count), d2) : 0;
    const RySceneLevel* entry = nullptr;
    if (sp->levelPtr) {
        entry = static_cast<const RySceneLevel*>(sp->levelPtr) + level;
        if (block->levels) {
            // The special's pointer is an offset start into the block's level table, so the chosen
            // level is checked against the whole table. Out of range means no entry: no items are
            // appended, but the view answer is still returned.
            const ptrdiff_t at = entry - block->levels;
            if (at < 0 || at >= block->levelCount) entry = nullptr;
        }
    }

    // 6. Distance fade.
    float opacity = 1.0f;
    if ((instFlags & RY_INST_FADE) && block->fadePairs && instOk)
        opacity = RyFadeOpacity(block->fadePairs[inst][0], block->fadePairs[inst][1], d2);
    // A fully faded object is dropped from the shadow lists too, not just from the view.
    if (opacity == 0.0f) {
        finishCache();
        return 0;
    }

    // 7. Lighting from the light sets.
    bool lightingPushed = false;
    if (inView && entry && (entry->id & 1u) && ryLightSets.enabled && ryLightSets.hasSets &&
        !(sp->flags & (1u << 25)) && RyRenderFlagByte() && ryViewTable[v].passKind == 0) {
        RyObjectLighting lighting;
        // The sample is taken at the matrix's translation. The push comes last in the condition,
        // so it happens only for a lit sample, and lightingPushed is true exactly when a pop is
        // owed. With a full stack the object keeps the current lighting.
        if (RyLightSetSample(&ryLightSets, &matrix[12], &lighting, 0, 0) && RyLightingPush()) {
            RyLightingApply(&lighting);
            lightingPushed = true;
        }
    }

    // 8. Blend animation.
    bool blendSet = false;
    const intptr_t link = reinterpret_cast<intptr_t>(sp->linkPtr);
    if (link != 0 && link != -1) {
        const auto* locator = static_cast<const RyAnimLocator*>(sp->linkPtr);
        const uint32_t word = locator->word0;
        // The low 16 bits hold the track number plus one, with 0 for none: a word of 3 plays track
        // 2. A word that is negative as a signed value plays nothing.
        const uint32_t n = word & 0xFFFFu;
        if (int32_t(word) > 0 && n != 0) {
            const int32_t length = RyBlendAnimGetLength(block->blendAnims, int32_t(n - 1), 0);
            if (length != 0) {
                const float L = float(length);
                // Wraps the time into the track's length: with length 4, a time of 9.5 becomes 9.5
                // - 4 * 2 = 1.5.
                const float time = locator->time - L * std::trunc(locator->time / L);
                float q[4];
                RyBlendAnimSample(block->blendAnims, int32_t(n - 1), 0, time, q);
                // The rest of the block is zeroed so that no colours from an earlier object stay
                // beside these four values.
                std::memset(&ryColourBlock, 0, sizeof ryColourBlock);
                for (int i = 0; i < 4; ++i) ryColourBlock.colour[0][i] = q[i];
                ryRenderState.colourBlockCopy = nullptr;
                ++ryRenderState.serial;
                ++ryRenderState.counters[RY_RS_COLOURS];
                blendSet = true;
            }
        }
    }

    // 9. Items.
    if (entry && entry->secondCount > 0 && entry->partIndices && entry->second) {
        // The id carries two things: bit 0 gates the light set sampling of step 7, and the bits
        // above it are the group.
        const int32_t group = int32_t(entry->id >> 1);
        for (int32_t k = 0; k < entry->secondCount; ++k) {
            const uint32_t mi = entry->partIndices[k];
            const uint32_t ii = entry->second[k];
            if (!block->materials || mi >= uint32_t(block->materialCount)) continue;
            if (!block->items || ii >= uint32_t(block->itemCount)) continue;
            RYMTL* mtl = block->materials[mi];
            if (!mtl) continue;
            // Remapping comes before the override. A material with a non-zero slot keeps to the
            // remap table while one is set, and if its table entry is null it stays as it is
            // rather than taking the override.
            if (ryRndrSubmit.remapTable && RyMtlRemapSlot(mtl) != 0) {
                if (RYMTL* r = ryRndrSubmit.remapTable[RyMtlRemapSlot(mtl)]) mtl = r;
            } else if (ryRndrSubmit.materialOverride) {
                mtl = ryRndrSubmit.materialOverride;
            }
            int32_t passes = 0;
            // The limit of 64 ends a chain that loops back on itself. A pass that is off the tier
            // ends the whole chain; later passes are not tried.
            for (RYMTL* m = mtl; m && passes < 64; m = RyMtlNextPass(m), ++passes) {
                if (!RyMtlOnTier(m)) break;
                const SubmitItem s{m, &block->items[ii], matrix, joints, weights, previous, previousJoints, opacity};
                if (inView) AppendToView(s, group);
                const uint32_t pass = RyMtlPassFlags(m);
                if (shadow && pass != 1 && pass != 3 && !ryRndrOverrideFlag && !RyMtlNoShadow(m))
                    AppendToSplits(s, blendSet);
            }
        }
    }

    // 10. Restore what the call changed.
    finishCache();
    // The pop and the blend clear wait until the items are in, since the appends record whatever
    // ryRenderState holds at that time.
    if (lightingPushed) RyLightingPop();
    if (blendSet) BlendStateClear();
    return inView;
}

// ---------------------------------------------------------------------------
// Shadow caster tests

bool RyShadowLightSplits(const RyDynamicLight* light)
{
    // Used both when the masks are built and when the lists are filled, so a light skipped by one
    // is skipped by the other.
    return light && RyEngineSettings.shadowsEnabled && light->shadowMode != 0 && light->shadowMode != 3 &&
           RyEngineSettings.shadowMethod == 2;
}

void RyShadowLightTestBox(uint32_t* mask, RyDynamicLight* light, const float min[4], const float max[4],
                          int32_t update)
{
    *mask = 0;
    if (!light || !RyEngineSettings.shadowsEnabled || RyEngineSettings.shadowMethod != 2) return;
    float lo[4], hi[4];
    // The corners may come in swapped; sorting them per axis lets the tests below rely on lo <=
    // hi.
    for (int j = 0; j < 3; ++j) {
        lo[j] = min[j] < max[j] ? min[j] : max[j];
        hi[j] = min[j] < max[j] ? max[j] : min[j];
    }
    lo[3] = hi[3] = 1.0f;
    const int32_t v = CurrentView();
    const float* p = light->depthPlanes[v];
    // Picks the corner with the lowest value against the plane. If even that one is above 0 the
    // whole box lies beyond it. For the plane (0, 0, 1, -50), z from 60 to 70 gives 10 and is
    // rejected, while 40 to 70 gives -10 and goes on.
    const float x = p[0] >= 0.0f ? lo[0] : hi[0];
    const float y = p[1] >= 0.0f ? lo[1] : hi[1];
    const float z = p[2] >= 0.0f ? lo[2] : hi[2];
    if (p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f) return;
    if (light->type == 0 && light->shadowKind == 1) {
        uint32_t m[1] = {0};
        RyLightCascadeAddBox(m, light, lo, hi);
        *mask = m[0];
        return;
    }
    if (light->type == 0 && light->shadowKind == 5) {
        RyShadowTestBoxSub5(mask, light, lo, hi, update);
        return;
    }
    if (light->type == 1) {
        RyShadowTestBoxKind1(mask, light, lo, hi);
        return;
    }
    RyShadowCascade* splits = light->cascades[v];
    // The mask has 32 bits, one for each split, so splits past that number cannot be reported.
    const int32_t n = light->cascadeCounts[v] < 32 ? light->cascadeCounts[v] : 32;
    if (!splits) return;
    // Corners in the split test's layout: x, y, z, w rows of four corners each.
    float p0[16], p1[16];
    for (int c = 0; c < 8; ++c) {
        float* dst = c < 4 ? p0 : p1;
        const int j = c & 3;
        // The bits of c choose low or high for x, y and z. Corner 5 (binary 101) is high x, low y,
        // high z, and goes to column 1 of p1, at indices 1, 5, 9 and 13.
        dst[j] = (c & 1) ? hi[0] : lo[0];
        dst[4 + j] = (c & 2) ? hi[1] : lo[1];
        dst[8 + j] = (c & 4) ? hi[2] : lo[2];
        dst[12 + j] = 1.0f;
    }
    for (int32_t s = 0; s < n; ++s) {
        const uint32_t answer = RyShadowSplitTestBox(light, p0, p1, s);
        if (!answer) continue;
        *mask |= 1u << s;
        RyShadowCascade& split = splits[s];
        for (int j = 0; j < 3; ++j) {
            // Grows the split's caster bounds to take in this box, so testing a box changes the
            // light as well as giving a mask.
            split.casterMin[j] = lo[j] < split.casterMin[j] ? lo[j] : split.casterMin[j];
            split.casterMax[j] = hi[j] > split.casterMax[j] ? hi[j] : split.casterMax[j];
        }
        split.casterMin[3] = split.casterMax[3] = 1.0f;
        // An answer of 1 ends the search, so later splits do not get the box; other non-zero
        // answers set the bit and go on.
        if (answer == 1) break;
    }
}

// With reset 0 and the cache set, the box is not looked at: the answer is whether any stored mask
// is non-zero. A caller with a new box must pass reset or have the cache cleared first.
uint32_t RyShadowTestBox(const float min[3], const float max[3], const float* world, int32_t reset)
{
    const int32_t v = CurrentView();
    RyViewLightMasks& cache = ryViewLightMasks[v];
    const RYVIEW& view = ryViewTable[v];
    const int32_t n = view.lightCountCopy < RY_VIEW_MAX_LIGHTS ? view.lightCountCopy : RY_VIEW_MAX_LIGHTS;
    if (reset) {
        cache.set = 0;
    } else if (cache.set) {
        for (int32_t i = 0; i < n; ++i)
            if (cache.masks[i]) return 1;
        return 0;
    }
    if (n <= 0) {
        // Having no lights is an answer too, and is cached like any other.
        cache.set = 1;
        return 0;
    }
    float lo[4], hi[4];
    if (!world) {
        for (int j = 0; j < 3; ++j) lo[j] = min[j], hi[j] = max[j];
    } else {
        const float c[3] = {(min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f};
        const float e[3] = {(max[0] - min[0]) * 0.5f, (max[1] - min[1]) * 0.5f, (max[2] - min[2]) * 0.5f};
        float wc[3];
        TransformPoint(wc, c, world);
        for (int j = 0; j < 3; ++j) {
            // The absolute matrix entries give the half sizes of the world box that encloses the
            // turned one. A quarter turn about y takes (1, 2, 3) to (3, 2, 1).
            const float h = std::fabs(world[j]) * e[0] + std::fabs(world[4 + j]) * e[1] + std::fabs(world[8 + j]) * e[2];
            lo[j] = wc[j] - h;
            hi[j] = wc[j] + h;
        }
    }
    lo[3] = hi[3] = 1.0f;
    uint32_t result = 0;
    for (int32_t i = 0; i < n; ++i) {
        RyDynamicLight* light = view.lights[i];
        if (!RyShadowLightSplits(light)) continue;
        uint32_t mask = 0;
        RyShadowLightTestBox(&mask, light, lo, hi, 1);
        // The loop does not stop at the first hit, because AppendToSplits needs the mask of each
        // light, not just the overall answer.
        cache.masks[i] = mask;
        if (mask) result = 1;
    }
    cache.set = 1;
    return result;
}

void RyShadowAddSceneInstances(RyDynamicLight* light, RySceneGeometry* block)
{
    if (!light || !block || !RyEngineSettings.shadowsEnabled || RyEngineSettings.shadowMethod != 2) return;
    if (block->levelCount <= 0 || !block->levels || !block->thresholds || !block->boxes || !block->instanceFlags)
        return;
    // The first walk notes which levels and instances hold shadow casters, and later walks start
    // and stop at that range.
    const bool known = (block->flags & RY_BLOCK_SHADOW_RANGE) != 0;
    int32_t j = 0, i = 0, last = block->levelCount - 1;
    if (known) {
        if (block->shadowLast < 0 || block->shadowFirst < 0 || block->shadowFirstInstance < 0) return;
        j = block->shadowFirst;
        i = block->shadowFirstInstance;
        last = block->shadowLast < block->levelCount ? block->shadowLast : block->levelCount - 1;
    } else {
        // The value -1 means that no caster was found. If it is still there after the first walk,
        // later calls return at the check above.
        block->shadowFirst = block->shadowLast = block->shadowFirstInstance = -1;
    }
    const int32_t v = CurrentView();
    RyShadowCascade* splits = light->cascades[v];
    const int32_t splitCount = light->cascadeListCounts[v] < 32 ? light->cascadeListCounts[v] : 32;
    const float* eye = CameraPosition();
    // Here j is the first level of instance i, and a run of levels ends at a zero threshold. With
    // thresholds {100, 25, 0, 0}, instance 0 has levels 0 to 2 and instance 1 starts at 3. The
    // step at the bottom runs for instances that cast nothing as well, or j and i would drift
    // apart.
    for (; j <= last && i < block->instanceCount; ++i) {
        const uint8_t flags = block->instanceFlags[i];
        const float* box = block->boxes[i];
        if ((flags & RY_INST_SHADOW) && !known && j <= INT16_MAX && i <= INT16_MAX) {
            if (block->shadowFirst < 0) {
                block->shadowFirst = int16_t(j);
                block->shadowFirstInstance = int16_t(i);
            }
            block->shadowLast = int16_t(j);
        }
        if ((flags & RY_INST_SHADOW) && (flags & RY_INST_PRESENT) && splits) {
            // A box holds its centre in entries 0 to 2 and its half sizes in 4 to 6.
            const float lo[4] = {box[0] - box[4], box[1] - box[5], box[2] - box[6], 1.0f};
            const float hi[4] = {box[0] + box[4], box[1] + box[5], box[2] + box[6], 1.0f};
            uint32_t mask = 0;
            RyShadowLightTestBox(&mask, light, lo, hi, 0);
            if (mask) {
                // Distance is taken from the box centre, and the level is picked as in
                // RySpecialChooseLevel but within the instance's own run: from {100, 25, 0}, d2 =
                // 50 picks the second entry.
                const float d2 = DistSqr(box, eye);
                int32_t at = j;
                if (block->thresholds[at] != 0.0f)
                    while (at + 1 < block->levelCount && block->thresholds[at] > d2 && block->thresholds[at] != 0.0f) ++at;
                const RySceneLevel& entry = block->levels[at];
                for (int32_t s = 0; s < splitCount; ++s) {
                    if (!((mask >> s) & 1u) || !entry.partIndices || !entry.second) continue;
                    for (int32_t k = 0; k < entry.secondCount; ++k) {
                        const uint32_t mi = entry.partIndices[k], ii = entry.second[k];
                        if (!block->materials || mi >= uint32_t(block->materialCount)) continue;
                        // Index 0 is refused because the item before ii is copied too.
                        if (!block->items || ii < 1 || ii >= uint32_t(block->itemCount)) continue;
                        RYMTL* m = block->materials[mi];
                        if (!m || RyMtlNoCaster(m) || !m->dlistRecord || RyMtlNoShadow(m)) continue;
                        const uint32_t pass = RyMtlPassFlags(m);
                        if (pass == 1 || pass == 3 || !RyMtlOnTier(m)) continue;
                        RYDLIST* list = &splits[s].casters[RyMtlShadowClass(m)];
                        RyDListAppend(list, RY_DL_MATERIAL, 3, RyDListOperand(m));
                        // The item and the one before it go in as a pair, in their stored order,
                        // with their operands and spare values unchanged.
                        for (uint32_t c = ii - 1; c <= ii; ++c) {
                            const RyDListCmd& src = block->items[c];
                            if (RyDListCmd* d = RyDListAppend(list, src.opcode, 3, src.operand, src.value)) d->spare = src.spare;
                        }
                    }
                }
            }
        }
        while (j < block->levelCount && block->thresholds[j] != 0.0f) ++j;
        ++j;
    }
    block->flags |= RY_BLOCK_SHADOW_RANGE;
}

// ---------------------------------------------------------------------------
// Lighting at a point

namespace {

constexpr const float (&kBasis)[3][4] = RY_LIGHT_BASIS;
constexpr float kColourScale[4] = {2.0f, 2.0f, 2.0f, 2.0f};
constexpr float kBoostDivisor = 0.019607844f;
constexpr float kFoldWeight = 1.0f / 3.0f;
constexpr float kLevelFloor = 1.0f;

float Max4(const float x[4])
{
    float m[4];
    RyVec4MaxSplat(m, x);
    return m[0];
}

// Lifts very dark values by an amount that fades out as m nears the divisor. With m = 0.0098, k is
// about 0.5 and each lane gains about 0.0049; from 0.0196 up, and at 0, nothing changes.
void Boost(float x[4], float m)
{
    float k = 1.0f - m / kBoostDivisor;
    if (k < 0.0f) k = 0.0f;
    for (int i = 0; i < 4; ++i) x[i] += m * k;
}

// Scales all lanes alike so that the greatest reaches level, which keeps the hue. Level 0.5 with m
// = 0.25 doubles them; with m = 0.8 the factor 0.625 is held at 1, so values are never darkened. A
// zero m skips the division.
void Raise(float x[4], float level, float m)
{
    float k = m == 0.0f ? 0.0f : level / m;
    if (k < kLevelFloor) k = kLevelFloor;
    for (int i = 0; i < 4; ++i) x[i] *= k;
}

void Shape(float x[4], const RyLightSetParams& p)
{
    for (int i = 0; i < 4; ++i) x[i] = x[i] * p.tint[i] * p.scale[i] + p.offset[i];
}

void ClearRecord(RyObjectLighting* r)
{
    std::memset(r, 0, sizeof *r);
    // Gives each direction unit length, so that an unlit record does not hold zero vectors.
    for (auto& d : r->directions) d[0] = 1.0f;
}

} // namespace

void RyVec4Scale(float out[4], const float v[4], const float s[4])
{
    // The factor is read before anything is written, and each lane depends on itself alone, so out
    // may be the same array as v.
    const float k = s[0];
    for (int i = 0; i < 4; ++i) out[i] = v[i] * k;
}

// Only the first lane of the result is the maximum of all four; the others hold the maximum of
// v[1] to v[3]. {4, 1, 3, 2} gives {4, 3, 3, 3}, so a caller that wants the full maximum must read
// lane 0, as Max4 does.
void RyVec4MaxSplat(float out[4], const float v[4])
{
    float tail = v[1];
    if (v[2] > tail) tail = v[2];
    if (v[3] > tail) tail = v[3];
    out[0] = v[0] > tail ? v[0] : tail;
    out[1] = out[2] = out[3] = tail;
}

int RyLightListAccumulate(const RyLightList* list, const float point[4], float* colour0, float* colour1, float* colour2,
                          float* ambient, float* direction0, float* direction1, float* direction2)
{
    std::memcpy(direction0, kBasis[0], sizeof kBasis[0]);
    std::memcpy(direction1, kBasis[1], sizeof kBasis[1]);
    std::memcpy(direction2, kBasis[2], sizeof kBasis[2]);
    // Directions and colours are filled before the null check, so the outputs are defined even
    // when the result is 0.
    for (float* c : {colour0, colour1, colour2, ambient}) std::memset(c, 0, 4 * sizeof(float));
    if (!list) return 0;
    int any = 0;
    for (int kind = 0; kind < 3; ++kind) {
        const RyLightAccumulateFn fn = ryLightAccumulate[kind];
        if (!fn || !list->entries[kind]) continue;
        // Entries are packed bytes whose size depends on the kind, hence the stride taken from the
        // table.
        for (int32_t e = 0; e < list->counts[kind]; ++e)
            if (fn(list->entries[kind] + size_t(e) * RY_LIGHT_ENTRY_BYTES[kind], point, colour0, colour1, colour2, ambient))
                any = 1;
    }
    if (!any) return 0;
    // Applied once to the finished sums, not to each light: a summed 0.3 comes out as 0.6.
    for (float* c : {colour0, colour1, colour2, ambient}) RyVec4Scale(c, c, kColourScale);
    return 1;
}

uint8_t RyLightSetSample(RyLightSetSystem* system, const float point[3], RyObjectLighting* r, int ambientOnly,
                         int noHook)
{
    ClearRecord(r);
    if (!system) return 0;
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    // Any one of the three switches stops the hook. Of them, noShaping also leaves the accumulated
    // colours unshaped.
    const bool skipHook = system->noHook || system->noShaping || noHook;
    RyLightSetParams* params = system->override ? system->override : &system->builtIn;
    bool found = false;
    if (system->enabled && !system->disabled && system->lastSet >= 0) {
        const int32_t last = system->lastSet < 16 ? system->lastSet : 15;
        // The first enabled set that gives any light wins and the rest are not read, so the order
        // of the sets is their priority.
        for (int32_t s = 0; s <= last && !found; ++s) {
            const RyLightSetEntry& e = system->sets[s];
            if (e.enabled && RyLightListAccumulate(e.set, p, r->colours[0], r->colours[1], r->colours[2], r->ambient,
                                                   r->directions[0], r->directions[1], r->directions[2]))
                found = true;
        }
    }
    if (found) {
        r->lit = 1;
        if (!system->noShaping) {
            const RyLightSetParams& q = *params;
            if (q.mode == 1 || ambientOnly) {
                for (int i = 0; i < 3; ++i) {
                    // Folds each directional colour into the ambient by how far its direction
                    // points up: y = 0.5 turns a colour of 0.8 into 0.4 of ambient. Directions
                    // pointing down add nothing.
                    const float up = r->directions[i][1] > 0.0f ? r->directions[i][1] : 0.0f;
                    for (int l = 0; l < 4; ++l) r->ambient[l] += r->colours[i][l] * up;
                }
                for (int l = 0; l < 4; ++l) r->ambient[l] *= q.tint[l];
                // The colours now live in the ambient; leaving them would count the light twice.
                std::memset(r->colours, 0, sizeof r->colours);
                for (int l = 0; l < 4; ++l) r->ambient[l] = r->ambient[l] * q.scale[l] + q.offset[l];
                Boost(r->ambient, Max4(r->ambient));
                // The target is the mean of the three levels plus the ambient level: 0.3, 0.6 and
                // 0.3 with an ambient level of 0.1 give 0.5.
                Raise(r->ambient, (q.levels[0] + q.levels[1] + q.levels[2]) * kFoldWeight + q.ambientLevel,
                      Max4(r->ambient));
            } else {
                for (auto& c : r->colours) Shape(c, q);
                Shape(r->ambient, q);
                Boost(r->ambient, Max4(r->ambient));
                Raise(r->ambient, q.ambientLevel, Max4(r->ambient));
                for (int i = 0; i < 3; ++i) {
                    // Measured once before Boost and used for both steps, whereas the ambient is
                    // measured again after its boost.
                    const float m = Max4(r->colours[i]);
                    Boost(r->colours[i], m);
                    Raise(r->colours[i], q.levels[i], m);
                }
            }
        }
    }
    // Runs for unlit points as well, and lit is read after it, so the caller gets whatever the
    // hook leaves in the record.
    if (!skipHook) params->Hook(p, r);
    return r->lit;
}

int32_t ryLightEvalMode = 1;

// Returns the old mode so that a caller can put it back afterwards.
int32_t RyLightsSetEvalMode(int32_t mode)
{
    const int32_t previous = ryLightEvalMode;
    ryLightEvalMode = mode;
    return previous;
}

uint8_t RyLightsEvaluateAt(RyLightSetSystem* system, const float point[3], RyObjectLighting* record, int ambientOnly,
                           int noHook)
{
    if (!record)
        return 0;
    RyLightSetSample(system, point, record, ambientOnly, noHook);
    // The modifier works on the finished record, after shaping and the hook, and may still change
    // the lit value returned.
    if (ryCurrentIrradianceModifier)
        ryCurrentIrradianceModifier->Apply(nullptr, record);
    return record->lit;
}

uint8_t RyLightSetSampleAmbient(RyLightSetSystem* system, const float point[3], float out[3])
{
    RyObjectLighting r;
    const uint8_t lit = RyLightSetSample(system, point, &r, 1, 0);
    // Copied whether or not the point is lit, so out is always written.
    for (int i = 0; i < 3; ++i) out[i] = r.ambient[i];
    return lit;
}

int RyLightSetApplyAt(RyLightSetSystem* system, const float point[3])
{
    RyObjectLighting r;
    // An unlit point leaves the current lighting as it was, with no serial moved.
    if (!RyLightSetSample(system, point, &r, 0, 0)) return 0;
    RyLightingApply(&r);
    return 1;
}

// Writes the record both to ryLightSetCopy, which push and pop save, and to ryRenderState, which
// the recording reads. The two must be kept in step.
void RyLightingApply(const RyObjectLighting* r)
{
    if (!r) return;
    for (int i = 0; i < 3; ++i) {
        ryRenderState.ambient[i] = r->ambient[i];
        ryLightSetCopy.ambient[i] = r->ambient[i];
    }
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            ryLightSetCopy.directions[k][i] = r->directions[k][i];
            ryLightSetCopy.colours[k][i] = r->colours[k][i];
            ryRenderState.lightColours[k][i] = r->colours[k][i];
        }
    // Reads the directions from ryLightSetCopy, so it has to follow the loop that fills them.
    LightDirectionsToView();
    BumpLighting();
}

// Returns false when the stack is full and saves nothing; pop only after a push that returned
// true, or an outer caller's entry is taken.
bool RyLightingPush()
{
    if (gLightingDepth >= RY_LIGHTING_STACK) return false;
    gLightingStack[gLightingDepth++] = ryLightSetCopy;
    return true;
}

void RyLightingPop()
{
    if (gLightingDepth <= 0) return;
    ryLightSetCopy = gLightingStack[--gLightingDepth];
    for (int i = 0; i < 3; ++i) ryRenderState.ambient[i] = ryLightSetCopy.ambient[i];
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) ryRenderState.lightColours[k][i] = ryLightSetCopy.colours[k][i];
    // Only the copy was saved, so the view space directions are worked out again, with the view
    // matrix that is current at the pop.
    LightDirectionsToView();
    BumpLighting();
}

int32_t RyLightingDepth() { return gLightingDepth; }
