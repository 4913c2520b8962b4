/*
 * Moves level containers between the manager's lists, fills them with their systems and takes
 * those systems down again. Set-up goes through Enter and EnterManager, which give a thing to its
 * container first and then register its updates and draws. Take-down runs the other way:
 * registrations are removed before the things are unlinked and deleted, so the schedule holds no
 * pointer to a deleted thing. Removal takes the manager's list lock, and a background thread hands
 * the removal of scheduled things to the main thread, whose frame may be walking the same lists.
 */
#include "gameapi/levels/LevelContainerSchedule.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/effects/objects/DecalManager.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/lights/EffectsManagerT.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <utility>

// Points at a thing without owning it. LevelContainer_DestroyThings sets it back to null when it
// deletes that thing.
BaseThing* gGameThing = nullptr;

// Only the kine creator receives noPhysics; for the other indexes it has no effect. Storing the
// result in the container and scheduling it is left to the caller, as EnterManager does.
EdClassManager* LevelContainer_CreateManager(int32_t index, LevelContainer* container, int32_t noPhysics)
{
    switch (index) {
    case kManagerSceneObject:
        return SceneObjectManager_Create(container);
    case kManagerKine:
        return KineManager_Create(container, noPhysics);
    case kManagerSoundObject:
        return SoundObjectManager_Create(container);
    case kManagerSceneNode:
        return SceneNodeManager_Create(container);
    case kManagerPostEffect:
        return PostEffectManager_Create(container);
    case kManagerRTL:
        return RTLManager_Create(container);
    case kManagerDynamicLight:
        return DynamicLightManager_Create(container);
    case kManagerAnimation:
        return AnimationManager_Create(container);
    case kManagerInstanceObject:
        return InstanceObjectManager_Create(container);
    case kManagerParticles:
        return ParticlesManager_Create(container);
    case kManagerParts:
        return PartsManager_Create(container);
    default:
        return nullptr;
    }
}

namespace {

// The start-up state is the framework thing; the frame's overlay is the framework's.
BaseThing* FrameThing(GameFramework* framework) { return framework ? &framework->frame.overlay : nullptr; }

// One thing may be registered several times in a list, so the walk goes on to the end after a
// match. The caller must hold the list lock, since nodes are freed here.
void RemoveFrom(ThingRegistrationList* list, BaseThing* thing)
{
    ThingRegistrationNode* node = list->first;
    while (node) {
        // Read before the node may be freed below.
        ThingRegistrationNode* next = node->next;
        if (node->registration && node->registration->thing == thing) {
            // At either end of the list the header takes the place of the missing neighbour.
            // Removing the sole node therefore leaves both first and last null.
            if (node->prev)
                node->prev->next = node->next;
            else
                list->first = node->next;
            if (node->next)
                node->next->prev = node->prev;
            else
                list->last = node->prev;
            --list->count;
            RyMemFree(0, node->registration);
            RyMemFree(0, node);
        }
        node = next;
    }
}

// Compares addresses of the link base, which is what the list stores. Detach uses it to call
// Unlink just on the list that really holds the container.
bool ListHolds(const CSListHeader<LevelContainer>& list, const LevelContainer* container)
{
    for (const CSListLinkBase* link = list.first; link; link = link->next)
        if (link == static_cast<const CSListLinkBase*>(container))
            return true;
    return false;
}

void SetPauseBits(LevelContainer* container, bool paused)
{
    // The setters take 1 for run and 0 for stop, the reverse of paused.
    LevelContainer::SetThingsBit1(container, paused ? 0 : 1);
    LevelContainer::SetThingsBit2(container, paused ? 0 : 1);
}

// Owner, thing list, then the schedule; a priority of -1 is not entered.
void Enter(LevelContainerManager* manager, LevelContainer* container, BaseThing* thing, int32_t update,
           std::initializer_list<std::pair<int32_t, int32_t>> draws)
{
    // Creators and lookups may give null, and such a thing is passed over entirely.
    if (!thing)
        return;
    // Ownership comes first and does not depend on the manager: without one, the thing still
    // belongs to the container and is destroyed with it.
    LevelContainer::AddThing(container, thing);
    if (!manager)
        return;
    // 0 is a valid id, so just negative values mean no update.
    if (update >= 0)
        FrameworkScheduler_AddUpdate(manager, thing, &update, 0);
    // Each pair is a stage and an id: {{7, 4000}, {0, 1200}} draws once in stage 7 and once in
    // stage 0.
    for (const auto& draw : draws)
        FrameworkScheduler_AddDraw(manager, thing, &draw.first, &draw.second, 0);
}

// Creates the manager, stores it in the container's slot for the index and enters it. The draw id
// applies to stage 0; a manager that draws in another stage has to call Enter itself. With 20 and
// -1, for example, it is updated at 20 and not drawn.
void EnterManager(LevelContainer* container, int32_t index, int32_t update, int32_t draw, int32_t noPhysics = 0)
{
    EdClassManager* manager = LevelContainer_CreateManager(index, container, noPhysics);
    if (!manager)
        return;
    LevelContainer_SetManager(container, index, manager);
    if (draw >= 0)
        Enter(gLevelContainerManager, container, manager, update, {{0, draw}});
    else
        Enter(gLevelContainerManager, container, manager, update, {});
}

} // namespace

namespace {
// Uses the same match as RemoveFrom but changes nothing, so a background thread can look without
// disturbing the lists. The list lock must be held.
bool Holds(const ThingRegistrationList& list, const BaseThing* thing)
{
    for (const ThingRegistrationNode* node = list.first; node; node = node->next)
        if (node->registration && node->registration->thing == thing)
            return true;
    return false;
}
} // namespace

void LevelContainerManager_RemoveThing(LevelContainerManager* manager, BaseThing* thing)
{
    if (!manager || !thing)
        return;
    if (RyBgProcIsThread()) {
        bool scheduled = false;
        {
            // This block ends the lock before the work is handed over, because the call on the
            // main thread locks the same mutex and could not go on while it is held here.
            std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
            // Registrations still waiting to be taken into the schedule are dropped at once, so a
            // thing that has no others needs no help from the main thread.
            LevelContainerManager_ForgetWaiting(manager, thing);
            scheduled = Holds(manager->process, thing);
            for (int stage = 0; stage < kRenderStageCount && !scheduled; ++stage)
                scheduled = Holds(manager->render[stage], thing);
        }
        // The main thread's frame may be at this very registration.
        if (scheduled) {
            // Lives on this thread's stack and is passed by address, so it has to stay in place
            // until the main thread has finished the call.
            std::pair<LevelContainerManager*, BaseThing*> removal{manager, thing};
            Framework_RunOnMainThread(
                [](void* arg) {
                    auto* r = static_cast<std::pair<LevelContainerManager*, BaseThing*>*>(arg);
                    LevelContainerManager_RemoveThing(r->first, r->second);
                },
                &removal);
        }
        return;
    }
    std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
    LevelContainerManager_ForgetWaiting(manager, thing);
    for (int stage = 0; stage < kRenderStageCount; ++stage)
        RemoveFrom(&manager->render[stage], thing);
    RemoveFrom(&manager->process, thing);
}

void LevelContainerManager_Detach(LevelContainerManager* manager, LevelContainer* container)
{
    if (!manager || !container)
        return;
    // A container has a single link and can be on one list at a time, which is why the functions
    // below detach it before they append it. Being on none of the three is allowed.
    for (CSListHeader<LevelContainer>* list : {&manager->containers, &manager->active, &manager->others}) {
        if (ListHolds(*list, container))
            list->Unlink(container);
    }
    SetPauseBits(container, true);
}

void LevelContainerManager_Activate(LevelContainerManager* manager, LevelContainer* container)
{
    if (!manager || !container)
        return;
    LevelContainerManager_Detach(manager, container);
    // The things a background load registered run from now on.
    LevelContainerManager_TakeWaiting(manager);
    // Detach has paused the things, so they start running with the SetPauseBits call that follows,
    // once the container is on its new list.
    manager->active.Append(container);
    SetPauseBits(container, false);
}

void LevelContainerManager_Deactivate(LevelContainerManager* manager, LevelContainer* container)
{
    if (!manager || !container)
        return;
    LevelContainerManager_Detach(manager, container);
    // The container keeps its things and their registrations here. The pause bits alone hold them
    // back, so Activate can bring it back without registering anything again.
    manager->others.Append(container);
    SetPauseBits(container, true);
}

void LevelContainerManager_Unload(LevelContainerManager* manager, LevelContainer* container)
{
    if (!manager || !container)
        return;
    // Afterwards the container is on no list, until Activate or Deactivate appends it.
    LevelContainerManager_Detach(manager, container);
    container->unsetWord = 0;
    LevelContainer_DestroyThings(container);
}

void LevelContainerManager_Destroy(LevelContainerManager* manager, LevelContainer** holder)
{
    if (!holder || !*holder)
        return;
    LevelContainer* container = *holder;
    // With a null manager this step does nothing, and the things and the container are still
    // destroyed.
    LevelContainerManager_Detach(manager, container);
    LevelContainer_DestroyThings(container);
    delete container;
    *holder = nullptr;
}

void LevelContainer_DestroyThings(LevelContainer* container)
{
    if (!container)
        return;
    LevelContainerManager* manager = gLevelContainerManager;
    // A full pass of its own, so that all registrations are gone before the first destructor runs.
    for (BaseThing* thing = container->things.First(); thing; thing = CSListHeader<BaseThing>::Next(thing))
        LevelContainerManager_RemoveThing(manager, thing);
    BaseThing* thing = container->things.First();
    // Unlink each thing before deleting it, so a destructor that looks at the
    // list never sees a freed thing.
    while (thing) {
        // Taken before the unlink and the delete, after which the thing's own link can no longer
        // be read.
        BaseThing* next = CSListHeader<BaseThing>::Next(thing);
        container->things.Unlink(thing);
        thing->owner = nullptr;
        if (thing == gGameThing)
            gGameThing = nullptr;
        // The container's shortcuts to its systems go with them.
        if (thing == static_cast<BaseThing*>(container->aiManager))
            container->aiManager = nullptr;
        if (thing == static_cast<BaseThing*>(container->effectsManager))
            container->effectsManager = nullptr;
        if (thing == static_cast<BaseThing*>(container->vfxThing))
            container->vfxThing = nullptr;
        if (thing == static_cast<BaseThing*>(container->decalManager))
            container->decalManager = nullptr;
        delete thing;
        thing = next;
    }
    container->things.first = nullptr;
    container->things.last = nullptr;
    container->things.count = 0;
}

// Needs the global container to exist already and does nothing without it. The order of the calls
// is not the order of updates: the ids decide that, so the cutscene thing at 10 comes before the
// framework thing at 12, although it is entered later.
void LevelContainer_CreateGlobalSystems(LevelContainerManager* manager)
{
    if (!manager || !manager->globalContainer)
        return;
    LevelContainer* global = manager->globalContainer;
    GameFramework* framework = gGameFramework;

    Enter(manager, global, &gFrameworkThing, 12, {{8, 5000}});
    // Without a framework FrameThing gives null, and Enter passes over it.
    Enter(manager, global, FrameThing(framework), 33, {{8, 5050}});
    Enter(manager, global, GlobalEffects_Instance(), 14, {{0, 900}, {3, 5400}});
    if (EdClassManager* kine = LevelContainer_CreateManager(kManagerKine, global, 1)) {
        LevelContainer_SetManager(global, kManagerKine, kine);
        // The global kine manager is owned by the container but gets neither an update nor a draw.
        Enter(manager, global, kine, -1, {});
    }
    Enter(manager, global, CutSceneThing_Instance(), 10, {});

    LevelContainer::CreateClassManagers(global);
}

void LevelContainer::CreateClassManagers(LevelContainer* container)
{
    if (!container)
        return;
    // The numbers are the update id and the stage 0 draw id. By update id, animation at 13 comes
    // first, then sound at 16, scene objects at 17, particles, parts, scene nodes and, at 25,
    // dynamic lights.
    EnterManager(container, kManagerSoundObject, 16, 1450);
    EnterManager(container, kManagerSceneObject, 17, 1500);
    EnterManager(container, kManagerSceneNode, 20, -1);
    EnterManager(container, kManagerDynamicLight, 25, -1);
    EnterManager(container, kManagerAnimation, 13, -1);
    EnterManager(container, kManagerParticles, 18, 1525);
    EnterManager(container, kManagerParts, 19, -1);
    EnterManager(container, kManagerRTL, -1, -1);
}

void LevelContainer::CreateSystems(void*, LevelContainer* container)
{
    if (!container)
        return;
    LevelContainerManager* manager = gLevelContainerManager;
    // Written out instead of using EnterManager because it draws in stage 7 as well as in stage 0.
    if (EdClassManager* kine = LevelContainer_CreateManager(kManagerKine, container, 0)) {
        LevelContainer_SetManager(container, kManagerKine, kine);
        Enter(manager, container, kine, 15, {{7, 4000}, {0, 1200}});
    }
    if (AIManager* ai = AIManager_Attach(container))
        Enter(manager, container, ai, 21, {{0, 1300}});
    // With effects switched off, the container gets neither a VfxThing nor a decal manager, so
    // their shortcuts cannot be taken for granted.
    if (Framework_VfxOn()) {
        auto* vfx = new VfxThing(container);
        if (vfx) {
            vfx->set = VfxSet_Create();
            Enter(manager, container, vfx, 35, {{0, 1675}, {7, 4050}});
            VfxThing_Restart(vfx);
        }
        if (auto* decals = new DecalManager(container))
            Enter(manager, container, decals, 22, {{0, 1350}});
    }
    if (auto* effects = new EffectsManagerT) {
        // Registered with both passes off, so the effects stay still until Activate clears the
        // pause bits of the whole container.
        effects->thingFlags = kThingNoProcess | kThingNoRender;
        container->effectsManager = effects;
        Enter(manager, container, effects, 23, {{0, 1400}, {6, 5200}});
    }
    EnterManager(container, kManagerPostEffect, -1, -1);
    // Shares update id 17 with the scene object manager. Equal ids keep the order in which they
    // are entered, so this one goes first here.
    EnterManager(container, kManagerInstanceObject, 17, -1);
    CreateClassManagers(container);
}

// Makes one manager for each index that LevelContainer_CreateManager knows, without the AI,
// effects and decal systems that CreateSystems adds.
void LevelContainer::CreateAllClassManagers(LevelContainer* container)
{
    if (!container)
        return;
    // Passes noPhysics as 1 and leaves the manager out of the schedule, where CreateSystems passes
    // 0 and gives it an update and two draws.
    EnterManager(container, kManagerKine, -1, -1, 1);
    EnterManager(container, kManagerSoundObject, 16, 1450);
    EnterManager(container, kManagerSceneObject, 17, 1500);
    EnterManager(container, kManagerSceneNode, 20, -1);
    EnterManager(container, kManagerDynamicLight, 25, -1);
    EnterManager(container, kManagerAnimation, 13, -1);
    EnterManager(container, kManagerRTL, -1, -1);
    EnterManager(container, kManagerParticles, 18, 1525);
    EnterManager(container, kManagerParts, 19, -1);
    EnterManager(container, kManagerPostEffect, -1, -1);
    EnterManager(container, kManagerInstanceObject, 17, -1);
}
