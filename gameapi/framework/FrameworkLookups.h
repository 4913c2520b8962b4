#pragma once

// Small framework routines other subsystems call: the render targets of a
// layered screen effect, the framework's event post, lookups by key, name
// or value in framework and GUI containers, and two geometric helpers.

#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/PlayEngine.h"

#include <cstdint>

struct RYMTL;
struct RyTexture;
struct FrameworkEventData;

// ---- layered screen effect

struct ScreenEffectLayer {
    RYMTL* material;    // null until created
    RyTexture* texture;
    int32_t textureId;
    float scale[2];     // x, y relative to the screen size
};
struct ScreenEffectLayers {
    int32_t count;
    ScreenEffectLayer* layers;
};
// The full-screen target mode 2 shares between the layers.
extern RyTexture* gScreenEffectSharedTarget;
// The render-target maker (width, height, levels, usage, format); the engine's
// by default.
extern RyTexture* (*gScreenEffectMakeTarget)(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                             uint32_t format);
// The screen size the targets are made for; the back buffer's by default.
extern void (*gScreenEffectScreenSize)(uint32_t* width, uint32_t* height);
// Gives each layer without a material a material and a target: in mode 2 the
// one shared full-screen target, else one of the screen size times its scales.
void ScreenEffect_CreateTargets(ScreenEffectLayers* set, int32_t mode);

// ---- events and lookups

// Hands the event to the framework's listeners; 1 without a framework.
int32_t FrameworkEvent_Post(uint32_t type, FrameworkEventData* event);

// An object of a keyed list that answers whether it carries a key.
class KeyedListObject {
public:
    virtual ~KeyedListObject() = default;
    virtual int32_t AnswersKey(int32_t key) const = 0;
};
struct KeyedListHolder {
    RyList list; // ObjectListNodes naming KeyedListObjects
};
int32_t KeyedList_Contains(const KeyedListHolder* holder, int32_t key);

// The object group container: groups (ObjectGroup nodes) whose members name
// objects that start with a 32-bit key.
struct KeyedGroupObject {
    uint32_t key;
};
using ObjectGroups = NestedObjectLists;
KeyedGroupObject* ObjectGroups_FindByKey(const ObjectGroups* container, uint32_t key);

// The asset of that name shown on this platform and language, from the other
// list when one is given.
inline GUIAsset* GUIAsset_FindByName(GUIAssetList* list, const char* name, GUIAssetList* other = nullptr)
{
    GUIAssetList* searched = other ? other : list;
    return searched ? searched->Find(name) : nullptr;
}
inline GUIPage* GUIPage_FindByName(const void*, const char* name) { return PlayEngine::FindPage(name); }

// A table of 128 slots; a slot with a negative index word is empty.
constexpr int32_t FLAGGED_SLOT_COUNT = 128;
struct FlaggedSlot {
    int32_t index;
    int32_t id;
    uint32_t flags;
};
struct FlaggedSlotOwner {
    FlaggedSlot* slots; // FLAGGED_SLOT_COUNT, or null
};
int32_t SlotTable_IsFlagged(const FlaggedSlotOwner* owner, int32_t id);

// Named records that can be switched on, resetting their value and the word
// of each element of their sub-list when they are.
struct NamedRecordElement {
    NamedRecordElement* next;
    int32_t word;
};
struct NamedRecord {
    NamedRecord* next;
    const char* name;
    uint8_t enabled;
    int32_t resetValue;
    int32_t value;
    NamedRecordElement* elements;
};
struct NamedRecordOwner {
    NamedRecord* records;
    uint8_t state;
};
int32_t NamedRecords_SetEnabled(NamedRecordOwner* owner, const char* name, int32_t enable, uint8_t state);

// The value before the given one in a list of ValueNodes; see the cases in
// the definition.
intptr_t List_PreviousValue(intptr_t value, const RyList* list, int32_t wrap);

// Finds the text among the record's strings (case-insensitive); remove takes
// it out. The record's word remembers the position found (removed) or the one
// after it. 0 when absent.
int32_t StringList_Find(StringListRecord* owner, const char* text, int32_t remove);

// ---- geometry

struct BoxedObject {
    float localMin[3], localMax[3];
    float min[3], max[3];
    float extent; // the largest of the box's three sizes
    float matrix[16];
};
void Bounds_FromBoxAndMatrix(const float* matrix, BoxedObject* object);

extern float gQuadCornerScale;
// Floats 4-7 of the quad become floats 0-3 times the scale.
void Quad_ScaleCorners(void*, void*, float* quad);

// ---- segment chains

struct ChainBoundary {
    float point[3];
    float normal[3];
    float direction[3];
    float edgeLength;
    float width;
};
struct ChainSegment {
    ChainSegment* next;
    ChainBoundary a, b;
    float length;
};
struct SegmentPlacement {
    float along, lateral;
    float position[3];
    float middleBand; // 1.0 inside the middle half of the width
};
// The characters' segment routine that stores a placement; replaceable.
void Segment_PlaceAlong(ChainSegment* segment, SegmentPlacement* out, float along, float lateral);
extern void (*gSegmentPlaceAlong)(ChainSegment* segment, SegmentPlacement* out, float along, float lateral);
// Places a point along the chain from the segment, offset along it and spread
// across it at random; the segment reached, or null past the chain's end. A
// degenerate segment (zero length, edge length or width, or a point as far
// from both boundary planes) keeps the placement at the segment's start.
ChainSegment* SegmentChain_Place(ChainSegment* first, SegmentPlacement* out, const float* point, float offset,
                                 float spread, int32_t clamp);

// ---- ground probes

// The ray a collision item is tested against: the segment, its dominant axis
// (0 x, 1 y, 2 z) and sign (+1 or -1), and the hit flag the tests leave.
struct RayTestState {
    float start[3];
    float end[3];
    int32_t axis;
    int32_t sign;
    int32_t hit;
};
extern RayTestState gRayTestState;
void RayTest_Begin(RayTestState* state, const float* start, const float* end);

// One collision item of an owner's list; its ray test sets the state's hit flag
// (and may shorten the segment to the hit).
struct CollisionItem {
    CollisionItem* next;
    int32_t ownerId;
    void (*rayTest)(const CollisionItem* item, RayTestState* state);
    void* data;
};
struct CollisionOwner {
    CollisionItem* items;
};
// A vertical ray from 0.1 above the start point down to 0.1 below the end
// point's height, against the owner's items whose owner id equals the filter
// (every item for -1); the hit flag the tests left.
int32_t GroundProbe(const CollisionOwner* owner, const float* start, const float* end, int32_t ownerFilter);
