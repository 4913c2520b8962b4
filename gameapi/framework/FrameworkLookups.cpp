/*
 * Holds small routines other code calls: making materials and render targets for screen effect
 * layers, posting events, searching linked lists and tables, and box, segment and ray geometry.
 * The lookups answer 0 or null both for missing input and for no match. Target making, screen size
 * and segment placement go through replaceable function pointers whose defaults are set here.
 * Ground probes share one global ray state: a probe resets it, the item tests mark it, and the
 * next probe overwrites it.
 */
#include "gameapi/framework/FrameworkLookups.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/ryrandom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

RyTexture* gScreenEffectSharedTarget = nullptr;
float gQuadCornerScale = 1.0f;

namespace {

RyTexture* EngineTarget(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format)
{
    return RyTexCreateTarget(width, height, levels, usage, format, nullptr);
}

// The sizes are clamped at 0 before the cast, because -1 would otherwise become 4294967295.
void BackBufferSize(uint32_t* width, uint32_t* height)
{
    *width = uint32_t(std::max(ryDeviceRecord.backBufferWidth, 0));
    *height = uint32_t(std::max(ryDeviceRecord.backBufferHeight, 0));
}

constexpr uint32_t kScreenEffectFormat = 103;
constexpr uint32_t kMaterialClearedRenderFlags = 0x3000;

// The level value of a target is its divisor of the back buffer.
void SetLevel(RyTexture* texture, uint32_t level)
{
    if (texture && texture->hardwareRecord)
        texture->hardwareRecord->screenDivisor = level;
}

} // namespace

RyTexture* (*gScreenEffectMakeTarget)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = EngineTarget;
void (*gScreenEffectScreenSize)(uint32_t*, uint32_t*) = BackBufferSize;

void ScreenEffect_CreateTargets(ScreenEffectLayers* set, int32_t mode)
{
    if (!set || !gScreenEffectMakeTarget)
        return;
    uint32_t width = 0, height = 0;
    if (gScreenEffectScreenSize)
        gScreenEffectScreenSize(&width, &height);
    // Runs before the layers are looked at, so a mode 2 call makes the shared target even when no
    // layer needs it.
    if (mode == 2) {
        gScreenEffectSharedTarget = gScreenEffectMakeTarget(width, height, 1, 1, kScreenEffectFormat);
        SetLevel(gScreenEffectSharedTarget, 1);
    }
    if (!set->layers)
        return;
    for (int32_t i = 0; i < set->count; ++i) {
        ScreenEffectLayer& layer = set->layers[i];
        // The material marks a layer as done, so a repeated call fills in only the layers still
        // without one.
        if (layer.material)
            continue;
        layer.material = RyMtlCreatePlainDefault(1);
        if (!layer.material)
            continue;
        const float sx = layer.scale[0], sy = layer.scale[1];
        layer.texture = mode == 2 ? gScreenEffectSharedTarget
                                  : gScreenEffectMakeTarget(uint32_t(float(width) * sx), uint32_t(float(height) * sy),
                                                            1, 1, kScreenEffectFormat);
        // A zero scale gives no divisor rather than a division by zero.
        const int32_t lx = sx > 0.0f ? int32_t(1.0f / sx) : 0, ly = sy > 0.0f ? int32_t(1.0f / sy) : 0;
        // The smaller divisor wins: scales 0.5 and 0.25 give 2 and 4, so 2 is stored. In mode 2
        // the layers write to one texture, and the last one handled decides.
        SetLevel(layer.texture, uint32_t(std::max(std::min(lx, ly), 0)));
        layer.textureId = layer.texture ? layer.texture->id : 0;
        layer.material->desc.diffuseMapTID[0] = layer.textureId;
        layer.material->desc.word1 &= ~kMaterialClearedRenderFlags;
        RyMtlUpdate(layer.material);
    }
}

int32_t FrameworkEvent_Post(uint32_t type, FrameworkEventData* event)
{
    return gGameFramework ? FrameworkListenerList_Dispatch(&gGameFramework->listeners, type, event) : 1;
}

// The casts are unchecked: each node must be an ObjectListNode that names a KeyedListObject or
// null.
int32_t KeyedList_Contains(const KeyedListHolder* holder, int32_t key)
{
    if (!holder)
        return 0;
    for (const RyListNode* n = RyListFirst(&holder->list); n; n = n->next) {
        const auto* object = static_cast<const KeyedListObject*>(reinterpret_cast<const ObjectListNode*>(n)->object);
        if (object && object->AnswersKey(key))
            return 1;
    }
    return 0;
}

KeyedGroupObject* ObjectGroups_FindByKey(const ObjectGroups* container, uint32_t key)
{
    if (!container)
        return nullptr;
    for (const RyListNode* g = RyListFirst(&container->groups); g; g = g->next) {
        const auto* group = reinterpret_cast<const ObjectGroup*>(g);
        for (const RyListNode* m = RyListFirst(&group->members); m; m = m->next) {
            auto* object = static_cast<KeyedGroupObject*>(reinterpret_cast<const ObjectListNode*>(m)->object);
            if (object && object->key == key)
                return object;
        }
    }
    return nullptr;
}

int32_t SlotTable_IsFlagged(const FlaggedSlotOwner* owner, int32_t id)
{
    if (!owner || !owner->slots || id < 0)
        return 0;
    for (int32_t i = 0; i < FLAGGED_SLOT_COUNT; ++i) {
        const FlaggedSlot& s = owner->slots[i];
        // The first used slot with the id decides, even if a later one repeats it. Only bit 0
        // counts, so flags 3 answers 1 and flags 2 answers 0.
        if (s.index >= 0 && s.id == id)
            return int32_t(s.flags & 1u);
    }
    return 0;
}

// Changes each record whose name matches exactly, not just the first. Disabling leaves value and
// the element words alone, and the owner's state is stored even when nothing matched.
int32_t NamedRecords_SetEnabled(NamedRecordOwner* owner, const char* name, int32_t enable, uint8_t state)
{
    if (!owner || !name)
        return 0;
    int32_t matched = 0;
    for (NamedRecord* r = owner->records; r; r = r->next) {
        if (!r->name || std::strcmp(r->name, name) != 0)
            continue;
        matched = 1;
        r->enabled = enable ? 1 : 0;
        if (enable) {
            r->value = r->resetValue;
            for (NamedRecordElement* e = r->elements; e; e = e->next)
                e->word = 0;
        }
    }
    owner->state = state;
    return matched;
}

// Value 0 means no current value and gives the last one whatever wrap says. With 10, 20, 30 in the
// list, 20 gives 10, and 10 gives 30 with wrap or 0 without. A value that is not in the list gives
// 0 even with wrap.
intptr_t List_PreviousValue(intptr_t value, const RyList* list, int32_t wrap)
{
    if (!list)
        return 0;
    const RyListNode* last = RyListLast(list);
    const intptr_t lastValue = last ? reinterpret_cast<const ValueNode*>(last)->value : 0;
    if (value == 0)
        return lastValue;
    for (const RyListNode* n = RyListFirst(list); n; n = n->next) {
        if (reinterpret_cast<const ValueNode*>(n)->value != value)
            continue;
        if (n->prev && n != RyListFirst(list))
            return reinterpret_cast<const ValueNode*>(n->prev)->value;
        return wrap ? lastValue : 0;
    }
    return 0;
}

// Only remove equal to 1 takes the string out. A failed search leaves word unchanged.
int32_t StringList_Find(StringListRecord* owner, const char* text, int32_t remove)
{
    if (!owner || !owner->strings || !text)
        return 0;
    for (int32_t i = 0; i < owner->count; ++i) {
        if (!owner->strings[i] || RyStrICmp(owner->strings[i], text) != 0)
            continue;
        if (remove == 1) {
            RyMemFree(0, owner->strings[i]);
            std::memmove(&owner->strings[i], &owner->strings[i + 1], sizeof(char*) * size_t(owner->count - i - 1));
            owner->strings[--owner->count] = nullptr;
            // Either way word ends as the index just after the match in the old order, since
            // removal shifts the following string down to i.
            owner->word = i;
        } else {
            owner->word = i + 1;
        }
        return 1;
    }
    return 0;
}

// Transforms all eight corners, because after a rotation any of them can be the extreme one.
// Points are row vectors: matrix[0], [4] and [8] start the images of the x, y and z axes, and [12]
// starts the move.
void Bounds_FromBoxAndMatrix(const float* matrix, BoxedObject* object)
{
    if (!matrix || !object)
        return;
    float lo[3], hi[3];
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? object->localMax[0] : object->localMin[0],
                            (corner & 2) ? object->localMax[1] : object->localMin[1],
                            (corner & 4) ? object->localMax[2] : object->localMin[2]};
        for (int a = 0; a < 3; ++a) {
            const float v = p[0] * matrix[a] + p[1] * matrix[4 + a] + p[2] * matrix[8 + a] + matrix[12 + a];
            lo[a] = corner ? std::min(lo[a], v) : v;
            hi[a] = corner ? std::max(hi[a], v) : v;
        }
    }
    std::memcpy(object->min, lo, sizeof lo);
    std::memcpy(object->max, hi, sizeof hi);
    object->extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // memmove, because matrix may be the object's own matrix.
    std::memmove(object->matrix, matrix, sizeof object->matrix);
}

void Quad_ScaleCorners(void*, void*, float* quad)
{
    if (!quad)
        return;
    for (int i = 0; i < 4; ++i)
        quad[4 + i] = quad[i] * gQuadCornerScale;
}

void Segment_PlaceAlong(ChainSegment* segment, SegmentPlacement* out, float along, float lateral)
{
    if (!segment || !out)
        return;
    out->along = along;
    out->lateral = lateral;
    // The point "along" each boundary's edge, then "lateral" of the way from A's to B's.
    const ChainBoundary& A = segment->a;
    const ChainBoundary& B = segment->b;
    for (int i = 0; i < 3; ++i) {
        const float a = A.point[i] + along * A.edgeLength * A.direction[i];
        const float b = B.point[i] + along * B.edgeLength * B.direction[i];
        out->position[i] = a + lateral * (b - a);
    }
}
void (*gSegmentPlaceAlong)(ChainSegment*, SegmentPlacement*, float, float) = Segment_PlaceAlong;

namespace {

float DotFrom(const float* p, const float* origin, const float* axis)
{
    return (p[0] - origin[0]) * axis[0] + (p[1] - origin[1]) * axis[1] + (p[2] - origin[2]) * axis[2];
}

} // namespace

ChainSegment* SegmentChain_Place(ChainSegment* first, SegmentPlacement* out, const float* point, float offset,
                                 float spread, int32_t clamp)
{
    if (!first || !out || !point)
        return nullptr;
    ChainSegment* segment = first;
    // These stay bound to the first segment's boundaries even after segment moves on.
    const ChainBoundary& A = segment->a;
    const ChainBoundary& B = segment->b;
    const float a = DotFrom(point, A.point, A.normal), b = DotFrom(point, B.point, B.normal);
    float along = 0.0f, lateral = 0.0f;
    if (a != b && segment->length != 0.0f && A.edgeLength != 0.0f && B.edgeLength != 0.0f) {
        // With both normals pointing from A towards B, a point between them has a positive and b
        // negative. For a = 0.5 and b = -1.5, across is 0.5 / 2 = 0.25.
        const float across = a / (a - b);
        // Blends the point's fractions along the two edges, the nearer edge weighing more, then
        // adds the offset as a fraction of the segment's length.
        along = DotFrom(point, B.point, B.direction) * across / B.edgeLength +
                DotFrom(point, A.point, A.direction) * (1.0f - across) / A.edgeLength + offset / segment->length;
        while (along >= 1.0f) {
            ChainSegment* next = segment->next;
            // Running off the end of the chain leaves out untouched.
            if (!next)
                return nullptr;
            // The excess becomes a distance and then a fraction of the next segment: 1.125 of a
            // length of 4 leaves 0.5, which is 0.125 of another 4. A zero-length segment gets 0,
            // which ends the walk there.
            along = next->length != 0.0f ? (along - 1.0f) * segment->length / next->length : 0.0f;
            segment = next;
        }
        const float width = (1.0f - along) * segment->a.width + along * segment->b.width;
        const float r = RyRandFloat();
        lateral = width != 0.0f ? across + (2.0f * r - 1.0f) * spread / width : across;
    }
    lateral = clamp ? std::clamp(lateral, 0.25f, 0.75f) : std::clamp(lateral, 0.0f, 1.0f);
    if (gSegmentPlaceAlong)
        gSegmentPlaceAlong(segment, out, along, lateral);
    // The bounds are strict, so a lateral clamped to exactly 0.25 or 0.75 counts as outside. Set
    // after the hook, so the hook need not fill it in.
    out->middleBand = lateral > 0.25f && lateral < 0.75f ? 1.0f : 0.0f;
    return segment;
}

RayTestState gRayTestState{};

// Picks the axis with the largest absolute change. Ties keep the earlier axis, and a zero-length
// ray gets axis 0 and sign 1, because best starts below 0.
void RayTest_Begin(RayTestState* state, const float* start, const float* end)
{
    int32_t axis = 0;
    float best = -1.0f;
    for (int32_t i = 0; i < 3; ++i) {
        state->start[i] = start[i];
        state->end[i] = end[i];
        const float d = std::fabs(end[i] - start[i]);
        if (d > best) {
            best = d;
            axis = i;
        }
    }
    state->axis = axis;
    state->sign = end[axis] < start[axis] ? -1 : 1;
    state->hit = 0;
}

int32_t GroundProbe(const CollisionOwner* owner, const float* start, const float* end, int32_t ownerFilter)
{
    const float from[3] = {start[0], start[1] + 0.1f, start[2]};
    const float to[3] = {start[0], end[1] - 0.1f, start[2]};
    // Done before the owner check, so a null owner still leaves a fresh state with hit 0.
    RayTest_Begin(&gRayTestState, from, to);
    if (!owner)
        return 0;
    for (const CollisionItem* item = owner->items; item; item = item->next)
        if (item->rayTest && (ownerFilter == -1 || item->ownerId == ownerFilter))
            item->rayTest(item, &gRayTestState);
    return gRayTestState.hit;
}
