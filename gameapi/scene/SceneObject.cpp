/*
 * Wraps the specials of a loaded scene in placeable level objects and keeps them in a linked list
 * per manager. A number stored in the special leads through one shared owner table to the
 * placeable that drives it; further objects on the same special are not-owners. A scene-added
 * event runs AddScene, which builds, announces, lists and links the objects, and scene removal
 * sends the destroy notice before unlinking and deleting. Object pointers that travel as void*
 * must be Placeable addresses, because the casts and comparisons here rely on that base.
 */
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include "gameapi/charsys/Animation.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <new>
#include <vector>

uint8_t gSceneObjectsShowHidden = 0;

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Owners of specials, numbered from 1; freed numbers are handed out again.
std::vector<Placeable*>& OwnerTable()
{
    // Built on the first call, so the table exists even if another static's constructor asks for
    // an owner.
    static std::vector<Placeable*> table;
    return table;
}

RyGScene* SlotScene(const SceneSlot* slot)
{
    // The scene table keeps the loaded scene under its opaque record name.
    return slot ? reinterpret_cast<RyGScene*>(slot->scene) : nullptr;
}

} // namespace

// Number 0 means unclaimed, so number n sits in entry n - 1. A number past the end gives null:
// with two entries, word 3 names no owner.
Placeable* SceneObject_GetSpecialOwner(const RyHSpecial* special)
{
    if (!RySpecialIsValid(special))
        return nullptr;
    const uint32_t number = RySpecialGetAttrib(special);
    const std::vector<Placeable*>& table = OwnerTable();
    return number >= 1 && number <= table.size() ? table[number - 1] : nullptr;
}

// Claims, replaces or releases the owner. A special whose number leads to a live entry keeps that
// number when the owner changes; one without a live entry gets the lowest free number. Null
// empties the entry and sets the special's word back to 0.
void SceneObject_SetSpecialOwner(const RyHSpecial* special, Placeable* owner)
{
    if (!RySpecialIsValid(special))
        return;
    std::vector<Placeable*>& table = OwnerTable();
    const uint32_t number = RySpecialGetAttrib(special);
    if (number >= 1 && number <= table.size() && table[number - 1]) {
        if (owner) {
            table[number - 1] = owner;
            return;
        }
        // The entry is emptied rather than erased, since erasing would shift later entries away
        // from the numbers their specials hold. Only empty entries at the tail are dropped: from
        // {A, null, C}, releasing C leaves {A}.
        table[number - 1] = nullptr;
        while (!table.empty() && !table.back())
            table.pop_back();
        RySpecialSetAttrib(special, 0);
        return;
    }
    if (!owner) {
        RySpecialSetAttrib(special, 0);
        return;
    }
    // With {A, null, C} the search stops at index 1 and the special gets number 2; with no gap the
    // owner is appended as number 4.
    size_t free = 0;
    while (free < table.size() && table[free])
        ++free;
    if (free == table.size())
        table.push_back(owner);
    else
        table[free] = owner;
    RySpecialSetAttrib(special, uint32_t(free + 1));
}

int32_t SceneObject_ClassNumber(const EdClassInterface* helper)
{
    const EdClassRecord* record = helper ? helper->classRecord : nullptr;
    return record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
}

// ---- the object

SceneObject::SceneObject(const EdCreationContext* context, const RyHSpecial& special, uint8_t classIndex)
    : Placeable(context ? context->sceneSlot : -1)
{
    classId = classIndex;
    std::memcpy(matrix, kIdentity, sizeof matrix);
    drawn.special = special;
    drawn.opacity = 255;
    drawn.zoneWord = 0xFFFF;
    Bind();
}

// Whatever the source was, the copy starts as a not-owner with no cached zone (0xFFFF). It takes
// over only the visible, drawn and kept bits, so the source stays the owner in the table.
SceneObject::SceneObject(const EdCreationContext* context, SceneObject* source)
    : Placeable(context ? context->sceneSlot : -1)
{
    std::memcpy(matrix, kIdentity, sizeof matrix);
    drawn.zoneWord = 0xFFFF | kSceneObjectNotOwner;
    if (!source)
        return;
    classId = source->classId;
    spareByte = source->spareByte;
    spareWord = source->spareWord;
    spareWord2 = source->spareWord2;
    if (source->name)
        Placeable::SetName(ShortString_Text(source->name));
    drawn.special = source->drawn.special;
    drawn.opacity = source->drawn.opacity;
    drawn.zoneWord |= source->drawn.zoneWord & (kSceneObjectVisible | kSceneObjectDrawn | kSceneObjectKept);
    if (source->instance) {
        instance = new (std::nothrow) SceneObjectInstance(*source->instance);
        if (instance) {
            // The copied record still carries the source's list pointers. They are cleared so that
            // unlinking this record can't disturb the source's neighbours; CreateObject links it
            // afterwards.
            instance->next = instance->prev = nullptr;
            instance->list = nullptr;
            instance->owner = this;
        }
    }
}

// Runs once, from the constructor. The first object on a special claims it and reads its matrix,
// visibility and animation link; an object that finds an owner already there takes only a copy of
// that owner's animation record.
void SceneObject::Bind()
{
    if (!HasValidSpecial())
        return;
    if (Placeable* owner = SceneObject_GetSpecialOwner(&drawn.special)) {
        SetStateBit(kSceneObjectNotOwner, true);
        // Owners of specials are scene objects or their kinds.
        auto* ownerObject = dynamic_cast<SceneObject*>(static_cast<PlaceableBase*>(owner));
        // The cast gives null for an owner that is some other kind of placeable, and this object
        // then has no animation record.
        if (ownerObject && ownerObject->instance) {
            instance = new (std::nothrow) SceneObjectInstance(*ownerObject->instance);
            if (instance) {
                instance->next = instance->prev = nullptr;
                instance->list = nullptr;
                instance->owner = this;
            }
        }
        return;
    }
    SetStateBit(kSceneObjectNotOwner, false);
    // The claim comes after the owner lookup above; made earlier, the lookup would find this
    // object itself.
    SceneObject_SetSpecialOwner(&drawn.special, this);
    SetStateBit(kSceneObjectVisible, RySpecialIsVisible(&drawn.special) != 0);
    if (const float* m = RySpecialGetMatrix(&drawn.special))
        SetMatrix(m);
    if (void* link = RySpecialGetLink(&drawn.special)) {
        instance = new (std::nothrow) SceneObjectInstance;
        if (instance) {
            instance->scene = drawn.special.scene;
            instance->link = link;
            instance->owner = this;
            instance->ordered = 1;
        }
    }
}

SceneObject::~SceneObject()
{
    // A listed record leaves the animation manager's list before it goes.
    SceneObjectInstance_Unlink(instance);
    delete instance;
    instance = nullptr;
    delete anim;
    anim = nullptr;
    // Only the registered owner gives up the claim. Without the comparison, deleting a copy would
    // strip the special from the object that still drives it.
    if (HasValidSpecial() && SceneObject_GetSpecialOwner(&drawn.special) == this)
        SceneObject_SetSpecialOwner(&drawn.special, nullptr);
}

bool SceneObject::HasValidSpecial() const
{
    return RySpecialIsValid(&drawn.special) != 0 && drawn.special.scene;
}

void PlaceableInstance_GetBoundingSphere(const SceneObject* object, float* centre, float* radius)
{
    if (object)
        RySpecialGetSphere(&object->drawn.special, centre, radius);
}

void PlaceableInstance_GetBoundingBox(const SceneObject* object, float* min, float* max)
{
    if (object)
        RySpecialGetExtents(&object->drawn.special, min, max);
}

// Keeps the matrix affine: the translation lies in elements 12 to 14, and the fourth column must
// read 0, 0, 0, 1 whatever a caller passed in.
void SceneObject::ForceFourthColumn()
{
    matrix[3] = matrix[7] = matrix[11] = 0.0f;
    matrix[15] = 1.0f;
}

void SceneObject::GetMatrix(float* out)
{
    if (!out)
        return;
    std::memcpy(out, matrix, sizeof matrix);
    // Forced again on the way out because the matrix field is public and can be written without
    // going through the setters.
    out[3] = out[7] = out[11] = 0.0f;
    out[15] = 1.0f;
}

void SceneObject::SetMatrix(const float* in)
{
    if (!in)
        return;
    std::memcpy(matrix, in, sizeof matrix);
    ForceFourthColumn();
}

void SceneObject::SetPosition(const float* position)
{
    if (!position)
        return;
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    ForceFourthColumn();
}

// Applies the matrix at once and ignores both times. The qualified call stays with this class's
// setter even if a derived class overrides SetMatrix.
void SceneObject::SetMatrixTimed(const float* m, float, float) { SceneObject::SetMatrix(m); }

const char* SceneObject::GetName()
{
    // The owner test alone isn't enough: an object built from an invalid handle has the not-owner
    // bit clear, so it counts as an owner with no special to ask.
    if (IsOwner() && HasValidSpecial())
        if (const char* text = RySpecialGetName(&drawn.special))
            return text;
    return Placeable::GetName();
}

int SceneObject::IsVisible() { return (drawn.zoneWord & kSceneObjectVisible) ? 1 : 0; }

// Only bit 0 counts, so 1 and 3 show the object and 2 hides it. A not-owner changes just its own
// state bit and leaves the shared special as it is.
void SceneObject::SetVisible(int visible)
{
    SetStateBit(kSceneObjectVisible, (visible & 1) != 0);
    if (IsOwner())
        RySpecialSetVisible(&drawn.special, visible & 1, 0);
}

int SceneObject::GetCollision() { return HasValidSpecial() && RySpecialIsShown(&drawn.special) ? 1 : 0; }

// Collision is held as the special's shown state, not in the object. There is no owner test, so a
// change made through a copy reaches every object on the same special.
void SceneObject::SetCollision(int enabled)
{
    if (HasValidSpecial())
        RySpecialSetShown(&drawn.special, enabled);
}

void SceneObject::SetDisplayFlags(uint8_t flags)
{
    displayFlags = flags;
    if (IsOwner())
        RySpecialSetMarkBits(&drawn.special, flags);
}

// The event goes out first, while receivers can still read the object. Nothing here touches
// members after DestroyObject, since that call may free the object.
void SceneObject::DestroySelf()
{
    SceneObjectHelper* helper = SceneObjectHelper_Get();
    if (gGameFramework) {
        FrameworkContextRecord context{1, int8_t(sceneSlot), 0};
        gGameFramework->SendDestroyEvent(this, SceneObject_ClassNumber(helper), 0, 0, 0, &context);
    }
    gLevelEditor.destroying = 1;
    helper->DestroyObject(static_cast<Placeable*>(this), 0, 0, 0);
    gLevelEditor.destroying = 0;
}

// For an owner the argument is replaced by the special's name before it is stored, so the stored
// name agrees with what GetName answers.
void SceneObject::SetName(const char* text)
{
    if (IsOwner() && HasValidSpecial())
        if (const char* special = RySpecialGetName(&drawn.special))
            text = special;
    Placeable::SetName(text);
}

float SceneObject::GetRadius()
{
    if (!HasValidSpecial())
        return 1.0f;
    // Preset so that the answer stays 1.0 if the sphere query writes nothing.
    float radius = 1.0f;
    RySpecialGetSphere(&drawn.special, nullptr, &radius);
    return radius;
}

// Draws the special and stores what the draw found out: the lighting zone, the drawn bit and the
// position. The drawn bit is only set here, never cleared.
void SceneObject::Draw(const float* m, uint32_t flags)
{
    float own[16];
    if (!m) {
        GetMatrix(own);
        m = own;
    }
    // The low 16 bits are read as signed, so the initial 0xFFFF goes in as zone -1.
    float zone = float(int16_t(drawn.zoneWord & 0xFFFF));
    const float before = zone;
    if (SceneInstance_DrawLit(&drawn, m, flags, &drawn.cachedLight, &zone))
        SetStateBit(kSceneObjectDrawn, true);
    if (zone != before)
        drawn.zoneWord = (drawn.zoneWord & 0xFFFF0000u) | (uint32_t(int32_t(zone)) & 0xFFFFu);
    if (!(flags & 1) && ryRndrOverrideMode == 0)
        std::memcpy(drawn.cachedPosition, m + 12, sizeof drawn.cachedPosition);
}

// ---- the manager

SceneObjectManager::SceneObjectManager(LevelContainer* owner) : container(owner)
{
    thingFlags = (thingFlags & ~1u) | kThingNoProcess | kThingNoRender;
}

SceneObjectManager::~SceneObjectManager() = default;

// Adds at the tail, so list order, and with it draw order, is creation order.
void SceneObjectManager::Append(SceneObject* object)
{
    object->prev = last;
    object->next = nullptr;
    (last ? last->next : first) = object;
    last = object;
    ++count;
}

// The object must be in this list. With null links it would be taken for the only entry, and both
// first and last would be overwritten with null.
void SceneObjectManager::Unlink(SceneObject* object)
{
    (object->prev ? object->prev->next : first) = object->next;
    (object->next ? object->next->prev : last) = object->prev;
    object->next = object->prev = nullptr;
    --count;
}

EdClassRecord* SceneObjectManager::GetClass(int32_t index)
{
    return index == 0 ? SceneObjectHelper_Get()->classRecord : nullptr;
}

// Null starts the walk and null ends it. The current object must still be alive, as its next
// pointer is read.
void* SceneObjectManager::NextObject(EdClassRecord*, void* current)
{
    if (!current)
        return first ? static_cast<Placeable*>(first) : nullptr;
    SceneObject* next = static_cast<SceneObject*>(static_cast<Placeable*>(current))->next;
    return next ? static_cast<Placeable*>(next) : nullptr;
}

// Returns the number made, not the number of specials: five specials of which two have owners give
// 3. Running it again for the same scene skips those already claimed.
int32_t SceneObjectManager::AddScene(EdCreationContext* context)
{
    if (!context || context->sceneSlot < 0 || context->sceneSlot >= kSceneSlotCount)
        return 0;
    RyGScene* scene = SlotScene(SceneTable_GetSlotState(&gLevelEditor, context->sceneSlot));
    const int32_t specials = RySceneGetSpecialCount(scene);
    SceneObjectHelper* helper = SceneObjectHelper_Get();
    int32_t made = 0;
    for (int32_t n = 0; n < specials; ++n) {
        RyHSpecial special{};
        RySpecialFromIndex(&special, scene, n);
        if (SceneObject_GetSpecialOwner(&special))
            continue;
        auto* object = new (std::nothrow) SceneObject(context, special, uint8_t(helper->placeableNumber));
        if (!object)
            continue;
        object->spareWord = 0x12000000;
        object->SetSceneSlot(context->sceneSlot);
        // For a valid handle the constructor has already claimed the special, so this writes the
        // same owner into the same entry.
        SceneObject_SetSpecialOwner(&special, object);
        if (gGameFramework)
            gGameFramework->SendCreateEvent(static_cast<Placeable*>(object), SceneObject_ClassNumber(helper), 0, 0,
                                            0, 0, 0, context);
        // Listed only after the create event, so a receiver that walks the manager's list doesn't
        // meet the new object yet.
        Append(object);
        AnimationManager_LinkSceneInstance(container, object->instance);
        ++made;
    }
    return made;
}

// The object must belong to this manager, because DestroyObject looks it up in the list. The flag
// is raised only around the deletion, not while the event is sent.
void SceneObjectManager::DestroyAnnounced(SceneObject* object, EdCreationContext* context)
{
    const int32_t classNumber = SceneObject_ClassNumber(SceneObjectHelper_Get());
    if (gGameFramework)
        gGameFramework->SendDestroyEvent(static_cast<Placeable*>(object), classNumber, 0, 0, 0, context);
    gLevelEditor.destroying = 1;
    DestroyObject(static_cast<Placeable*>(object), 0, 0, context);
    gLevelEditor.destroying = 0;
}

void SceneObjectManager::RemoveScene(int32_t sceneSlot, EdCreationContext* context)
{
    for (SceneObject* o = first; o;) {
        // Read before the destroy, which frees o and its links.
        SceneObject* next = o->next;
        if (o->GetSceneSlot() == sceneSlot)
            DestroyAnnounced(o, context);
        o = next;
    }
}

// Compares addresses only, so a special owned by another kind of placeable falls through to false.
// On success the object's destructor has emptied the table entry, and the special can be claimed
// again.
bool SceneObjectManager::ReleaseSpecial(const RyHSpecial* special, EdCreationContext* context)
{
    Placeable* owner = special && RySpecialIsValid(special) ? SceneObject_GetSpecialOwner(special) : nullptr;
    if (!owner)
        return false;
    for (SceneObject* o = first; o; o = o->next) {
        if (static_cast<Placeable*>(o) != owner)
            continue;
        DestroyAnnounced(o, context);
        return true;
    }
    return false;
}

int32_t SceneObjectManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventSceneAdded && event) {
        AddScene(static_cast<FrameworkEventAddSceneData*>(event)->context);
    } else if (type == kEventSceneRemoving && event) {
        EdCreationContext* context = static_cast<FrameworkEventRemoveSceneData*>(event)->context;
        if (context)
            RemoveScene(context->sceneSlot, context);
    }
    return 1;
}

void* SceneObjectManager::CreateObject(const void* parameters, int32_t, uint32_t flags, uint32_t,
                                       const EdCreationContext* context)
{
    if (!parameters || flags != 4)
        return nullptr;
    // The void* is a Placeable address, so it goes back through Placeable before the downcast; a
    // direct cast to SceneObject could give a wrong address.
    auto* source = static_cast<SceneObject*>(static_cast<Placeable*>(const_cast<void*>(parameters)));
    auto* object = new (std::nothrow) SceneObject(context, source);
    if (!object)
        return nullptr;
    Append(object);
    AnimationManager_LinkSceneInstance(container, object->instance);
    return static_cast<Placeable*>(object);
}

// Looks the pointer up before using it, so one that isn't in the list is ignored without being
// read.
void SceneObjectManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    for (SceneObject* o = first; o; o = o->next)
        if (static_cast<Placeable*>(o) == object) {
            Unlink(o);
            SceneObjectInstance_Unlink(o->instance);
            delete o;
            // The loop must end here, as its step would read next from the freed object.
            return;
        }
}

// The layer range is checked before the layer array is indexed. A negative slot means the object
// belongs to no scene slot, so no slot visibility applies to it.
bool SceneObjectManager::IsDrawn(SceneObject* object)
{
    const int32_t layer = object->GetLayer();
    if (layer < 0 || layer >= LevelEditor::kLayerCount || !gLevelEditor.layers[layer].enabled)
        return false;
    if (!object->HasValidSpecial())
        return false;
    const int32_t slot = object->GetSceneSlot();
    if (slot >= kSceneSlotCount)
        return false;
    if (slot >= 0 && !(gLevelEditor.slots[slot].flags & kSceneSlotVisible))
        return false;
    return object->IsVisible() || gSceneObjectsShowHidden;
}

void SceneObjectManager::DrawAll()
{
    const bool pushed = RyLightingPush();
    for (SceneObject* o = first; o;) {
        SceneObject* next = o->next;
        if (IsDrawn(o))
            o->Draw(nullptr, 4);
        o = next;
    }
    // Popped only if the push succeeded, which keeps the lighting stack balanced.
    if (pushed)
        RyLightingPop();
}

void SceneObjectManager::Render(ThingRenderData* data, const int32_t* registration, int32_t)
{
    // The pass is the draw priority the manager was scheduled under.
    if (registration && *registration == 1500 && !(data && data->paused != 0))
        DrawAll();
}

// ---- the helper

SceneObjectHelper* SceneObjectHelper_Get()
{
    static SceneObjectHelper helper;
    return &helper;
}

// Gives null when memory runs out.
EdClassManager* SceneObjectManager_Create(LevelContainer* container)
{
    return new (std::nothrow) SceneObjectManager(container);
}

uint8_t ClassObject_GetUserByte(const SceneObject* object) { return object ? object->userByte : 0; }

void ClassObject_SetUserByte(SceneObject* object, uint8_t value)
{
    if (object)
        object->userByte = value;
}
