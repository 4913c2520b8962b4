/*
 * Keeps the loaded level containers and runs their things through sorted registration lists, one
 * for the process pass and one per render stage. Registrations go straight into a list on the main
 * thread, or into a waiting queue on the background thread until LevelContainerManager_TakeWaiting
 * moves them over; one mutex guards both. Start-up makes the two base containers and fills the
 * lists, the view callbacks walk one stage's list at a time, and the take-down reverses the
 * start-up. Events go past the lists, directly to the things of each container.
 * gCurrentLevelContainer names the container being served during a walk.
 */
#include "gameapi/levels/LevelContainerManager.h"

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/ryview.h"

#include <algorithm>
#include <mutex>
#include <vector>

// Set by the constructor to the newest manager; a destructor clears it only while it still points
// to the manager being destroyed.
LevelContainerManager* gLevelContainerManager = nullptr;

namespace {

// Holds id and stage by value, because the callers' pointers need only last for the call. The
// thing is held by pointer, so it must outlive the entry or be dropped with
// LevelContainerManager_ForgetWaiting.
struct WaitingRegistration {
    LevelContainerManager* manager;
    BaseThing* thing;
    int32_t stage; // -1 the process pass
    int32_t id;
    int32_t parameter;
};

// One queue serves all managers, which is why each entry names its own.
struct HandOver {
    std::mutex lock;
    std::vector<WaitingRegistration> waiting;
};

// A function-local static is built on first use, so a registration made during static
// initialisation already finds the lock and the queue.
HandOver& Hand()
{
    static HandOver hand;
    return hand;
}

} // namespace

// The mutex is not recursive: code that holds it must not call AddProcessThing, AddRenderThing or
// LevelContainerManager_Schedules, which lock it themselves.
std::mutex& LevelContainerManager_ListLock() { return Hand().lock; }

// A null thing drops everything the manager has waiting. It takes no lock itself, since the
// destructor and LevelContainerManager_TakeWaiting call it with the lock already held.
void LevelContainerManager_ForgetWaiting(LevelContainerManager* manager, const BaseThing* thing)
{
    std::vector<WaitingRegistration>& waiting = Hand().waiting;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const WaitingRegistration& w) {
                                     return w.manager == manager && (!thing || w.thing == thing);
                                 }),
                  waiting.end());
}

LevelContainerManager::LevelContainerManager() : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    gLevelContainerManager = this;
}

// Frees the nodes and registrations but not the things, which the lists only point to. The list is
// left empty and usable.
static void FreeRegistrations(ThingRegistrationList* list)
{
    ThingRegistrationNode* node = list->first;
    while (node) {
        // Read before the node is freed, as the link lives inside it.
        ThingRegistrationNode* next = node->next;
        RyMemFree(0, node->registration);
        RyMemFree(0, node);
        node = next;
    }
    list->first = nullptr;
    list->last = nullptr;
    list->count = 0;
}

LevelContainerManager::~LevelContainerManager()
{
    // Only the manager embedded in the framework takes itself off the framework's listener list;
    // one built elsewhere leaves that list alone.
    if (gGameFramework && &gGameFramework->levelContainers == this) {
        FrameworkListenerList_Remove(&gGameFramework->listeners, this);
        FrameworkEventRegistry_RemoveListener(this, this);
    }
    {
        // The inner scope releases the lock before the containers are deleted below.
        std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
        LevelContainerManager_ForgetWaiting(this, nullptr);
        for (int stage = kRenderStageCount - 1; stage >= 0; --stage)
            FreeRegistrations(&render[stage]);
        FreeRegistrations(&process);
    }
    if (gLevelContainerManager == this)
        gLevelContainerManager = nullptr;
    // The two containers the start-up made through the framework's slots 8
    // and 9 go with the manager.
    for (LevelContainer** container : {&globalContainer, &systemContainer}) {
        if (!*container)
            continue;
        for (CSListHeader<LevelContainer>* list : {&containers, &active, &others})
            for (LevelContainer* c = list->First(); c; c = CSListHeader<LevelContainer>::Next(c))
                if (c == *container) {
                    // The walk stops right after the unlink, so it does not step on from a link
                    // that was just cut.
                    list->Unlink(c);
                    break;
                }
        delete *container;
        *container = nullptr;
    }
}

// The caller holds the list lock. The result is false, with the list unchanged, when either
// allocation fails, because nothing is linked before both have succeeded.
static bool InsertRegistration(ThingRegistrationList* list, BaseThing* thing, int32_t id, int32_t parameter)
{
    auto* registration = static_cast<ThingRegistration*>(
        RyMemAlloc(0, sizeof(ThingRegistration), alignof(ThingRegistration), "ThingRegistration"));
    auto* node = static_cast<ThingRegistrationNode*>(
        RyMemAlloc(0, sizeof(ThingRegistrationNode), alignof(ThingRegistrationNode), "ThingRegistration"));
    if (!registration || !node) {
        RyMemFree(0, registration);
        RyMemFree(0, node);
        return false;
    }
    registration->thing = thing;
    registration->id = id;
    registration->parameter = parameter;
    node->registration = registration;

    // Passing over equal ids keeps things with the same id in the order they were registered:
    // adding 5 to the ids 4, 5, 5, 8 stops at 8 and lands behind the second 5.
    ThingRegistrationNode* before = list->first;
    while (before && before->registration->id <= id)
        before = before->next;
    node->next = before;
    // With no greater id the node goes behind the last one. In an empty list that is null too, so
    // the node becomes both first and last.
    node->prev = before ? before->prev : list->last;
    if (node->prev)
        node->prev->next = node;
    else
        list->first = node;
    if (before)
        before->prev = node;
    else
        list->last = node;
    ++list->count;
    return true;
}

// Off the main thread the registration waits for the main thread to take it in.
static bool Register(LevelContainerManager* manager, ThingRegistrationList* list, BaseThing* thing, int32_t stage,
                     int32_t id, int32_t parameter)
{
    std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
    // True here means queued, not yet inserted: the walks do not see the thing until
    // LevelContainerManager_TakeWaiting has run.
    if (RyBgProcIsThread()) {
        Hand().waiting.push_back({manager, thing, stage, id, parameter});
        return true;
    }
    return InsertRegistration(list, thing, id, parameter);
}

bool LevelContainerManager::AddProcessThing(BaseThing* thing, const int32_t* id, int32_t parameter)
{
    // Stage -1 marks the process pass should the registration have to wait; a null id counts as 0.
    return Register(this, &process, thing, -1, id ? *id : 0, parameter);
}

bool LevelContainerManager::AddRenderThing(BaseThing* thing, const int32_t* stage, const int32_t* id,
                                           int32_t parameter)
{
    // A null stage means stage 0. The range is tested before the array is indexed, so stage 9 or
    // -1 gives false and registers nothing.
    const int32_t index = stage ? *stage : 0;
    if (index < 0 || index >= kRenderStageCount)
        return false;
    return Register(this, &render[index], thing, index, id ? *id : 0, parameter);
}

void LevelContainerManager_TakeWaiting(LevelContainerManager* manager)
{
    if (!manager || RyBgProcIsThread())
        return;
    std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
    std::vector<WaitingRegistration>& waiting = Hand().waiting;
    // Taken in queue order, so waiting things with equal ids keep the order of their calls.
    // InsertRegistration is called directly because the lock is already held.
    for (const WaitingRegistration& w : waiting)
        if (w.manager == manager)
            InsertRegistration(w.stage < 0 ? &manager->process : &manager->render[w.stage], w.thing, w.id,
                               w.parameter);
    LevelContainerManager_ForgetWaiting(manager, nullptr);
}

// Tells by the owner of each registered thing. Registrations still waiting in the queue are not
// counted.
bool LevelContainerManager_Schedules(LevelContainerManager* manager, const LevelContainer* container)
{
    if (!manager || !container)
        return false;
    std::lock_guard<std::mutex> hold(LevelContainerManager_ListLock());
    auto holds = [&](const ThingRegistrationList& list) {
        for (const ThingRegistrationNode* node = list.first; node; node = node->next)
            if (node->registration->thing && node->registration->thing->owner == container)
                return true;
        return false;
    };
    if (holds(manager->process))
        return true;
    for (const ThingRegistrationList& list : manager->render)
        if (holds(list))
            return true;
    return false;
}

bool LevelContainerManager::IsActive(const LevelContainer* container) const
{
    // Compares link addresses without reading the container, so a null container simply gives
    // false.
    for (const CSListLinkBase* link = active.first; link; link = link->next)
        if (link == static_cast<const CSListLinkBase*>(container))
            return true;
    return false;
}

// Every thing gets the event even after one has returned 0; the result is 0 if at least one did.
static int32_t ForwardToThings(LevelContainer* container, uint32_t type, FrameworkEventData* event)
{
    int32_t result = 1;
    BaseThing* thing = container->things.First();
    while (thing) {
        // Fetched before the handler runs, so a thing may unlink itself while handling the event.
        // The following thing must stay in the list.
        BaseThing* next = CSListHeader<BaseThing>::Next(thing);
        if (!thing->HandleThingEvent(type, event))
            result = 0;
        thing = next;
    }
    return result;
}

int32_t LevelContainerManager::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    // The system container comes first, takes events whatever their container filter, and has no
    // say in the result.
    if (systemContainer)
        ForwardToThings(systemContainer, type, event);

    LevelContainer* saved = gCurrentLevelContainer;
    int32_t filter = -1;
    // Only event types with this bit carry a container id, so the cast is made for them alone.
    if (type & kEventContainerBit)
        filter = static_cast<ThingEventData*>(event)->container;

    int32_t result = 1;
    CSListHeader<LevelContainer>* lists[] = {&active, &others};
    for (CSListHeader<LevelContainer>* list : lists) {
        LevelContainer* container = list->First();
        while (container) {
            LevelContainer* next = CSListHeader<LevelContainer>::Next(container);
            // An id of -1 on either side matches everything: an event for container 3 reaches
            // containers with id 3 or -1 and skips id 4.
            if (filter == -1 || container->id == -1 || container->id == filter) {
                gCurrentLevelContainer = container;
                if (!ForwardToThings(container, type, event))
                    result = 0;
            }
            container = next;
        }
    }
    gCurrentLevelContainer = saved;
    return result;
}

void LevelContainerManager_RegisterFrameworkThings(LevelContainerManager* manager, LevelContainer* container)
{
    GameFramework* framework = gGameFramework;
    if (!framework)
        return;
    struct Registration {
        int32_t stage; // -1 the process pass
        int32_t id;
    };
    // The owner is set before the passes are added, since the render walk and
    // LevelContainerManager_Schedules judge a thing by its owner.
    auto add = [&](BaseThing* thing, std::initializer_list<Registration> registrations) {
        LevelContainer::AddThing(container, thing);
        for (const Registration& r : registrations) {
            if (r.stage < 0)
                manager->AddProcessThing(thing, &r.id, 0);
            else
                manager->AddRenderThing(thing, &r.stage, &r.id, 0);
        }
    };
    // A thing may be listed several times and receives the matching id on each call. In stage 8
    // the ids give the order: sound 1950, screen grab 5501, impose 5650, the GUI thing 5650,
    // screen grab 5651. The two at 5650 run in the order they are added here, so swapping those
    // lines swaps their drawing.
    add(&framework->impose, {{-1, 4}, {8, 5650}});
    add(&gLevelEditor, {{-1, 5}, {-1, 32}, {0, 1800}, {0, 1850}, {4, 2500}, {5, 2600}, {7, 4200}});
    add(&framework->screenGrab, {{8, 5501}, {8, 5651}});
    if (framework->options.GUIThingFlag() && gGameGUIThing)
        add(gGameGUIThing, {{-1, 6}, {8, 5650}});
    add(&framework->apiMenuFlow, {{-1, 7}});
    if (framework->options.SoundThingFlag() && framework->soundInterface)
        add(SoundInterface_AsThing(framework->soundInterface), {{-1, 8}, {0, 1950}, {8, 1950}});
}

void LevelContainerManager_Startup(LevelContainerManager* manager)
{
    GameFramework* framework = gGameFramework;
    if (!framework)
        return;
    // A framework started again keeps the containers it made: new ones would orphan the first and list
    // the manager twice.
    if (manager->systemContainer || manager->globalContainer)
        return;
    manager->systemContainer = framework->CreateSystemContainer();
    manager->globalContainer = framework->CreateGlobalContainer();
    if (manager->systemContainer)
        LevelContainerManager_RegisterFrameworkThings(manager, manager->systemContainer);
    LevelContainer_CreateGlobalSystems(manager);
    // Copied only after the global systems exist. The take-down later compares these pointers with
    // the things the container still holds.
    if (LevelContainer* global = manager->globalContainer)
        for (int32_t i = 0; i < LevelContainerManager::kGlobalManagerSlots; ++i)
            manager->globalManagers[i] = LevelContainer_GetManager(global, i);
    for (LevelContainer* container : {manager->systemContainer, manager->globalContainer}) {
        if (!container)
            continue;
        LevelContainer::SetThingsBit1(container, 1);
        LevelContainer::SetThingsBit2(container, 1);
    }
    // Only "Global" joins the active list: HandleEvent already serves the system container
    // separately, and listing it as well would deliver each event twice.
    if (manager->globalContainer)
        manager->active.Append(manager->globalContainer);
    // Comes last, so no event arrives through this list before both containers are set up.
    CMListBase::PushBack(&framework->listeners, static_cast<IFrameworkEventListener*>(manager));
}

namespace {

void DeleteGlobalManagers(LevelContainerManager* manager)
{
    LevelContainer* global = manager->globalContainer;
    for (int32_t i = 0; i < LevelContainerManager::kGlobalManagerSlots; ++i) {
        EdClassManager* made = manager->globalManagers[i];
        // Cleared before any test, so a repeated call finds nothing to delete.
        manager->globalManagers[i] = nullptr;
        if (!made || !global)
            continue;
        // Only a manager still among the container's things is alive: the
        // container's own take-down deletes the things it holds.
        bool held = false;
        // Compares pointers only, because the recorded manager may already be deleted and must not
        // be read until it is found here.
        for (BaseThing* thing = global->things.First(); thing && !held; thing = CSListHeader<BaseThing>::Next(thing))
            held = thing == made;
        if (!held)
            continue;
        // Its passes, list link and owner go before the delete, so that no list is left pointing
        // to freed memory.
        LevelContainerManager_RemoveThing(manager, made);
        global->things.Unlink(made);
        made->owner = nullptr;
        if (LevelContainer_GetManager(global, i) == made)
            LevelContainer_SetManager(global, i, nullptr);
        delete made;
    }
}

} // namespace

void LevelContainerManager_TakeDown(LevelContainerManager* manager)
{
    if (!manager)
        return;
    // Has to run while the global container still exists, as its thing list decides which managers
    // are alive.
    DeleteGlobalManagers(manager);
    for (LevelContainer** holder : {&manager->globalContainer, &manager->systemContainer}) {
        LevelContainer* container = *holder;
        if (!container)
            continue;
        // The framework's own things and the global systems outlive the
        // containers: they only lose their passes and their owner.
        for (BaseThing* thing = container->things.First(); thing; thing = CSListHeader<BaseThing>::Next(thing))
            LevelContainerManager_RemoveThing(manager, thing);
        // Starts from the first thing each time because unlinking changes the list. Once it is
        // empty, deleting the container cannot delete the framework's things.
        while (BaseThing* thing = container->things.First()) {
            container->things.Unlink(thing);
            thing->owner = nullptr;
        }
        for (CSListHeader<LevelContainer>* list : {&manager->containers, &manager->active, &manager->others})
            for (LevelContainer* c = list->First(); c; c = CSListHeader<LevelContainer>::Next(c))
                if (c == container) {
                    list->Unlink(c);
                    break;
                }
        delete container;
        *holder = nullptr;
    }
    if (gGameFramework && &gGameFramework->levelContainers == manager)
        FrameworkListenerList_Remove(&gGameFramework->listeners, manager);
}

void LevelContainerManager_RenderStage(LevelContainerManager* manager, int32_t stage, ThingRenderData* data)
{
    if (stage < 0 || stage >= kRenderStageCount)
        return;
    GameFramework* framework = gGameFramework;
    // Read once, so the whole stage is drawn under the same page state even if a thing changes it.
    const bool imposed = framework && framework->impose.current;
    LevelContainer* saved = gCurrentLevelContainer;
    for (ThingRegistrationNode* node = manager->render[stage].first; node; node = node->next) {
        ThingRegistration* registration = node->registration;
        BaseThing* thing = registration->thing;
        // Written again for each thing, so a pause set by one thing's Render is seen by the next.
        if (framework)
            data->paused = framework->frame.paused;
        // With data for container 2, things owned by container 2, by a container with id -1 or by
        // none are drawn, and those of container 3 are skipped.
        if (data->container != -1 && thing->owner && thing->owner->id != -1 && thing->owner->id != data->container)
            continue;
        if (imposed && !(thing->thingFlags & kThingRunsUnderPages))
            continue;
        if (thing->thingFlags & kThingNoRender)
            continue;
        gCurrentLevelContainer = thing->owner;
        // The next node is read after this returns, so a Render must not remove its own
        // registration.
        thing->Render(data, &registration->id, registration->parameter);
        gCurrentLevelContainer = nullptr;
    }
    gCurrentLevelContainer = saved;
}

void LevelContainerManager_RenderStageCallback(uintptr_t stage)
{
    // The word is unsigned and tested at full width before it is narrowed, so a negative stage
    // cast to it is rejected as too large.
    if (!gLevelContainerManager || stage >= static_cast<uintptr_t>(kRenderStageCount))
        return;
    // Stands in when the frame has published no render data; it lives until the walk returns.
    ThingRenderData quiet;
    ThingRenderData* data = gCurrentThingRenderData ? gCurrentThingRenderData : &quiet;
    LevelContainerManager_RenderStage(gLevelContainerManager, static_cast<int32_t>(stage), data);
}

SplitScreenView* FrameworkThings_FindSceneView(VirtualSplitScreen* s, int32_t engineView, bool* perView)
{
    *perView = false;
    if (!s || s->mode != 2 || s->layout == kSplitLayoutNoSceneViews)
        return nullptr;
    // A slot without a view record (or one past the player views) counts
    // as not split off.
    bool weighted = false;
    for (int32_t k = 0; k < 2; ++k)
        if (SplitScreenView* v = VirtualSplitScreen_GetSlotView(s, k))
            weighted = weighted || v->splitWeight != 0.0f;
    if (!weighted)
        return nullptr;
    *perView = true;
    // Each slot is followed through its playerSlot: if slot 0 links to 1, the view of slot 1 is
    // tested first. Without a match the view of the second link is returned, and if that is null
    // the caller draws no scene.
    SplitScreenView* second = nullptr;
    for (int32_t k = 0; k < 2; ++k) {
        SplitScreenView* v = VirtualSplitScreen_GetSlotView(s, s->slots[k].playerSlot);
        if (v && v->engineView == engineView)
            return v;
        if (k == 1)
            second = v;
    }
    return second;
}

void FrameworkThings_DrawLevelScene()
{
    auto* scene = static_cast<RySceneRecord*>(Framework_GetLevelScene());
    if (!scene)
        return;
    bool perView = false;
    SplitScreenView* view = FrameworkThings_FindSceneView(Framework_GetSplitScreen(), ryCurrentView, &perView);
    if (!perView) {
        // The framework's camera of the current view made current inside the
        // view's pass: the view's first camera of the frame lists its lights,
        // so the scene's instances are sorted into their shadow passes.
        if (GameFramework* framework = gGameFramework)
            if (RYCAMERA* camera = GameFramework_GetViewCamera(framework, framework->currentView)) {
                // The camera is set from a local copy, so the framework's own record is not the
                // one handed over.
                RYCAMERA copy = *camera;
                RyCameraSet(&ryFrameState, &copy, 0);
            }
        RyDrawScene(scene);
        return;
    }
    if (!view)
        return;
    // Copied by value before the view's camera replaces it, so that it can be put back after the
    // scene.
    RYCAMERA saved = ryFrameState.currentCamera;
    RyViewportSet(view->screenPoints[0][0], view->screenPoints[0][1], 1.0f, 1.0f, 0);
    RyCameraSet(&ryFrameState, &view->camera, 0);
    RyDrawScene(scene);
    RyCameraSet(&ryFrameState, &saved, 0);
}

void LevelContainerManager_SceneStageCallback(uintptr_t stage)
{
    // The scene is drawn before the stage's things. The walk runs even when there is no scene or
    // no view for it.
    FrameworkThings_DrawLevelScene();
    LevelContainerManager_RenderStageCallback(stage);
}

void LevelContainerManager_FullScreenStageCallback(uintptr_t stage)
{
    RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
    // Without a framework or a view camera the walk goes on with the camera already set.
    if (GameFramework* framework = gGameFramework)
        if (RYCAMERA* camera = GameFramework_GetViewCamera(framework, framework->currentView))
            RyCameraSet(&ryFrameState, camera, 0);
    LevelContainerManager_RenderStageCallback(stage);
}

namespace {

// A view hands each pass callback word 0: each stage has its own entry.
template <int32_t Stage>
void SceneStage(uintptr_t)
{
    LevelContainerManager_SceneStageCallback(Stage);
}
template <int32_t Stage>
void RenderStage(uintptr_t)
{
    LevelContainerManager_RenderStageCallback(Stage);
}

// Indexed by pass, so each entry's template argument has to equal its position. Stages 0 and 5
// draw the level scene before their things.
const SplitScreenPassCallback kViewStages[RY_VIEW_PASSES] = {
    SceneStage<0>,  RenderStage<1>, RenderStage<2>, RenderStage<3>, RenderStage<4>,
    SceneStage<5>,  RenderStage<6>, RenderStage<7>, RenderStage<8>,
};

} // namespace

void FrameworkThings_SelectViews()
{
    // The table has static storage, so its entries stay valid for passes that run after this call.
    VirtualSplitScreen_SelectViews(Framework_GetSplitScreen(), ryViewTable[0].clearColour, kViewStages);
}
