// The physics class manager of a level container, the physics object
// helpers, the "Rigid", "Controller" and "Water" classes and the physics
// start-up.
#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkUtilities.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/kine/PhysicsEffects.h"
#include "gameapi/scene/PlaceableClass.h"
#include "physics/Agent.h"
#include "physics/Controller.h"
#include "physics/Entity.h"
#include "physics/EntityPair.h"
#include "physics/Geom.h"
#include "physics/KineAlloc.h"
#include "physics/KineScene.h"
#include "physics/KineSceneBuild.h"
#include "physics/KineSceneFile.h"
#include "physics/KineSolver.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>

namespace {

constexpr uint32_t kPhysicsObjectAttributes = 0x12000000;
constexpr int32_t kSceneCapacity = 1280;
// Room for the bodies one step reports as moved; the list sits on the stack of KineManager::Step.
constexpr int32_t kMovedCapacity = 2048;
constexpr int32_t kPairCapacity = 512;
// Creation with this mode copies the object given as parameters; every other
// mode (a level stream's creations among them) makes from parameters.
constexpr uint32_t kCopyMode = kKineCopyMode;

// The parameter objects the level streams read before creating an object.
RigidCreateParams gRigidParams;
// Plain text, as large as the 32-byte "Template Controller" property that is defined at offset 0
// of it.
char gControllerParams[32];

// The physics-file word of every scene slot.
KineSceneFile* gSlotPhysicsFiles[kSceneSlotCount] = {};

// Null until PhysicsContactSound_Create runs; KineManager::Step then also updates the sounds.
PhysicsEffects* gContactSound = nullptr;

RyGScene* SlotScene(int32_t slot)
{
    const SceneSlot* s = SceneTable_GetSlotState(&gLevelEditor, slot);
    return s ? reinterpret_cast<RyGScene*>(s->scene) : nullptr;
}

// A null scene or name gives a cleared handle, so callers can pass on whatever they have without
// checking it.
RyHSpecial FindSpecial(RyGScene* scene, const char* name)
{
    RyHSpecial handle{};
    RySpecialClear(&handle);
    if (scene && name)
        RySpecialFind(scene, &handle, name);
    return handle;
}

void Announce(Placeable* object, const EdClassInterface* helper, EdCreationContext* context)
{
    if (gGameFramework)
        gGameFramework->SendCreateEvent(object, SceneObject_ClassNumber(helper), 0, 0, 0, 0, 0, context);
}

// The class helpers hand objects around as void pointers made from a Placeable pointer. The way
// back must pass through Placeable too, since another base of the object may lie at a different
// address.
EntityObject* AsEntity(void* object)
{
    return object ? static_cast<EntityObject*>(static_cast<Placeable*>(object)) : nullptr;
}

// The body's user pointer holds a Placeable pointer, as FinishEntity stores it, so it is cast back
// by the same route. Null for a body that no object has taken.
EntityObject* OwnerOf(const Entity* body)
{
    return body && body->user ? static_cast<EntityObject*>(static_cast<Placeable*>(body->user)) : nullptr;
}

// A null context asks for slot -1. The dynamic_cast turns a missing manager, or one of another
// type, into null, which the callers test for.
KineManager* ManagerFor(const EdCreationContext* context)
{
    EdClassManager* manager =
        LevelContainer_GetManager(EdContainer_ForSceneSlot(context ? context->sceneSlot : -1), kManagerKine);
    return dynamic_cast<KineManager*>(manager);
}

// Longer text is cut to 31 characters; the zero fill leaves the terminator in place. Null text
// gives an empty name.
void CopyName(char (&out)[32], const char* text)
{
    std::memset(out, 0, sizeof out);
    if (text)
        std::strncpy(out, text, sizeof out - 1);
}

} // namespace


KineSceneFile* KineSlot_GetPhysicsFile(int32_t slot)
{
    return slot >= 0 && slot < kSceneSlotCount ? gSlotPhysicsFiles[slot] : nullptr;
}

// Only replaces the pointer: whoever clears or changes a slot must destroy the old file first, as
// RemoveScenePhysics does.
void KineSlot_SetPhysicsFile(int32_t slot, KineSceneFile* file)
{
    if (slot >= 0 && slot < kSceneSlotCount)
        gSlotPhysicsFiles[slot] = file;
}

KineManager* KineManager_ForSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSceneSlotCount)
        return nullptr;
    return dynamic_cast<KineManager*>(LevelContainer_GetManager(gLevelEditor.slots[slot].container, kManagerKine));
}

// ---- the manager

KineManager::KineManager(LevelContainer* owner, int32_t noPhysics) : container(owner)
{
    thingFlags = (thingFlags & ~1u) | kThingNoProcess | kThingNoRender;
    // Without physics the scene stays null, and the methods below that use it check for that.
    if (!noPhysics)
        scene = new KineScene(kSceneCapacity);
}

KineManager::~KineManager()
{
    // The navigation body was taken out of its build and given no object, so neither the lists nor
    // the scene removal would free it.
    delete navigationBody;
    navigationBody = nullptr;
    // Runs while the scene still exists, because contact pairs are ended through it. The -1 covers
    // every object in the lists and the files of all slots of this container.
    RemoveScenePhysics(-1, nullptr);
    delete scene;
    scene = nullptr;
}

EdClassRecord* KineManager::GetClass(int32_t index)
{
    switch (index) {
    case 0:
        return RigidObjectHelper_Get()->classRecord;
    case 1:
        return WaterObjectHelper_Get()->classRecord;
    case 2:
        return ControllerObjectHelper_Get()->classRecord;
    default:
        return nullptr;
    }
}

void KineManager::AddObject(EntityObject* object)
{
    if (!object)
        return;
    // The body's type helps choose the list, so the body must be attached before this call. An
    // object of the water class without a water body is listed with the rigid ones.
    if (object->classId == uint8_t(WaterObjectHelper_Get()->placeableNumber) && object->body &&
        object->body->type == ENTITY_WATER)
        waters.Append(object);
    else
        rigids.Append(object);
    // Lets DestroyEntityObject find the list again without going through the scene slot.
    object->listManager = this;
    AnimationManager_LinkSceneInstance(container, object->instance);
}

// Returns 1 for every event type, handled or not. Pausing by event is kept apart from the game's
// own pause, which reaches Step as a parameter; either one stops the simulation.
int32_t KineManager::HandleThingEvent(uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventPhysicsPause:
        paused = 1;
        break;
    case kEventPhysicsResume:
        paused = 0;
        break;
    case kEventSceneAdded:
        if (event) {
            auto* added = static_cast<FrameworkEventAddSceneData*>(event);
            LoadScenePhysics(added->context, added->path);
        }
        break;
    case kEventSceneRemoving:
        if (event)
            if (EdCreationContext* context = static_cast<FrameworkEventRemoveSceneData*>(event)->context)
                RemoveScenePhysics(context->sceneSlot, context);
        break;
    default:
        break;
    }
    return 1;
}

// Advances the physics scene by one frame, then copies the result back to the game objects of the
// bodies that moved.
void KineManager::Step(float frameTime, int32_t gamePaused)
{
    if (!scene || paused || gamePaused)
        return;
    float dt = frameTime;
    // The test is negated so that a NaN frame time, which fails every comparison, is also replaced
    // by the longest step.
    if (!(dt <= kKineMaxStep))
        dt = kKineMaxStep;
    KineLocalList<Entity, kMovedCapacity> moved;
    scene->Step(dt, moved);
    if (gContactSound)
        PhysicsEffects_UpdateSounds(gContactSound, dt);
    // Bodies at rest are not in the list and cost nothing here. A moved body without an object,
    // such as one no helper has wrapped, is skipped.
    for (int32_t i = 0; i < moved.count; ++i)
        if (EntityObject* owner = OwnerOf(moved.array[i]))
            owner->SyncFromBody(0);
}

void KineManager::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    if (data)
        Step(data->frameTime, data->paused);
}

void KineManager::Render(ThingRenderData* data, const int32_t* registration, int32_t)
{
    // The pass is the draw priority the manager was scheduled under.
    if (!registration || *registration != 1200 || (data && data->paused != 0))
        return;
    // The pop depends on this result, so the lighting stack stays balanced when nothing was
    // pushed.
    const bool pushed = RyLightingPush();
    // Waters are not drawn in this pass.
    for (EntityObject* o = rigids.first; o;) {
        EntityObject* next = o->nextEntity;
        if (SceneObjectManager::IsDrawn(o))
            o->Draw(nullptr, 4);
        o = next;
    }
    if (pushed)
        RyLightingPop();
}

// Loads a slot's physics file and makes game objects for what it holds. It works in two rounds
// over one build: first the free bodies and waters, then the controllers with the bodies of their
// rigs. Each round ends by adding the build to the physics scene if the slot is active. A bad
// slot, a missing scene or a file that does not load ends the call early.
void KineManager::LoadScenePhysics(EdCreationContext* context, const char* fileName)
{
    if (!context || context->sceneSlot < 0 || context->sceneSlot >= kSceneSlotCount)
        return;
    const int32_t slot = context->sceneSlot;
    RyGScene* slotScene = SlotScene(slot);
    if (!slotScene || !fileName)
        return;
    // An inactive slot still gets its objects, but their bodies stay out of the simulation.
    const bool addToScene = scene && (gLevelEditor.slots[slot].flags & kSceneSlotActive);
    // A slot loaded again lets go of what its last file made first.
    if (KineSlot_GetPhysicsFile(slot))
        RemoveScenePhysics(slot, context);
    KineSceneFile* file = KineSceneFileLoad(fileName);
    if (!file)
        return;
    // The slot keeps the file for as long as the bodies live: their names point into it, and the
    // class helpers build further bodies from it by name.
    KineSlot_SetPhysicsFile(slot, file);

    RigidObjectHelper* rigidHelper = RigidObjectHelper_Get();
    WaterObjectHelper* waterHelper = WaterObjectHelper_Get();
    auto build = std::make_unique<KineSceneBuild>(file);
    build->BuildEntitiesAndJoints();

    if (!navigationBody)
        for (uint32_t i = 0; i < build->entityCount; ++i) {
            Entity* e = build->entities[i];
            if (e && e->type == ENTITY_BODY && e->name && strcasecmp(e->name, "NavMesh") == 0) {
                navigationBody = e;
                e->name = "NavMesh"; // outlives its file
                // With the entry cleared, the loop below makes no object for this body. The
                // manager owns it from here on and deletes it in its destructor.
                build->entities[i] = nullptr;
                break;
            }
        }

    // Wraps one body in a game object, lists it and announces it. Returns null when there is no
    // memory for the object, in which case the body has no owner yet.
    auto makeEntity = [&](Entity* body, EdPlaceableHelper* helper) {
        const RyHSpecial special = FindSpecial(slotScene, body->name);
        // The body's object owns its special whichever manager saw the scene first.
        EdClassManager* sceneObjects = LevelContainer_GetManager(container, kManagerSceneObject);
        if (auto* owners = dynamic_cast<SceneObjectManager*>(sceneObjects))
            owners->ReleaseSpecial(&special, context);
        EntityObject* object = nullptr;
        if (body->type == ENTITY_WATER)
            object = new (std::nothrow) WaterObject(context, special, uint8_t(helper->placeableNumber));
        else
            object = new (std::nothrow) RigidObject(context, special, uint8_t(helper->placeableNumber));
        if (!object)
            return static_cast<EntityObject*>(nullptr);
        object->spareWord = kPhysicsObjectAttributes;
        object->SetSceneSlot(slot);
        object->AttachBody(body);
        // In an inactive slot the body must not be simulated, so it leaves any scene it is already
        // in.
        if (!addToScene && body->scene)
            body->scene->RemoveEntity(body);
        // Listed before it is announced, so that whoever receives the event finds the object in
        // its manager.
        AddObject(object);
        Announce(static_cast<Placeable*>(object), helper, context);
        return object;
    };

    for (uint32_t i = 0; i < build->entityCount; ++i) {
        Entity* e = build->entities[i];
        if (!e)
            continue;
        if (e->type == ENTITY_BODY || e->type == ENTITY_WATER) {
            // The helper supplies the class number, and makeEntity picks the object type from the
            // body's type, so the two choices must agree.
            if (!makeEntity(e, e->type == ENTITY_BODY ? static_cast<EdPlaceableHelper*>(rigidHelper)
                                                      : static_cast<EdPlaceableHelper*>(waterHelper))) {
                delete e; // no object owns it
                build->entities[i] = nullptr;
            }
        }
    }
    if (addToScene)
        scene->AddBuild(build.get());

    // The free entities and joints have been dealt with; the same build now serves a second time,
    // for the controllers.
    build->Clear();
    build->BuildControllers();
    ControllerObjectHelper* controllerHelper = ControllerObjectHelper_Get();
    for (uint32_t i = 0; i < build->controllerCount; ++i) {
        Controller* c = build->controllers[i];
        if (!c)
            continue;
        auto* object = new (std::nothrow) ControllerObject(context, c, uint8_t(controllerHelper->placeableNumber));
        if (!object) {
            // Without an object nothing would own the controller. The entry is cleared as well, so
            // the build no longer points at freed memory when it is added below.
            delete c;
            build->controllers[i] = nullptr;
            continue;
        }
        object->spareWord = kPhysicsObjectAttributes;
        controllers.Append(object);
        Announce(static_cast<Placeable*>(object), controllerHelper, context);
        // A rig's bodies become ordinary rigid objects in the rigids list. RemoveScenePhysics and
        // ControllerObjectHelper::DestroyObject rely on that.
        for (int32_t k = 0, n = c->GetEntityCount(); k < n; ++k)
            if (Entity* body = c->GetEntity(k); body && body->type == ENTITY_BODY)
                makeEntity(body, rigidHelper);
    }
    if (addToScene)
        scene->AddBuild(build.get());
}

// Undoes LoadScenePhysics for one slot, or for the whole manager when the slot is -1. The order
// matters: contact pairs end while their bodies exist, then the objects go, and the files go last.
void KineManager::RemoveScenePhysics(int32_t sceneSlot, EdCreationContext* context)
{
    if (scene) {
        // The pairs are collected first, because ending one while walking the islands could change
        // the very lists being walked.
        EntityPair* pairs[kPairCapacity];
        int32_t pairCount = 0;
        for (KineIsland* island = scene->islands; island && pairCount < kPairCapacity; island = island->next)
            for (EntityPair* p = island->pairs; p && pairCount < kPairCapacity; p = p->next)
                pairs[pairCount++] = p;
        for (int32_t i = 0; i < pairCount; ++i) {
            Entity* a = pairs[i]->entityA;
            Entity* b = pairs[i]->entityB;
            // Pairs in which either entity has an owner are left alone, even when everything is
            // being removed.
            if ((a && a->owner) || (b && b->owner))
                continue;
            bool remove = sceneSlot == -1;
            if (!remove) {
                EntityObject* first = OwnerOf(a);
                EntityObject* second = OwnerOf(b);
                // One side in the slot is enough. A crate of this slot resting on the floor of
                // another ends its pair, since the crate is about to go.
                remove = (first && first->GetSceneSlot() == sceneSlot) || (second && second->GetSceneSlot() == sceneSlot);
            }
            if (remove)
                scene->PairEnd(a, b);
        }
    }

    auto destroyIn = [&](KineObjectList<EntityObject, EntityObjectLinks>& list, EdPlaceableHelper* helper) {
        for (EntityObject* o = list.first; o;) {
            // Read before the object can be deleted, as its links go with it.
            EntityObject* next = o->nextEntity;
            if (sceneSlot == -1 || o->GetSceneSlot() == sceneSlot) {
                // Sent while the object is still whole and listed, so receivers can look at it one
                // last time.
                if (gGameFramework)
                    gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), SceneObject_ClassNumber(helper), 0,
                                                     0, 0, context);
                // Raised just around the unlinking and deletion, so code that runs in between can
                // tell a teardown from normal play.
                gLevelEditor.destroying = 1;
                list.Unlink(o);
                delete o;
                gLevelEditor.destroying = 0;
            }
            o = next;
        }
    };
    // The objects for the bodies of a rig are in the rigids list, so they go here, ahead of their
    // controllers.
    destroyIn(rigids, RigidObjectHelper_Get());
    destroyIn(waters, WaterObjectHelper_Get());
    ControllerObjectHelper* controllerHelper = ControllerObjectHelper_Get();
    for (ControllerObject* o = controllers.first; o;) {
        ControllerObject* next = o->next;
        if (sceneSlot == -1 || o->GetSceneSlot() == sceneSlot) {
            if (gGameFramework)
                gGameFramework->SendDestroyEvent(static_cast<Placeable*>(o), SceneObject_ClassNumber(controllerHelper),
                                                 0, 0, 0, context);
            gLevelEditor.destroying = 1;
            controllers.Unlink(o);
            delete o;
            gLevelEditor.destroying = 0;
        }
        o = next;
    }

    // Every slot of the container for -1.
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot) {
        if (sceneSlot != -1 ? slot != sceneSlot : gLevelEditor.slots[slot].container != container)
            continue;
        if (KineSceneFile* file = KineSlot_GetPhysicsFile(slot)) {
            // Destroyed after the objects, because the bodies' names point into the file.
            KineSceneFileDestroy(file);
            KineSlot_SetPhysicsFile(slot, nullptr);
        }
    }
}

EdClassManager* KineManager_Create(LevelContainer* container, int32_t noPhysics)
{
    auto* manager = new (std::nothrow) KineManager(container, noPhysics);
    // A manager that should simulate but has no scene is given up; with noPhysics a null scene is
    // expected.
    if (manager && !noPhysics && !manager->scene) {
        delete manager;
        return nullptr;
    }
    return manager;
}

// ---- the helpers

namespace {

// The last steps shared by the rigid and water helpers. Passes a null object through, so a copy
// that could not be allocated needs no check by the caller.
EntityObject* FinishEntity(EntityObject* object, KineManager* manager)
{
    if (!object)
        return nullptr;
    object->SetVisible(1);
    // Stored as a Placeable pointer because OwnerOf casts it back from that type.
    if (object->body)
        object->body->user = static_cast<Placeable*>(object);
    manager->AddObject(object);
    return object;
}

// The first slot (0 to 119) whose physics file makes a body of the name.
template <typename Make>
Entity* BodyFromSlots(const char* name, Make make, int32_t* slotOut)
{
    for (int32_t slot = 0; slot < kSceneSlotCount; ++slot) {
        // The slot needs a scene as well as a file, since the caller then looks for the body's
        // special in that scene.
        if (!SlotScene(slot))
            continue;
        KineSceneFile* file = KineSlot_GetPhysicsFile(slot);
        if (!file)
            continue;
        // The build is gone when this function returns, while the body passes to the caller, who
        // must attach it to an object or delete it.
        auto build = std::make_unique<KineSceneBuild>(file);
        if (Entity* body = make(build.get(), name)) {
            *slotOut = slot;
            return body;
        }
    }
    return nullptr;
}

} // namespace

// Makes a rigid object in one of three ways: as a copy of another object, from a body built by
// name out of the slots' files, or around a body the caller already has. The pointer returned is
// that of the Placeable base, the form AsEntity and the other helper methods expect.
void* RigidObjectHelper::CreateObject(const void* parameters, int32_t, uint32_t mode, uint32_t,
                                      const EdCreationContext* context)
{
    KineManager* manager = ManagerFor(context);
    if (!manager || !parameters)
        return nullptr;
    // In this mode the parameters are not a RigidCreateParams but the object to copy, so the test
    // must come before they are read as one.
    if (mode == kCopyMode) {
        auto* source = static_cast<RigidObject*>(static_cast<Placeable*>(const_cast<void*>(parameters)));
        auto* object = new (std::nothrow) RigidObject(context, source);
        return object ? static_cast<Placeable*>(FinishEntity(object, manager)) : nullptr;
    }
    const auto* p = static_cast<const RigidCreateParams*>(parameters);
    char name[32];
    // The field may fill all 32 bytes without a terminator, so a local copy is cut at 31
    // characters before it is used as a string.
    std::memcpy(name, p->name, sizeof name);
    name[31] = 0;
    Entity* body = nullptr;
    RyHSpecial special{};
    RySpecialClear(&special);
    if (name[0]) {
        int32_t slot = -1;
        body = BodyFromSlots(name, KineSceneFileCreateEntity, &slot);
        if (!body)
            return nullptr;
        special = FindSpecial(SlotScene(slot), body->name);
    } else {
        body = p->body;
        if (!body)
            return nullptr;
        // Without a name the special comes from the given scene, else from the given handle, else
        // from the first slot whose scene has a valid special named like the body. Only that last
        // search can fail the call; a given scene without a match still yields an object with a
        // cleared handle.
        if (p->scene) {
            special = FindSpecial(p->scene, body->name);
        } else if (p->special) {
            special = *p->special;
        } else {
            bool found = false;
            for (int32_t slot = 0; slot < kSceneSlotCount && !found; ++slot)
                if (RyGScene* scene = SlotScene(slot)) {
                    special = FindSpecial(scene, body->name);
                    found = RySpecialIsValid(&special) != 0;
                }
            if (!found)
                return nullptr;
        }
    }
    auto* object = new (std::nothrow) RigidObject(context, special, uint8_t(placeableNumber));
    if (!object) {
        // A body built here from the name would be lost, so it is deleted. One passed in still
        // belongs to the caller.
        if (name[0])
            delete body;
        return nullptr;
    }
    object->AttachBody(body);
    return static_cast<Placeable*>(FinishEntity(object, manager));
}

namespace {

// Unlinks the object before deleting it, so the list does not keep a dangling pointer. The flag
// says which list the object's helper stands for.
void DestroyEntityObject(void* object, bool water)
{
    EntityObject* o = AsEntity(object);
    if (!o)
        return;
    // The manager that listed it; else the slot's, and an object made without a scene slot sits in the
    // current level's manager.
    KineManager* manager = o->listManager ? o->listManager : KineManager_ForSlot(o->GetSceneSlot());
    if (!manager && o->GetSceneSlot() < 0)
        manager = ManagerFor(nullptr);
    if (manager)
        (water ? manager->waters : manager->rigids).Unlink(o);
    delete o;
}

} // namespace

void RigidObjectHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    DestroyEntityObject(object, false);
}

// Works like the rigid helper, but the name is the only source of the body: an empty or unknown
// name makes nothing.
void* WaterObjectHelper::CreateObject(const void* parameters, int32_t, uint32_t mode, uint32_t,
                                      const EdCreationContext* context)
{
    KineManager* manager = ManagerFor(context);
    if (!manager || !parameters)
        return nullptr;
    if (mode == kCopyMode) {
        auto* source = static_cast<WaterObject*>(static_cast<Placeable*>(const_cast<void*>(parameters)));
        auto* object = new (std::nothrow) WaterObject(context, source);
        return object ? static_cast<Placeable*>(FinishEntity(object, manager)) : nullptr;
    }
    const auto* p = static_cast<const WaterCreateParams*>(parameters);
    char name[32];
    std::memcpy(name, p->name, sizeof name);
    name[31] = 0;
    if (!name[0])
        return nullptr;
    int32_t slot = -1;
    Entity* body = BodyFromSlots(name, KineSceneFileCreateWater, &slot);
    if (!body)
        return nullptr;
    auto* object = new (std::nothrow) WaterObject(context, FindSpecial(SlotScene(slot), body->name),
                                                  uint8_t(placeableNumber));
    if (!object) {
        // The body was built for this call and nothing else refers to it.
        delete body;
        return nullptr;
    }
    object->AttachBody(body);
    return static_cast<Placeable*>(FinishEntity(object, manager));
}

void WaterObjectHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    DestroyEntityObject(object, true);
}

// Makes a controller by name from the first slot file that holds it, then a rigid object for each
// of its bodies, and last enters the controller in the physics scene and the manager's list.
void* ControllerObjectHelper::CreateObject(const void* parameters, int32_t, uint32_t mode, uint32_t,
                                           const EdCreationContext* context)
{
    KineManager* manager = ManagerFor(context);
    if (!manager || !parameters)
        return nullptr;
    char name[32];
    // A copy is not cloned from the source: just its name is taken, and a new controller is built
    // from the file, so changes made to the source since it was built do not carry over.
    if (mode == kCopyMode)
        CopyName(name, static_cast<ControllerObject*>(static_cast<Placeable*>(const_cast<void*>(parameters)))
                           ->controllerName);
    else
        CopyName(name, static_cast<const char*>(parameters));
    if (!name[0])
        return nullptr;
    Controller* controller = nullptr;
    // The search stops at the first slot that yields a controller. A slot without a scene counts
    // as having no file.
    for (int32_t slot = 0; slot < kSceneSlotCount && !controller; ++slot) {
        KineSceneFile* file = SlotScene(slot) ? KineSlot_GetPhysicsFile(slot) : nullptr;
        if (!file)
            continue;
        auto build = std::make_unique<KineSceneBuild>(file);
        controller = build->CreateControllerByName(name, 0);
    }
    if (!controller)
        return nullptr;
    auto* object = new (std::nothrow) ControllerObject(context, controller, uint8_t(placeableNumber));
    if (!object) {
        delete controller;
        return nullptr;
    }
    RigidObjectHelper* rigidHelper = RigidObjectHelper_Get();
    for (int32_t i = 0, n = controller->GetEntityCount(); i < n; ++i) {
        // The body is handed over ready-made, so that the rigid object wraps the controller's own
        // body rather than a second one built from the file.
        RigidCreateParams params;
        params.body = controller->GetEntity(i);
        if (!params.body)
            continue;
        EdClassRegistry* registry = rigidHelper->classRecord ? rigidHelper->classRecord->registry : &gEdClassRegistry;
        EdClass_CreateObject(registry, rigidHelper, &params, int32_t(sizeof params), 0, 0, 0, context);
    }
    // The controller must be both in the scene's list and added to the scene. A manager without
    // physics keeps just the object.
    if (manager->scene) {
        KineListPush(manager->scene->controllers, controller);
        controller->AddToScene(manager->scene);
    }
    manager->controllers.Append(object);
    return static_cast<Placeable*>(object);
}

void ControllerObjectHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto* o = object ? static_cast<ControllerObject*>(static_cast<Placeable*>(object)) : nullptr;
    if (!o)
        return;
    // Without a manager just the controller object is deleted. With one, the object of a rig's
    // body is deleted only when Unlink reports success, so an object that is not in this manager's
    // list is left alone.
    KineManager* manager = KineManager_ForSlot(o->GetSceneSlot());
    // The rigid objects of the rig's bodies go first.
    if (o->controller && manager)
        for (int32_t i = 0, n = o->controller->GetEntityCount(); i < n; ++i)
            if (EntityObject* body = OwnerOf(o->controller->GetEntity(i)); body && manager->rigids.Unlink(body))
                delete body;
    if (manager)
        manager->controllers.Unlink(o);
    delete o;
}

namespace {

// Zero words, the name in 32 bytes (at most 31 characters, terminated), then zero words.
int32_t WriteNameBlock(const char* name, void* out, int32_t size, int32_t wordsBefore, int32_t wordsAfter)
{
    // Three words before and one after give 12 + 32 + 4 = 48 bytes, with the name at offset 12.
    const int32_t total = 4 * wordsBefore + 32 + 4 * wordsAfter;
    // Returns 0 and leaves the buffer untouched when the block would not fit; otherwise the return
    // value is the number of bytes written.
    if (!name || !out || size < total)
        return 0;
    auto* bytes = static_cast<uint8_t*>(out);
    std::memset(bytes, 0, size_t(total));
    std::strncpy(reinterpret_cast<char*>(bytes + 4 * wordsBefore), name, 31);
    return total;
}

} // namespace

// Writes 48 bytes: three zero words, the template name and one more zero word.
int32_t RigidObjectHelper::WriteAppData(void* object, void* out, int32_t size)
{
    EntityObject* o = AsEntity(object);
    return o ? WriteNameBlock(o->templateName, out, size, 3, 1) : 0;
}

void RigidObjectHelper::DrawObject(void* object, int32_t flag)
{
    EntityObject* o = AsEntity(object);
    if (flag && o && o->body && o->body->geom)
        o->body->geom->DebugDraw(o->body->matrix);
}

// Writes 40 bytes, with the name at offset 8. The layout differs from the rigid one, so a reader
// must know the class.
int32_t WaterObjectHelper::WriteAppData(void* object, void* out, int32_t size)
{
    EntityObject* o = AsEntity(object);
    return o ? WriteNameBlock(o->templateName, out, size, 2, 0) : 0;
}

void WaterObjectHelper::DrawObject(void* object)
{
    EntityObject* o = AsEntity(object);
    if (o && (o->IsVisible() || gSceneObjectsShowHidden))
        o->Draw(nullptr, 0);
}

// Writes the bare 32-byte name, the same form in which CreateObject takes its parameters.
int32_t ControllerObjectHelper::WriteAppData(void* object, void* out, int32_t size)
{
    auto* o = object ? static_cast<ControllerObject*>(static_cast<Placeable*>(object)) : nullptr;
    return o ? WriteNameBlock(o->controllerName, out, size, 0, 0) : 0;
}

// Walks the manager's controllers: null starts at the first, and null comes back after the last.
// The next link is read from the previous object, so that one must still be alive and listed;
// fetch the next before destroying it.
void* ControllerObjectHelper::NextManagedObject(KineManager* manager, void* previous)
{
    if (!manager)
        return nullptr;
    ControllerObject* next = previous ? static_cast<ControllerObject*>(static_cast<Placeable*>(previous))->next
                                      : manager->controllers.first;
    return next ? static_cast<Placeable*>(next) : nullptr;
}

void ControllerObjectHelper::DrawObject(void* object)
{
    auto* o = object ? static_cast<ControllerObject*>(static_cast<Placeable*>(object)) : nullptr;
    if (o && o->controller && (o->visible || gSceneObjectsShowHidden))
        o->controller->DebugDraw();
}

// One helper for the whole program, made on first use. The class record that
// RigidObject_DefineClass stores in it is therefore seen by every caller; the water and controller
// helpers work the same way.
RigidObjectHelper* RigidObjectHelper_Get()
{
    static RigidObjectHelper helper;
    return &helper;
}

WaterObjectHelper* WaterObjectHelper_Get()
{
    static WaterObjectHelper helper;
    return &helper;
}

ControllerObjectHelper* ControllerObjectHelper_Get()
{
    static ControllerObjectHelper helper;
    return &helper;
}

EdClassInterface* Water_GetHelper() { return WaterObjectHelper_Get(); }

// Searches the scene's specials for the instance number, one by one. The first match decides the
// answer, even if that special has no physics object and the result is null.
Entity* PhysicsScene_FindBodyByInstance(RyGScene* scene, int32_t instance)
{
    if (!scene || instance < 0)
        return nullptr;
    const int32_t count = RySceneGetSpecialCount(scene);
    for (int32_t n = 0; n < count; ++n) {
        RyHSpecial special{};
        RySpecialFromIndex(&special, scene, n);
        if (RySpecialGetInstance(&special) != instance)
            continue;
        EntityObject* object = EntityObject_OfSpecial(&special);
        return object ? object->body : nullptr;
    }
    return nullptr;
}

// A special can belong to other kinds of object as well; the dynamic_cast turns those into null.
EntityObject* EntityObject_OfSpecial(const RyHSpecial* special)
{
    Placeable* owner = SceneObject_GetSpecialOwner(special);
    return owner ? dynamic_cast<EntityObject*>(static_cast<PlaceableBase*>(owner)) : nullptr;
}

// Makes one of three named bodies for a caller that drives it itself: kinematic, at the origin and
// in the queries' world. Any other kind, and any failure, gives kNoNamedBody rather than null, so
// callers must compare with that.
Entity* RigidObject_CreateNamedBody(float* matrix, int32_t kind)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The caller's matrix is reset before anything can fail, so it holds the identity even when no
    // body is made.
    if (matrix)
        std::memcpy(matrix, identity, sizeof identity);
    const char* name = kind == 0 ? "Spinner_default_Base" : kind == 1 ? "Spinner_default_Arm" : kind == 9 ? "lever_base" : "";
    if (!name[0])
        return kNoNamedBody;
    int32_t slot = -1;
    // Takes the first loaded slot of the current level. If there is none the slot stays -1, as
    // with a null context.
    if (gCurrentLevelContainer)
        for (int32_t i = 0; i < kSceneSlotCount && slot < 0; ++i)
            if (gLevelEditor.slots[i].scene && gLevelEditor.slots[i].container == gCurrentLevelContainer)
                slot = i;
    RigidCreateParams params;
    CopyName(params.name, name);
    EdCreationContext context{1, slot, 0};
    auto* object = static_cast<RigidObject*>(
        static_cast<Placeable*>(RigidObjectHelper_Get()->CreateObject(&params, int32_t(sizeof params), 0, 0, &context)));
    RigidBody* body = object ? object->Body() : nullptr;
    if (!body)
        return kNoNamedBody;
    KineMatrix m;
    std::memcpy(m.Data(), identity, sizeof identity);
    // Places the body at the identity, to agree with the matrix handed back to the caller.
    body->SetMatrix(m);
    // The broad phase is refreshed only when the flag really changes, since a body that is already
    // kinematic needs no new entry.
    if (!(body->flags & kBodyKinematic)) {
        body->flags |= kBodyKinematic;
        Entity::RefreshBroadPhase(body);
    }
    body->RefreshProxy();
    // A body built by name may not be in any scene yet. One that is already in a scene is not
    // added a second time.
    if (KineScene* world = Collision_GetWorld(); world && !body->scene)
        world->AddEntity(body);
    return body;
}

// ---- the classes

void RigidObject_DefineClass(EdClassRegistry* registry)
{
    // The parameter class comes first, because the record made below is linked to it.
    EdClassRegistry_AddClass(registry, "RigidParams", nullptr, 0, nullptr, "Level Editor.Kine", 1.0f);
    // Ties the text property to the name field by its offset, so a value set in the editor or read
    // from a level lands where CreateObject looks for it.
    if (EdClassRecord* params = EdClassRegistry_FindClass(registry, "RigidParams"))
        EdClass_AddProperty(params, new EdRef(registry, "String", "Template RigidBody",
                                              uint32_t(offsetof(RigidCreateParams, name)), 32, 0));
    RigidObjectHelper* helper = RigidObjectHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Rigid", helper, 0x4000400, nullptr, "Level Editor.Kine", 1.0f);
    if (!record)
        return;
    // RigidObjectHelper keeps the record from here on; KineManager::GetClass and the creation of a
    // rig's bodies read it there.
    helper->classRecord = record;
    if (EdClassRecord* params = EdClassRegistry_FindClass(registry, "RigidParams")) {
        // All creations share this one parameter object, so its content lasts only until the next
        // set of parameters is read into it.
        record->parameterClass = params;
        record->parameterObject = &gRigidParams;
    }
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
    // The base properties are added only if "Placeable" is already registered, so that class has
    // to be defined before this one.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0xa));
    // These references pass a property number such as kRigidMass instead of a byte offset, since
    // the values belong to the body and not to the object's own memory.
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "String", "BaseName", kRigidBaseName, 253, 0x10000004));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "Float", "Mass", kRigidMass, 0, 0));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "Char", "MotionType", kRigidMotionType, 0, 0));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "VuVec", "LinVel", kRigidLinVel, 0, 0x10000000));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "Int", "Layer", kRigidLayer, 0, 0x10000000));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "Char", "mVisible", kRigidVisible, 0, 0x10000000));
    EdClass_AddProperty(record, new EdRefRigidObject(registry, "Float", "mAlpha", kRigidAlpha, 0, 0x10000000));
}

void Controller_DefineClass(EdClassRegistry* registry)
{
    // The one property sits at offset 0 and is 32 bytes long, so the parameter object is simply
    // the name as text, and CreateObject reads it as such.
    EdClassRecord* params =
        EdClassRegistry_AddClass(registry, "ControllerParams", nullptr, 0, nullptr, "Level Editor.Kine", 1.0f);
    if (params)
        EdClass_AddProperty(params, new EdRef(registry, "string", "Template Controller", 0, 32, 0));
    ControllerObjectHelper* helper = ControllerObjectHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Controller", helper, 0x4000000, nullptr, "Level Editor.Kine", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    if (params) {
        // Linked only when the parameter class could be added; the "Controller" class itself is
        // registered either way.
        record->parameterClass = params;
        record->parameterObject = gControllerParams;
    }
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0xa));
    EdClass_AddProperty(record, new EdRefControllerObject(registry, "String", "BaseName", 0x80000008, 253, 0x10000004));
}

// ---- start-up

void Kine_StartUp()
{
    // Later calls do nothing, so more than one caller may ask for the start-up without setting up
    // the allocator and solver again.
    static bool started = false;
    if (started)
        return;
    started = true;
    // The physics pool takes its pages and large blocks from the engine's global heap.
    KineAllocInit([](int32_t bytes) { return MemCb_Alloc(size_t(bytes > 0 ? bytes : 16)); }, MemCb_Free);
    // These steps come after the allocator is set, so that any physics memory they take already
    // comes from the engine's heap.
    KineAgentTable_Fill();
    KineMaterials_Init();
    KineSolver::Create();
}

PhysicsEffects* PhysicsContactSound_Instance() { return gContactSound; }

// Repeated calls give back the same listener. After a failed allocation the pointer stays null,
// and the next call tries again.
IFrameworkEventListener* PhysicsContactSound_Create()
{
    if (!gContactSound)
        gContactSound = new (std::nothrow) PhysicsEffects;
    return gContactSound;
}
