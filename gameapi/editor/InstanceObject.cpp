/*
 * Keeps the instance objects of a level container in a doubly linked list and exposes them to the
 * editor as a placeable class. An instance may have a copy, held in its target; matrix reads come
 * from the copy and writes go to it, while the instance's own matrix remembers the last placement.
 * That memory lets a copy be dropped when its source changes without losing the place. Object
 * pointers cross the interface as void pointers made from Placeable, so each cast has to go
 * through Placeable as well.
 */
#include "gameapi/editor/InstanceObject.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Undoes the conversion in two steps: the void pointer holds a Placeable address, which need not
// equal the InstanceObject address.
InstanceObject* AsInstance(void* object) { return static_cast<InstanceObject*>(static_cast<Placeable*>(object)); }

} // namespace

// Without a context the slot is -1, which UnloadScene never matches because it accepts only slots
// from 0 up.
InstanceObject::InstanceObject(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    spareByte = 0xFF;
    std::memcpy(matrix, kIdentity, sizeof matrix);
}

void InstanceObject::GetMatrix(float* out)
{
    if (!out)
        return;
    // The copy writes straight into the stored matrix, so a read also refreshes the placement that
    // remains once the copy is gone.
    if (target.object)
        static_cast<Placeable*>(target.object)->GetMatrix(matrix);
    std::memcpy(out, matrix, sizeof matrix);
}

void InstanceObject::SetMatrix(const float* in)
{
    if (!in)
        return;
    std::memcpy(matrix, in, sizeof matrix);
    if (target.object)
        static_cast<Placeable*>(target.object)->SetMatrix(in);
}

InstanceObjectManager::~InstanceObjectManager()
{
    // DestroyObject unlinks the head each time, so first moves on until the list is empty.
    while (first)
        DestroyObject(static_cast<Placeable*>(first), 0, 0, 0);
}

EdClassRecord* InstanceObjectManager::GetClass(int32_t index)
{
    return index == 0 ? InstanceObjectHelper_Get()->classRecord : nullptr;
}

void* InstanceObjectManager::NextObject(EdClassRecord*, void* current)
{
    // A null current starts the walk. Otherwise the link is read from current itself, which must
    // still be alive.
    if (!current)
        return first ? static_cast<Placeable*>(first) : nullptr;
    InstanceObject* next = AsInstance(current)->next;
    return next ? static_cast<Placeable*>(next) : nullptr;
}

void* InstanceObjectManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    auto* instance = new (std::nothrow) InstanceObject(context);
    if (!instance)
        return nullptr;
    // Appends at the tail; in an empty list the new instance becomes first as well as last.
    instance->prev = last;
    (last ? last->next : first) = instance;
    last = instance;
    ++count;
    instance->SetName("InstObject");
    return static_cast<Placeable*>(instance);
}

void InstanceObjectManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    // The list is searched by address, so a pointer that is not one of this manager's instances is
    // ignored without being dereferenced.
    for (InstanceObject* o = first; o; o = o->next) {
        if (static_cast<Placeable*>(o) != object)
            continue;
        SceneNode_DestroyTarget(o->target.object, &o->target);
        (o->prev ? o->prev->next : first) = o->next;
        (o->next ? o->next->prev : last) = o->prev;
        --count;
        delete o;
        return;
    }
}

int32_t InstanceObjectManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    if (type != kEventInstanceSourceChanged || !event)
        return 1;
    void* source = static_cast<FrameworkEventObjectClassData*>(event)->object;
    for (InstanceObject* o = first; o; o = o->next) {
        // Instances of other sources, and those with a nonzero sourceFollower, keep their copies.
        if (o->source != source || o->sourceFollower != 0)
            continue;
        float m[16];
        // The placement is read while the copy still exists. With a copy at x = 5, m holds 5, and
        // the instance still reports 5 after the copy is destroyed.
        o->GetMatrix(m);
        SceneNode_DestroyTarget(o->target.object, &o->target);
        o->SetMatrix(m);
    }
    return 1;
}

// ---- the helper and the class

InstanceObjectHelper* InstanceObjectHelper_Get()
{
    static InstanceObjectHelper helper;
    return &helper;
}

void InstanceObjectHelper::UnloadScene(int32_t sceneSlot)
{
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return;
    auto* manager = static_cast<InstanceObjectManager*>(
        LevelContainer_GetManager(gLevelEditor.slots[sceneSlot].container, kManagerInstanceObject));
    if (!manager)
        return;
    const EdClassRecord* record = classRecord;
    // The event carries the class's index in its registry, or -1 when the class is not registered.
    const int32_t classNumber = record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
    for (InstanceObject* o = manager->first; o;) {
        // The link is saved first because DestroyObject deletes o.
        InstanceObject* next = o->next;
        // Only the slot's own instances: the level may hold other slots'.
        if (o->GetSceneSlot() == sceneSlot) {
            FrameworkContextRecord context{1, sceneSlot, 0};
            // The event goes out while the instance is still alive and linked, so receivers can
            // use the object it names.
            if (gGameFramework)
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), classNumber, 0, 0, 0, &context);
            gLevelEditor.destroying = 1;
            manager->DestroyObject(static_cast<Placeable*>(o), 0, 0, 0);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
}

EdRefInstance::EdRefInstance(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key,
                             int32_t size, uint32_t flags)
    : EdRef(registry, typeName, name, 0, size, flags)
{
    // The key is kept in extra and the base gets 0 in its place; GetValue and SetValue choose by
    // extra: 1 is the matrix, anything else the name.
    extra = key;
}

int32_t EdRefInstance::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    InstanceObject* o = AsInstance(object);
    if (extra == 1) {
        // The limit plays no part here: destination must have room for 16 floats.
        o->GetMatrix(static_cast<float*>(destination));
        return 64;
    }
    // A limit of zero or less falls back to the property's size. With limit 128 the capacity is
    // min(128, 64) = 64, so at most 63 characters and a terminator are written; the result counts
    // the terminator.
    const int32_t capacity = std::min(limit > 0 ? limit : size, int32_t(sizeof o->classObjectName));
    if (capacity <= 0)
        return 0;
    const size_t n = std::min(strnlen(o->classObjectName, sizeof o->classObjectName), size_t(capacity - 1));
    std::memcpy(destination, o->classObjectName, n);
    static_cast<char*>(destination)[n] = '\0';
    return int32_t(n + 1);
}

int32_t EdRefInstance::SetValue(void* object, int32_t, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    InstanceObject* o = AsInstance(object);
    if (extra == 1) {
        float m[16];
        std::memcpy(m, source, sizeof m);
        o->SetMatrix(m);
        return 1;
    }
    const int32_t capacity = std::min(limit > 0 ? limit : size, int32_t(sizeof o->classObjectName));
    // Clearing the whole field first terminates the name, since at most 63 characters are copied
    // over it. A shorter name leaves nothing of the old one behind.
    std::memset(o->classObjectName, 0, sizeof o->classObjectName);
    const char* text = static_cast<const char*>(source);
    std::memcpy(o->classObjectName, text, strnlen(text, size_t(std::max(capacity - 1, 0))));
    return 1;
}

void InstanceObject_DefineClass(EdClassRegistry* registry)
{
    InstanceObjectHelper* helper = InstanceObjectHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "InstanceObject", helper, 0x80021, "instance", "Level Editor", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // As with other placeables, the base property is added only when "Placeable" was defined
    // earlier.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    EdClass_AddProperty(record, new EdRefInstance(registry, "String", "ClassObject Name", 0, 64, 0));
    EdClass_AddProperty(record, new EdRefInstance(registry, "VuMtx", "Instance Mtx", 1, 64, 0x38));
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}

EdClassManager* InstanceObjectManager_Create(LevelContainer* container)
{
    return new (std::nothrow) InstanceObjectManager(container);
}
