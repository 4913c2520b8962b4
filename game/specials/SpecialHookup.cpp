#include "game/specials/SpecialHookup.h"

#include "game/characters/CharacterPool.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/gizmos/GizmoLedge.h"
#include "game/gizmos/GizmoLift.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/levels/LevelSets.h"
#include "game/sound/SpecialSfx.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelEditor.h"
#include "physics/Controller.h"
#include "physics/Entity.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <initializer_list>

SpecialSystem* Specials_OfLevel(WorldInfo* level) { return level ? level->specialSystem : nullptr; }

namespace {

KuboSpecial* FindInLevel(WorldInfo* level, const char* name)
{
    return SpecialSystem_FindSpecial(Specials_OfLevel(level), name, 0);
}
KuboSpecial* InstanceInLevel(WorldInfo* level, KuboSpecial* templateSpecial, const float* matrix)
{
    return SpecialSystem_GetInstance(Specials_OfLevel(level), templateSpecial, matrix, 0);
}

} // namespace

KuboSpecial* Specials_InstanceOfModel(WorldInfo* level, const RyHSpecial* model)
{
    const char* name = RySpecialGetName(model);
    if (!name || !level)
        return nullptr;
    // The handle's name is the scene's own, prefix and all: the level's special
    // system holds it under that name, a set's under the plain one.
    KuboSpecial* s = FindInLevel(level, name);
    if (!s)
        s = KuboSpecial_FindByName(level->setList, level, name);
    return s ? InstanceInLevel(level, s, nullptr) : nullptr;
}

void Specials_MoveCarrier(KuboSpecial* s, const float* m)
{
    if (!s || !m)
        return;
    RigidBody* body = s->Body();
    const bool moved = body && std::memcmp(s->GetMatrix(), m, 16 * sizeof(float)) != 0;
    s->SetMatrix(m);
    // A moved body is woken, so what stands on it rides with it.
    if (moved)
        body->Wake();
}

void Specials_BindClasses()
{
    gSpecialRigidClass = SceneObject_ClassNumber(RigidObjectHelper_Get());
    gSpecialWaterClass = SceneObject_ClassNumber(WaterObjectHelper_Get());
    gSpecialSceneClass = SceneObject_ClassNumber(SceneObjectHelper_Get());
}

// A rigid part's body belongs to a controller rig: the controller object of
// that rig in the part's slot.
ControllerObject* Specials_PartController(SceneObject* part)
{
    auto* rigid = dynamic_cast<RigidObject*>(part);
    if (!rigid || !rigid->body || !rigid->body->owner)
        return nullptr;
    KineManager* manager = KineManager_ForSlot(part->GetSceneSlot());
    for (ControllerObject* c = manager ? manager->controllers.first : nullptr; c; c = c->next)
        if (c->controller == rigid->body->owner)
            return c;
    return nullptr;
}

int32_t Specials_PartCount(ControllerObject* c) { return c && c->controller ? int32_t(c->controller->GetEntityCount()) : 0; }

SceneObject* Specials_PartObject(ControllerObject* c, int32_t i)
{
    Entity* e = c && c->controller && i >= 0 && i < Specials_PartCount(c) ? c->controller->GetEntity(i) : nullptr;
    return e && e->user ? dynamic_cast<SceneObject*>(static_cast<Placeable*>(e->user)) : nullptr;
}

// The framework's copy of a controller object in its own slot: a new rig of
// the same name with a rigid object for each of its bodies.
ControllerObject* Specials_CopyController(ControllerObject* from, const uintptr_t* creation)
{
    ControllerObjectHelper* helper = ControllerObjectHelper_Get();
    if (!from || !helper)
        return nullptr;
    const EdCreationContext context{int32_t(creation ? creation[0] : 1), from->GetSceneSlot(), 0};
    EdClassRegistry* registry = helper->classRecord ? helper->classRecord->registry : &gEdClassRegistry;
    constexpr uint32_t kCopy = 4;
    void* made = EdClass_CreateObject(registry, helper, static_cast<Placeable*>(from), 0, 0, kCopy, 0, &context);
    return made ? dynamic_cast<ControllerObject*>(static_cast<Placeable*>(made)) : nullptr;
}

// Through its class: the rig's rigid objects go with it and the manager lets it go.
void Specials_DestroyController(ControllerObject* c)
{
    if (c)
        ControllerObjectHelper_Get()->DestroyObject(static_cast<Placeable*>(c), 0, 0, nullptr);
}

namespace {
// The created object as a scene object. Every class's objects are announced
// (character-system files, projects and definitions too); only those of a
// placeable class are placeables, so no other object is looked at as one.
SceneObject* EventObject(FrameworkEventData* event)
{
    auto* e = static_cast<FrameworkEventObjectClassData*>(event);
    if (!e || !e->object)
        return nullptr;
    const EdClassRecord* record = EdClassRegistry_GetClass(&gEdClassRegistry, e->classNumber);
    if (record && (!record->helper || record->helper->placeableNumber < 0))
        return nullptr;
    return dynamic_cast<SceneObject*>(static_cast<Placeable*>(e->object));
}
} // namespace

SpecialSystem* Specials_OfSceneSlot(int32_t slot)
{
    const SceneSlot* state = SceneTable_GetSlotState(&gLevelEditor, slot);
    if (!state || !state->container)
        return nullptr;
    for (WorldInfo* world : {gLoadingWorld, gCurrentWorld})
        if (world && world->container == state->container)
            return world->specialSystem;
    return LevelSets_SpecialsOfSlot(slot);
}

void Specials_OnObjectCreated(FrameworkEventData* event)
{
    auto* e = static_cast<FrameworkEventCreateData*>(event);
    SceneObject* object = EventObject(event);
    // Only a level's own objects make specials: those made with the level's
    // load information (kind 2) for a scene slot of the level's container.
    const EdCreationContext* load = e ? e->context : nullptr;
    if (!object || !load || load->kind != 2)
        return;
    const uintptr_t words[4] = {2, uintptr_t(intptr_t(load->sceneSlot)), uintptr_t(intptr_t(load->spare)),
                                reinterpret_cast<uintptr_t>(Specials_OfSceneSlot(load->sceneSlot))};
    SpecialSystem_OnObjectCreated(object, e->classNumber, words, 4);
}

void Specials_OnObjectDestroyed(FrameworkEventData* event)
{
    SceneObject* object = EventObject(event);
    KuboSpecial* special = KuboSpecial_OfObject(object);
    if (!special)
        return;
    if (special->PartController())
        special->ReleaseParts();
    // An object destroyed from outside leaves its special without an object
    // rather than with a dangling one.
    special->object = nullptr;
    object->special = nullptr;
    // A sound trigger on it would play at an object that is gone.
    SpecialSfx_DropDeadBindings(gCurrentWorld);
}
