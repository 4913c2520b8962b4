/*
 * Answers questions about a target record and keeps the pool of target lists. The queries take the
 * kind from the low bits of the record's word and let it decide how the untyped object pointer is
 * read, so a wrong kind means a wrong cast. The sight test builds on the same helpers: it finds
 * the target's point, looks up the zone there, casts a ray and asks whether the hit belongs to the
 * target. The lists live in one global table that TargetLists_Create has to fill before
 * TargetLists_Get returns anything but null. Records and lists only borrow their objects; nothing
 * here frees one.
 */
#include "game/actions/Targets.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoUse.h"
#include "game/levels/GameWorld.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "game/actions/AimCursor.h"
#include "game/controls/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cstring>
#include <new>

namespace {

// One block of entries backs all the lists, so a list's entries pointer is borrowed and must not
// be deleted on its own. The count stays 0 until both arrays exist, which keeps lookups and loops
// off a half-built table.
struct ListTable {
    TargetList* lists = nullptr;
    TargetListEntry* entries = nullptr;
    int32_t count = 0;
} gLists;

// Both low bits must be set and the whole top byte clear: 0x00000103 passes, while 0x00000001 and
// 0x01000003 fail.
bool CharacterLive(const CharacterInstance* c) { return (c->stateFlags & 0xFF000003u) == 3u; }

void Copy3(float out[3], const float in[3]) { std::memcpy(out, in, sizeof(float) * 3); }

int32_t SubIndexOf(const TargetRecord* r) { return (r->word & kTargetHasSubIndex) ? r->subIndex : -1; }

// The gizmo kinds' records hold the gizmo itself.
GizmoBase* GizmoOf(void* object, int32_t kind)
{
    // The cast from void* is unchecked, so this kind range is the only guard. The stored pointer
    // has to be the address of the GizmoBase part.
    return kind >= kTargetDestroyable && kind <= kTargetConstruction ? static_cast<GizmoBase*>(object) : nullptr;
}

// A breakable is aimed at its centre, the other gizmos at their position.
bool GizmoPoint(void* object, int32_t kind, int32_t, float out[3])
{
    GizmoBase* g = GizmoOf(object, kind);
    // Here out is left untouched, so callers zero their point beforehand.
    if (!g)
        return false;
    if (kind == kTargetDestroyable) {
        Copy3(out, static_cast<BlowUp*>(g)->centre);
        return true;
    }
    return g->GetPosition(out);
}

// The collision id of a gizmo's special body, as the ray casts name what they hit; -1 without one.
intptr_t SpecialBodyId(void* object, int32_t kind)
{
    GizmoBase* g = GizmoOf(object, kind);
    KuboSpecial* special = g ? g->GetSpecial() : nullptr;
    RigidBody* body = special ? special->GetEngineObject() : nullptr;
    // No body can show as null or as a pointer of -1; both become the id -1.
    if (!body || body == reinterpret_cast<RigidBody*>(intptr_t(-1)))
        return -1;
    // Ids are Entity addresses, so the cast to the base comes before the conversion to a number;
    // converting the RigidBody pointer directly would miss any base offset.
    return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
}

int32_t OwnsBody(void* object, int32_t kind, intptr_t id)
{
    // Without this test an object that has no body, whose id is also -1, would match a ray that
    // hit nothing.
    if (id == -1)
        return 0;
    if (kind == kTargetConstruction)
        return GizmoLocomote_PartOfBody(static_cast<GizmoLocomote*>(GizmoOf(object, kind)),
                                        reinterpret_cast<const Entity*>(id), true) ? 1 : 0;
    return SpecialBodyId(object, kind) == id ? 1 : 0;
}

// The hit belongs to the object: its own body, or for a breakable a hit point inside it.
int32_t RayReaches(void* object, int32_t kind, const float*, const float hit[3], intptr_t hitId, float)
{
    switch (kind) {
    case kTargetDestroyable: return GizmoUse_HitBelongs(7, object, hit, hitId) ? 1 : 0;
    case kTargetMagic: return GizmoUse_HitBelongs(9, object, hit, hitId) ? 1 : 0;
    case kTargetSpellPoint: return GizmoUse_HitBelongs(15, object, hit, hitId) ? 1 : 0;
    case kTargetItem: return GizmoUse_HitBelongs(24, object, hit, hitId) ? 1 : 0;
    case kTargetConstruction: return GizmoUse_HitBelongs(25, object, hit, hitId) ? 1 : 0;
    // An obstacle without a special body never matches, so whatever the ray hits on the way blocks
    // it.
    case kTargetObstacle: return OwnsBody(object, kind, hitId);
    default: return 0;
    }
}

// -1 when the level has no zones or the point lies in none, else the zone's visibility byte.
int32_t ZoneVisibleAt(const float point[3])
{
    const WorldInfo* w = gCurrentWorld;
    if (!w || !w->levelScene || !w->zoneVisibility)
        return -1;
    // A zone index past the end of the visibility table is treated like no zone, so the table is
    // not read beyond its count.
    const int32_t zone = RySceneFindZone(w->levelScene, point);
    if (zone < 0 || zone >= w->zoneVisibilityCount)
        return -1;
    return w->zoneVisibility[zone];
}

// A breakable's state byte (bit 1 blown up); other kinds keep none.
uint32_t StateByte(void* object, int32_t kind)
{
    return kind == kTargetDestroyable ? static_cast<BlowUp*>(GizmoOf(object, kind))->state : 0u;
}

uint32_t GizmoFlags(void* object, int32_t kind)
{
    const GizmoBase* g = GizmoOf(object, kind);
    return g ? g->flags : 0u;
}

int32_t GizmoId(void* object, int32_t kind)
{
    const GizmoBase* g = GizmoOf(object, kind);
    return g ? static_cast<int32_t>(g->index) : -1;
}

// The type's "target_locator", once the model's locators are placed.
bool AimLocator(const CharacterInstance* c, float out[3])
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // 255 stands for no locator; the test for 64 and above rejects it before it can be used as an
    // index.
    const uint8_t locator = p ? p->namedLocators[kNamedLocatorTarget] : 255;
    if (locator >= 64 || !(c->typeBlock.flags3804 & kCharLocatorsCached) || !Character_HasLocator(c, locator))
        return false;
    // Floats 12 to 14 of the locator hold its point: with 7, 8 and 9 there, out becomes (7, 8, 9).
    std::memcpy(out, &c->typeBlock.locators[locator][12], 3 * sizeof(float));
    return true;
}

} // namespace

bool Target_AimLocator(const CharacterInstance* c, float out[3]) { return AimLocator(c, out); }

void Target_Clear(TargetRecord* record)
{
    if (!record)
        return;
    record->object = nullptr;
    // The mask wipes the low 14 bits, so kind, visibility and state bits go while the upper 18
    // stay: 0xFFFFFFFF becomes 0xFFFFC001.
    record->word = (record->word & 0xFFFFC000u) | kTargetNone;
    record->subIndex = 0;
    record->bolt = 0;
}

void Target_GetPosition(float out[3], int32_t subIndexHint, const TargetRecord* record)
{
    // An empty record, or a kind that is neither character nor gizmo, leaves the origin as the
    // answer, and the caller is not told. A character gives its centre here, never its locator.
    out[0] = out[1] = out[2] = 0.0f;
    if (!record || !record->object)
        return;
    const int32_t kind = Target_Kind(record->word);
    if (kind == kTargetCharacter) {
        Copy3(out, static_cast<const CharacterInstance*>(record->object)->centre);
        return;
    }
    const int32_t sub = (record->word & kTargetHasSubIndex) ? record->subIndex : subIndexHint;
    GizmoPoint(record->object, kind, sub, out);
}

void Target_GetVelocity(float out[3], const TargetRecord* record)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (record && record->object && Target_Kind(record->word) == kTargetCharacter)
        Copy3(out, static_cast<const CharacterInstance*>(record->object)->velocity);
}

void Target_ComputeAimPoint(float out[3], int32_t, const TargetRecord* record)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!record)
        return;
    // The next two kinds carry their point in the record itself, so they are answered before the
    // object is tested and work with a null object.
    const int32_t kind = Target_Kind(record->word);
    if (kind == kTargetObjectSecond) {
        Copy3(out, record->second);
        return;
    }
    if (kind == kTargetObjectStored) {
        Copy3(out, record->position);
        return;
    }
    if (!record->object || kind <= kTargetNone)
        return;
    if (kind == kTargetCharacter) {
        const auto* c = static_cast<const CharacterInstance*>(record->object);
        // The locator is used only while the character is live; otherwise, or when no locator is
        // placed, the centre serves.
        if (!(CharacterLive(c) && AimLocator(c, out)))
            Copy3(out, c->centre);
        return;
    }
    GizmoPoint(record->object, kind, SubIndexOf(record), out);
}

// Characters and several gizmo kinds are read through the object pointer, so a record has to be
// cleared before its object is freed; a null test cannot notice a stale pointer.
int32_t Target_IsValid(const TargetRecord* record)
{
    if (!record || !record->object)
        return 0;
    const int32_t kind = Target_Kind(record->word);
    const auto flags = [&] { return GizmoFlags(record->object, kind); };
    // Both bits are required: flags of 0x10000 alone mask to 0x10000, not 0x30000, and fail.
    const auto active = [&] { return (flags() & 0x30000u) == 0x30000u; };
    switch (kind) {
    case kTargetCharacter:
        return CharacterLive(static_cast<const CharacterInstance*>(record->object)) ? 1 : 0;
    case kTargetDestroyable:
        return (!(StateByte(record->object, kind) & 0x2u) && active()) ? 1 : 0;
    case kTargetObstacle:
        return (GizmoId(record->object, kind) >= 0 && active()) ? 1 : 0;
    case kTargetObjectSecond:
        return (StateByte(record->object, kind) & 0x1u) ? 1 : 0;
    default:
        return 1;
    }
}

int32_t Target_HasCollisionObject(const TargetRecord* record)
{
    if (!record || !record->object)
        return 0;
    const int32_t kind = Target_Kind(record->word);
    switch (kind) {
    case kTargetCharacter:
        return static_cast<const CharacterInstance*>(record->object)->physicsObjectId != -1 ? 1 : 0;
    case kTargetObstacle:
        return (GizmoFlags(record->object, kind) & 0x200u) ? 1 : 0;
    case kTargetDestroyable:
        return SpecialBodyId(record->object, kind) != -1 ? 1 : 0;
    case kTargetItem:
        // This bit works the opposite way to the obstacle's: when it is set, the item has no
        // collision object.
        return !(GizmoFlags(record->object, kind) & 0x800000u) ? 1 : 0;
    case kTargetConstruction:
        return 1;
    default:
        return 0;
    }
}

int32_t Target_OwnsCollisionObject(intptr_t id, const TargetRecord* record)
{
    // A character without a physics object also holds -1, so an id of -1 has to be refused before
    // the comparison.
    if (id == -1 || !record || !record->object)
        return 0;
    const int32_t kind = Target_Kind(record->word);
    switch (kind) {
    case kTargetCharacter:
        return static_cast<const CharacterInstance*>(record->object)->physicsObjectId == id ? 1 : 0;
    case kTargetObstacle:
    case kTargetConstruction:
        return OwnsBody(record->object, kind, id);
    case kTargetDestroyable:
    case kTargetItem:
        return SpecialBodyId(record->object, kind) == id ? 1 : 0;
    default:
        return 0;
    }
}

// A gizmo's hit point is its aim point: the yaw hint picks nothing here.
int32_t Target_TestLineOfSight(uint16_t, const float from[3], const TargetRecord* record, int32_t checkZones)
{
    // Range is not judged in this test, so kTargetOutOfRange is never returned.
    if (!record || !record->object || !from)
        return kTargetBlocked;
    const int32_t kind = Target_Kind(record->word);
    // A character is tested at its centre, even when Target_ComputeAimPoint would choose its
    // locator. Kinds without a gizmo point end as blocked before a ray is cast.
    float point[3] = {};
    if (kind == kTargetCharacter)
        Copy3(point, static_cast<const CharacterInstance*>(record->object)->centre);
    else if (!GizmoPoint(record->object, kind, SubIndexOf(record), point))
        return kTargetBlocked;
    // The zone comes before the ray, so a hidden zone wins over a wall. Only 0 hides; -1, meaning
    // no zone, goes on to the ray.
    if (checkZones && ZoneVisibleAt(point) == 0)
        return kTargetHiddenZone;
    float hit[3] = {};
    intptr_t hitId = -1;
    if (!Target_CastSightRay(from, point, hit, &hitId))
        return kTargetVisible;
    switch (kind) {
    case kTargetCharacter: {
        const float radius = static_cast<const CharacterInstance*>(record->object)->scaledRadius;
        if (radius <= 0.0f)
            return kTargetBlocked;
        // The hit id is not consulted for a character, only the distance from its centre. With the
        // centre at z 10, a radius of 0.5 and a hit at 9.6, 0.16 <= 0.25 gives visible; a wall at
        // 5 gives 25 and blocks.
        const float d[3] = {hit[0] - point[0], hit[1] - point[1], hit[2] - point[2]};
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= radius * radius ? kTargetVisible : kTargetBlocked;
    }
    case kTargetDestroyable:
    case kTargetObstacle:
    case kTargetItem:
    case kTargetMagic:
    case kTargetSpellPoint:
    case kTargetConstruction:
        if (RayReaches(record->object, kind, from, hit, hitId, kind == kTargetItem ? 0.1f : 0.0f))
            return kTargetVisible;
        return kTargetBlocked;
    default:
        return kTargetBlocked;
    }
}

int32_t Target_IsWithinRadius(const void* object, const float* a, const float* b, intptr_t id, intptr_t otherId,
                              float radius)
{
    if (!object || !a || !b)
        return 0;
    // Matching ids settle it before the radius is looked at, so a radius of 0 still succeeds here.
    if (otherId != -1 && id == otherId)
        return 1;
    // A negative radius has to stop here, because squaring would turn -1 into a reach of 1.
    if (radius <= 0.0f)
        return 0;
    // The comparison is strict: points 0.9 apart are within 1.0 but not within 0.9.
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] < radius * radius ? 1 : 0;
}

intptr_t Collision_LastHitObject()
{
    // A fraction of 1 or more is no hit; the query answers -1 for it.
    return Collision_GetLastHitObject();
}

int32_t Target_CastSightRay(const float from[3], const float to[3], float hit[3], intptr_t* hitId)
{
    // This is an offset, not an end point, and it is not const because the cast shortens it to the
    // hit: a ray from z 0 to 10 stopped at 9.5 leaves 9.5.
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const int32_t r = Collision_CastRay(from, d, 0.0f, 0.0f, 0, 0xFF1Fu, 0xFFFFu);
    // The offset is read after the cast, so the sum is the hit point. The last hit is shared query
    // state and has to be fetched before another ray is cast.
    for (int i = 0; i < 3; ++i)
        hit[i] = from[i] + d[i];
    *hitId = r != 0 ? Collision_GetLastHitObject() : -1;
    return r != 0 ? 1 : 0;
}

// ---- the lists -------------------------------------------------------------

void TargetLists_Destroy()
{
    delete[] gLists.lists;
    delete[] gLists.entries;
    // Resetting the table makes a second call harmless, since deleting null does nothing. List
    // pointers handed out earlier dangle from here on.
    gLists = ListTable{};
}

// All lists share one capacity, so list 0 speaks for the pool when shapes are compared. An
// unusable shape, such as a count of 0, still destroys the old pool and leaves none.
void TargetLists_Create(int32_t count, int32_t capacity)
{
    // A pool of the same shape is emptied in place: a character that took a list before the
    // level's start keeps a valid one instead of a pointer into freed storage.
    if (gLists.lists && count == gLists.count && capacity >= 0 && capacity <= 255 &&
        gLists.lists[0].capacity == static_cast<uint8_t>(capacity)) {
        for (int32_t i = 0; i < count; ++i) {
            TargetList& l = gLists.lists[i];
            // The reset below would wipe this pointer, and with it the list's share of the entry
            // block.
            TargetListEntry* const entries = l.entries;
            l = TargetList{};
            l.entries = entries;
            // A limit lowered during play returns to the full capacity: with capacity 3, a limit
            // of 2 becomes 3 again.
            l.capacity = l.limit = static_cast<uint8_t>(capacity);
        }
        return;
    }
    TargetLists_Destroy();
    // Capacity is kept in a uint8_t, where 256 would wrap to 0.
    if (count <= 0 || capacity < 0 || capacity > 255)
        return;
    gLists.lists = new (std::nothrow) TargetList[count];
    // A capacity of 0 still gets one entry per list for a valid pointer, but the limit of 0 makes
    // every insert fail.
    gLists.entries = new (std::nothrow) TargetListEntry[static_cast<size_t>(count) * (capacity ? capacity : 1)];
    // Either allocation may have failed alone, and Destroy frees whichever succeeded.
    if (!gLists.lists || !gLists.entries) {
        TargetLists_Destroy();
        return;
    }
    gLists.count = count;
    for (int32_t i = 0; i < count; ++i) {
        TargetList& l = gLists.lists[i];
        // With capacity 3, list 1 starts at entry 3 and ends before entry 6, where list 2 would
        // start.
        l.entries = gLists.entries + static_cast<size_t>(i) * (capacity ? capacity : 1);
        l.capacity = l.limit = static_cast<uint8_t>(capacity);
    }
}

TargetList* TargetLists_Get(int32_t index)
{
    return (gLists.lists && index >= 0 && index < gLists.count) ? &gLists.lists[index] : nullptr;
}

int32_t TargetLists_Count() { return gLists.count; }

void TargetList_InsertAt(TargetList* list, int32_t index, const TargetListEntry* entry)
{
    // An index equal to count appends. A full list refuses the entry instead of dropping an old
    // one, so the caller makes room first. The limit must not exceed the capacity, or the shift
    // would run into the next list's entries.
    if (!list || !entry || list->count >= list->limit || index < 0 || index > list->count)
        return;
    // The ranges overlap, hence memmove: with 3 entries and index 1, entries 1 and 2 move to 2 and
    // 3. The new entry is copied after the shift, so it must not point into the part being moved.
    std::memmove(list->entries + index + 1, list->entries + index, sizeof(TargetListEntry) * (list->count - index));
    list->entries[index] = *entry;
    ++list->count;
}

void TargetList_RemoveAt(TargetList* list, int32_t index)
{
    if (!list || index < 0 || index >= list->count)
        return;
    std::memmove(list->entries + index, list->entries + index + 1,
                 sizeof(TargetListEntry) * (list->count - index - 1));
    --list->count;
    // A cursor past the new end returns to the front: with 3 entries and the cursor at 2, removing
    // entry 2 leaves 2 and the cursor goes to 0.
    if (list->count <= list->cursor)
        list->cursor = 0;
}

void TargetList_PopFront(TargetList* list) { TargetList_RemoveAt(list, 0); }

void TargetList_Clear(TargetList* list)
{
    if (!list)
        return;
    // The old entries stay in storage and are merely out of count; limit, capacity and marker keep
    // their values.
    list->count = 0;
    list->cursor = 0;
    list->hoverTarget = nullptr;
    list->hoverKind = kTargetNone;
    list->hoverObject = nullptr;
}

void TargetLists_RemoveObject(const void* object)
{
    if (!object)
        return;
    for (int32_t i = 0; i < gLists.count; ++i) {
        TargetList& l = gLists.lists[i];
        for (int32_t k = 0; k < l.count; ++k) {
            if (l.entries[k].object == object) {
                // The removal shifts later entries down and lowers the count, and the scan stops
                // there, relying on an object being listed at most once.
                TargetList_RemoveAt(&l, k);
                break;
            }
        }
        // Hover pointers are checked even when no entry matched, because a blocked target can be
        // hovered without being listed.
        if (l.hoverTarget == object) {
            l.hoverTarget = nullptr;
            l.hoverKind = kTargetNone;
        }
        if (l.hoverObject == object)
            l.hoverObject = nullptr;
    }
}

// The argument is only tested for null; what it points to is never read.
void TargetList_SetMarkerFrom(CharacterInstance* character, const void* argument, const TargetRecord* target)
{
    if (!character || !argument)
        return;
    TargetList* list = character->targetList;
    TargetRecord found;
    if (!target) {
        if (list) {
            // The search runs from the back, so the latest entry with a moving marker is chosen.
            for (int32_t k = list->count - 1; k >= 0; --k) {
                if (list->entries[k].word & kTargetMarkerMoving) {
                    found.object = list->entries[k].object;
                    found.word = list->entries[k].word;
                    target = &found;
                    break;
                }
            }
        } else if (character->targetRecord.object) {
            target = &character->targetRecord;
        }
        if (!target)
            return;
    }
    if (!list)
        return;
    bool anyMoving = false;
    for (int32_t k = 0; k < list->count; ++k) {
        // The flag has to be gathered before the next step clears it, and the loop visits every
        // entry so none keeps it.
        anyMoving = anyMoving || (list->entries[k].word & kTargetMarkerMoving);
        list->entries[k].word &= ~kTargetMarkerMoving;
    }
    // A moving marker keeps its place. That includes a call without a target on a list: the entry
    // found above was itself moving, so the call clears the flags and leaves the marker alone.
    if (!anyMoving)
        Target_ComputeAimPoint(list->marker, 0, target);
}

