/*
 * Finds objects by name in the framework's lists, hands out per-slot scene data, and takes objects
 * out of the lists that refer to them. The finders walk from the first node and return the first
 * match, so list order decides between equal names; the collectors fill a caller's array up to its
 * limit. Cut-scene work areas live in a table private to this code, parallel to the scene slots
 * and checked against the table and scene that asked. A work-area pointer therefore lasts until a
 * release call, or until a request for the same index comes with another table or scene.
 */
#include "gameapi/framework/FrameworkNameLookups.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/Placeable.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenelights.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstring>

namespace {

// Names read through a class's name member are cut to this.
constexpr int32_t kObjectNameBytes = 256;

NamedElement* FindElement(const NamedElementList* list, const char* name, bool skipUnnamed, bool exact)
{
    if (!list || !name)
        return nullptr;
    for (NamedElement* e = list->First(); e; e = NamedElementList::Next(e)) {
        if (skipUnnamed && !e->name)
            continue;
        // A null name still goes through ShortString_Text and reads as empty text, so a search for
        // "" stops at the first unnamed element unless skipUnnamed has passed it over.
        const char* text = ShortString_Text(e->name);
        if ((exact ? RyStrCmp(text, name) : RyStrICmp(text, name)) == 0)
            return e;
    }
    return nullptr;
}

bool Contains(const char* name, const char* text)
{
    return name && RyStrIStr(name, text) != nullptr;
}

} // namespace

NamedElement* ObjectList_FindByName(const NamedElementList* list, const char* name)
{
    return FindElement(list, name, false, false);
}

NamedElement* ObjectList_FindByNameOrNull(const NamedElementList* list, const char* name)
{
    return FindElement(list, name, true, false);
}

NamedElement* NamedParts_FindByName(const NamedElementList* parts, const char* name, int32_t caseSensitive)
{
    return FindElement(parts, name, false, caseSensitive != 0);
}

NamedNode* NamedNodes_FindByName(const char* name, const RyList* owner)
{
    if (!name || !owner)
        return nullptr;
    for (RyListNode* n = RyListFirst(owner); n; n = RyListNext(owner, n)) {
        // The cast holds only while link is the first member of NamedNode; a member put before it
        // would shift every name read here.
        auto* node = reinterpret_cast<NamedNode*>(n);
        if (node->name && RyStrICmp(node->name, name) == 0)
            return node;
    }
    return nullptr;
}

Placeable* LevelObjects_FindByName(const PlacedObjectList* level, const char* name)
{
    if (!level || !name)
        return nullptr;
    for (const CMListNode* n = level->first; n; n = n->next) {
        auto* object = static_cast<Placeable*>(n->item);
        if (!object)
            continue;
        const char* objectName = object->GetName();
        if (objectName && RyStrICmp(objectName, name) == 0)
            return object;
    }
    return nullptr;
}

// The shared list that LevelObjects_ReleaseList empties; the two LevelData lookups take their list
// as a parameter instead.
LevelDataObjects gLevelDataObjects;

GUIDrawObject* LevelData_FindByName(const LevelDataObjects* data, const char* name)
{
    if (!data || !name)
        return nullptr;
    for (const CMListNode* n = data->objects.first; n; n = n->next) {
        auto* object = static_cast<GUIDrawObject*>(n->item);
        if (object && RyStrICmp(object->Name(), name) == 0)
            return object;
    }
    return nullptr;
}

// A result equal to max can mean that more objects match, since the walk stops once out is full.
// Entries of out past the result are not written.
int32_t LevelData_CollectByName(const LevelDataObjects* data, const char* text, GUIDrawObject** out, int32_t max)
{
    if (!data || !text || !out || max <= 0)
        return 0;
    int32_t stored = 0;
    for (const CMListNode* n = data->objects.first; n && stored < max; n = n->next) {
        auto* object = static_cast<GUIDrawObject*>(n->item);
        if (object && Contains(object->Name(), text))
            out[stored++] = object;
    }
    return stored;
}

// May be set to null, in which case LevelObjects_ReleaseList still empties the list but tells no
// object.
uint8_t (*levelObjectsPostEvent)(GUIDrawObject*, uint32_t, void*, float, bool) = &PlayEngine::PostEvent;

void LevelObjects_ReleaseList()
{
    // Each node leaves the list before its object hears of it, so a handler
    // that looks at the list never meets a node about to be freed.
    while (CMListNode* node = gLevelDataObjects.objects.first) {
        gLevelDataObjects.objects.first = node->next;
        if (node->next)
            node->next->prev = nullptr;
        else
            gLevelDataObjects.objects.last = nullptr;
        // The check keeps a count that is already zero from going below it.
        if (gLevelDataObjects.objects.count)
            --gLevelDataObjects.objects.count;
        // The object must be fetched before the node holding its pointer is freed.
        auto* object = static_cast<GUIDrawObject*>(node->item);
        RyMemFree(0, node);
        if (object && levelObjectsPostEvent)
            levelObjectsPostEvent(object, kLevelObjectReleaseEvent, nullptr, 0.0f, false);
    }
}

void* Container_FindByName(EdClassInterface* container, const char* name)
{
    if (!container || !name)
        return nullptr;
    char buffer[kObjectNameBytes];
    // Passing null starts the enumeration, and passing the last object continues it until null
    // comes back.
    for (void* object = container->NextObject(nullptr, nullptr); object;
         object = container->NextObject(object, nullptr)) {
        // One buffer serves all objects, so it is compared only after a successful read; otherwise
        // the previous object's name could match again.
        if (EdClass_GetObjectName(container->classRecord, object, buffer, sizeof buffer) &&
            RyStrICmp(buffer, name) == 0)
            return object;
    }
    return nullptr;
}

int32_t Container_CollectByName(EdClassInterface* container, const char* text, void** out, int32_t max)
{
    if (!container || !text || !out || max <= 0)
        return 0;
    char buffer[kObjectNameBytes];
    int32_t stored = 0;
    for (void* object = container->NextObject(nullptr, nullptr); object && stored < max;
         object = container->NextObject(object, nullptr)) {
        if (EdClass_GetObjectName(container->classRecord, object, buffer, sizeof buffer) && Contains(buffer, text))
            out[stored++] = object;
    }
    return stored;
}

// ---- scene table slots

namespace {

const SceneSlot* SlotOf(const LevelEditor* table, int32_t index)
{
    if (!table || index < 0 || index >= kSceneSlotCount)
        return nullptr;
    return &table->slots[index];
}

// The table and scene pointers are only compared, never followed, so they may outlive what they
// point to. The entry owns area.
struct CutsceneWorkArea {
    const LevelEditor* table;
    const RYSCENE* scene;
    uint8_t* area;
};
// There is one entry per slot index, not per table: a request from another table at the same index
// frees the area held there and takes the entry over.
CutsceneWorkArea s_workAreas[kSceneSlotCount];

void FreeWorkArea(CutsceneWorkArea& entry)
{
    if (entry.area)
        RyMemFree(0, entry.area);
    entry = {};
}

} // namespace

RYSCENE* SceneTable_GetSlotWord(const LevelEditor* table, int32_t index)
{
    const SceneSlot* slot = SlotOf(table, index);
    return slot ? slot->scene : nullptr;
}

int32_t SceneTable_HasLightingData(const LevelEditor* table, int32_t index)
{
    const SceneSlot* slot = SlotOf(table, index);
    if (!slot || !slot->scene)
        return 0;
    const auto* scene = reinterpret_cast<const RyGScene*>(slot->scene);
    // A light set that exists but holds no lights counts as no lighting data.
    return scene->lights && scene->lights->lights.count ? 1 : 0;
}

uint8_t* SceneTable_GetCutsceneWorkArea(const LevelEditor* table, int32_t index)
{
    const SceneSlot* slot = SlotOf(table, index);
    // A slot marked free yields nothing even if its scene pointer is still set.
    if (!slot || slot->state == kSceneSlotFree || !slot->scene)
        return nullptr;
    CutsceneWorkArea& entry = s_workAreas[index];
    if (entry.area && entry.table == table && entry.scene == slot->scene)
        return entry.area;
    // The old area goes before the new one is requested. If the allocation fails the entry is left
    // empty, and the next call tries again.
    FreeWorkArea(entry);
    auto* area = static_cast<uint8_t*>(RyMemAlloc(0, kCutsceneWorkAreaBytes, 16, "CutsceneWorkArea"));
    if (!area)
        return nullptr;
    std::memset(area, 0, kCutsceneWorkAreaBytes);
    entry = {table, slot->scene, area};
    return area;
}

void SceneTable_ReleaseCutsceneWorkArea(const LevelEditor* table, int32_t index)
{
    if (index < 0 || index >= kSceneSlotCount || s_workAreas[index].table != table)
        return;
    FreeWorkArea(s_workAreas[index]);
}

void SceneTable_ReleaseCutsceneWorkAreas()
{
    for (CutsceneWorkArea& entry : s_workAreas)
        FreeWorkArea(entry);
}

// ---- leaving lists and registrations

void ObjectRegistry_Unregister(LevelContainer* owner, BaseThing* object)
{
    if (!object)
        return;
    LevelContainerManager_RemoveThing(gLevelContainerManager, object);
    if (!owner)
        owner = object->owner;
    if (owner) {
        // Unlink is reached only once the walk has met the object's link, because the owner passed
        // in, or the one the object names, may not list it.
        for (CSListLinkBase* link = owner->things.first; link; link = link->next) {
            if (link == CSListLink<BaseThing>::LinkOf(object)) {
                owner->things.Unlink(object);
                break;
            }
        }
    }
    // An object that belongs to a different container than the one passed keeps its owner.
    if (object->owner == owner)
        object->owner = nullptr;
}

void LevelObject_Detach(DetachOwner* owner, DetachableObject* object)
{
    if (!object)
        return;
    if (owner) {
        if (RyListContains(&owner->objects, &object->link))
            RyListRemove(&owner->objects, &object->link);
        // The notice stands outside the membership check, so it is sent for an unlisted object
        // too, and after the link has gone.
        if (owner->detached)
            owner->detached(owner, object);
    }
    for (RyListNode* n = RyListFirst(&object->children); n; n = RyListNext(&object->children, n)) {
        // Children are chained through childLink, not link, so the node address is moved back by
        // that member's offset to reach the object.
        auto* child = reinterpret_cast<DetachableObject*>(reinterpret_cast<uint8_t*>(n) -
                                                          offsetof(DetachableObject, childLink));
        child->flags |= kDetachDeleteFirst;
        child->flags |= kDetachDeleteSecond;
    }
}

void ClassRecords_ClearOwner(EdClassRegistry* registry, const EdClassInterface* owner)
{
    if (!registry || !registry->classes || !owner)
        return;
    // The scan does not stop at the first hit, as one helper may serve several records. The
    // records themselves stay registered.
    for (int32_t i = 0; i < registry->classCount; ++i)
        if (registry->classes[i].helper == owner)
            registry->classes[i].helper = nullptr;
}
