/*
 * Routes the creation, destruction and counting of placeable objects to the managers that hold
 * them. A scene slot picks a level container and the helper's managedSlot picks the manager inside
 * it; the base manager's own methods do nothing or return 0 or null. EdClass_CreateObject sits
 * above the helpers and adds the steps shared by all classes: the optional mark, AfterCreate and
 * the create event, in that order.
 */
#include "gameapi/editor/EdClassManager.h"

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/Placeable.h"

void* EdClassManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    return nullptr;
}

void EdClassManager::DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) {}

int32_t EdClassManager::CountObjects(EdClassRecord*) { return 0; }

int32_t EdClassManager::ClassCount() { return 0; }

EdClassRecord* EdClassManager::GetClass(int32_t) { return nullptr; }

void* EdClassManager::NextObject(EdClassRecord*, void*) { return nullptr; }

void EdClassManager::BeginLoad(EdClassRecord*) {}

void EdClassManager::EndLoad(EdClassRecord*) {}

LevelContainer* EdContainer_ForSceneSlot(int32_t sceneSlot)
{
    if (sceneSlot == -1) {
        if (gCurrentLevelContainer)
            return gCurrentLevelContainer;
        // The global container stands in while no level container is current.
        return gLevelContainerManager ? gLevelContainerManager->globalContainer : nullptr;
    }
    // Slots below -1 or past the end of the table are turned away before the array is indexed.
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return nullptr;
    return gLevelEditor.slots[sceneSlot].container;
}

void* EdPlaceableHelper::CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                                      const EdCreationContext* context)
{
    // A missing context means the same as scene slot -1, the current container.
    const int32_t slot = context ? context->sceneSlot : -1;
    EdClassManager* manager = LevelContainer_GetManager(EdContainer_ForSceneSlot(slot), managedSlot);
    if (!manager)
        return nullptr;
    return manager->CreateObject(parameters, parameterSize, flags, extra, context);
}

int32_t EdPlaceableHelper::CountObjects(void* argument)
{
    (void)argument;
    LevelContainerManager* manager = gLevelContainerManager;
    if (!manager)
        return 0;
    int32_t total = 0;
    // The braces hold pointers, so the loop walks the manager's own three lists and not copies of
    // their headers.
    for (CSListHeader<LevelContainer>* list : {&manager->containers, &manager->active, &manager->others}) {
        for (LevelContainer* container = list->First(); container;
             container = CSListHeader<LevelContainer>::Next(container)) {
            if (EdClassManager* m = LevelContainer_GetManager(container, managedSlot))
                total += m->CountObjects(classRecord);
        }
    }
    return total;
}

void EdPlaceableHelper::DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context)
{
    if (!object)
        return;
    // The slot is read from the object and not from the context, so the request reaches the
    // manager of the container the object belongs to. The cast is unchecked: this helper must only
    // be given Placeable objects.
    const int32_t slot = static_cast<Placeable*>(object)->GetSceneIndex();
    if (EdClassManager* manager = LevelContainer_GetManager(EdContainer_ForSceneSlot(slot), managedSlot))
        manager->DestroyObject(object, a, b, context);
}

namespace {

// The first member with property flag 1: plain properties directly, class
// objects (without 0x4000) searched into.
bool FindFirstFlagged(const EdClassRecord* record, void* object, EdFoundMember* out)
{
    // Properties are tried in the order they were added and the first hit ends the walk. Flag 1 on
    // a class property itself is not looked at; only the members inside it count.
    for (EdRef* ref = record->firstProperty; ref; ref = ref->next) {
        if (ref->flags & ED_REF_CLASS) {
            if (ref->flags & ED_REF_NO_SEARCH)
                continue;
            // For a class property typeIndex is a class index, not a field type id.
            const EdClassRecord* inner = EdClassRegistry_GetClass(record->registry, ref->typeIndex);
            if (inner && EdClass_FindFlaggedMember(inner, out, ref->GetDataPtr(object), 1, 1))
                return true;
        } else if (ref->flags & 1) {
            out->object = object;
            out->property = ref;
            return true;
        }
    }
    return false;
}

} // namespace

void* EdClass_CreateObject(EdClassRegistry* registry, EdClassInterface* helper, const void* parameters,
                           int32_t parameterSize, uint32_t objectId, uint32_t flags, uint32_t extra,
                           const EdCreationContext* context)
{
    if (!helper)
        return nullptr;
    EdClassRecord* record = helper->classRecord;
    // The game hands out no object ids at creation: the given id stands.
    void* object = helper->CreateObject(parameters, parameterSize, flags, extra, context);
    if (!object)
        return nullptr;

    // EdClass_AddProperty gathers member flags into memberFlags, those of nested classes included,
    // so a class without a flag-1 member skips the walk.
    if ((flags & 8) && record && (record->memberFlags & 1) && record->firstProperty) {
        EdFoundMember member{};
        if (FindFirstFlagged(record, object, &member) && member.object) {
            uint32_t value = 0;
            member.property->GetValue(member.object, ED_TYPE_INT, &value, 4);
            // The other bits are kept: 0x5 becomes 0x10000005. EdClassInterface::MatchesQuery
            // refuses objects with this bit set.
            value |= 0x10000000;
            EdFoundMember again{};
            if (FindFirstFlagged(record, object, &again) && again.object)
                again.property->SetValue(again.object, ED_TYPE_INT, &value, 4);
        }
    }

    // Runs after the mark and before the event, so an override can already read the marked value.
    helper->AfterCreate(object, objectId);

    if (!(flags & 2) && gGameFramework) {
        // With no registry, or a record outside it, the index is -1 and the event is still sent.
        const int32_t classIndex = registry ? EdClassRegistry_IndexOf(registry, record) : -1;
        gGameFramework->SendCreateEvent(object, classIndex, parameters, parameterSize, static_cast<int32_t>(objectId),
                                        flags, static_cast<int32_t>(extra), const_cast<EdCreationContext*>(context));
    }
    return object;
}
