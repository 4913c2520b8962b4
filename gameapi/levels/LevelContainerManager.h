#pragma once

// The framework member that keeps the loaded level containers and the things
// registered for the process pass and the nine render stages, and forwards
// events to the things of the containers.

#include "gameapi/framework/CSList.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cstdint>
#include <mutex>

class BaseThing;
class GameFramework;
class EdClassManager;
class LevelContainer;

constexpr int kRenderStageCount = 9;

// A thing registered for a pass: the id it receives and a parameter.
struct ThingRegistration {
    BaseThing* thing;
    int32_t id;
    int32_t parameter;
};

struct ThingRegistrationNode {
    ThingRegistrationNode* next;
    ThingRegistrationNode* prev;
    ThingRegistration* registration;
};

// Nodes kept in ascending order of the registration id.
struct ThingRegistrationList {
    ThingRegistrationNode* first = nullptr;
    ThingRegistrationNode* last = nullptr;
    uint32_t count = 0;
};

class LevelContainerManager : public IFrameworkEventListener {
public:
    LevelContainerManager();
    ~LevelContainerManager() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    // Inserts in front of the first registration with a greater id; false
    // when memory ran out or the stage is outside 0 to 8.
    bool AddProcessThing(BaseThing* thing, const int32_t* id, int32_t parameter);
    bool AddRenderThing(BaseThing* thing, const int32_t* stage, const int32_t* id, int32_t parameter);
    bool AddUpdate(BaseThing* thing, const int32_t* id, int32_t parameter)
    {
        return AddProcessThing(thing, id, parameter);
    }
    bool AddRenderStage(BaseThing* thing, const int32_t* stage, const int32_t* id, int32_t parameter)
    {
        return AddRenderThing(thing, stage, id, parameter);
    }
    // Whether the container is in the active list.
    bool IsActive(const LevelContainer* container) const;

    LevelContainer* systemContainer = nullptr;
    LevelContainer* globalContainer = nullptr;
    CSListHeader<LevelContainer> containers;
    CSListHeader<LevelContainer> active;
    CSListHeader<LevelContainer> others;
    ThingRegistrationList process;
    ThingRegistrationList render[kRenderStageCount];
    // The class managers the start-up made for "Global", by manager index,
    // for the take-down.
    static constexpr int32_t kGlobalManagerSlots = 32;
    EdClassManager* globalManagers[kGlobalManagerSlots] = {};
};

// The framework's manager while it exists.
extern LevelContainerManager* gLevelContainerManager;

inline bool FrameworkScheduler_AddUpdate(LevelContainerManager* manager, BaseThing* thing, const int32_t* id,
                                         int32_t parameter)
{
    return manager->AddProcessThing(thing, id, parameter);
}
inline bool ThingScheduler_AddUpdate(LevelContainerManager* manager, BaseThing* thing, const int32_t* id,
                                     int32_t parameter)
{
    return manager->AddProcessThing(thing, id, parameter);
}
inline bool FrameworkScheduler_AddDraw(LevelContainerManager* manager, BaseThing* thing, const int32_t* stage,
                                       const int32_t* id, int32_t parameter)
{
    return manager->AddRenderThing(thing, stage, id, parameter);
}
inline bool ThingScheduler_AddRender(LevelContainerManager* manager, BaseThing* thing, const int32_t* stage,
                                     const int32_t* id, int32_t parameter)
{
    return manager->AddRenderThing(thing, stage, id, parameter);
}

// The process and render lists belong to the main thread, whose frame walks
// them without a lock. A registration made on the background-process thread
// waits until the main thread takes it in: at its safe point while no
// background job runs, or when a container is activated.
void LevelContainerManager_TakeWaiting(LevelContainerManager* manager);
// Held for every change to the lists, and for the background thread's reads of them.
std::mutex& LevelContainerManager_ListLock();
// Drops the thing's waiting registrations; the caller holds the list lock.
void LevelContainerManager_ForgetWaiting(LevelContainerManager* manager, const BaseThing* thing);
// Whether the lists hold a registration of one of the container's things.
bool LevelContainerManager_Schedules(LevelContainerManager* manager, const LevelContainer* container);

// Start-up: the "System" and "Global" containers from the framework's
// slots 8 and 9, the framework's own things, the global systems, both
// containers enabled, "Global" active, the manager listening.
void LevelContainerManager_Startup(LevelContainerManager* manager);
// Undoes the start-up: the class managers it made for "Global" that are
// still among its things are deleted, every thing of both containers loses
// its registrations and its container, the containers go and the manager
// stops listening. Whoever ran the start-up and ends before the process
// calls it (the program leaves them to the process's end); a second call
// finds nothing.
void LevelContainerManager_TakeDown(LevelContainerManager* manager);
inline void LevelContainerManager_StartUp(LevelContainerManager* manager)
{
    LevelContainerManager_Startup(manager);
}
// Registers the framework's own things with the container.
void LevelContainerManager_RegisterFrameworkThings(LevelContainerManager* manager, LevelContainer* container);

// The walk of one render stage (slot 5 of each thing, under the container,
// impose and flag tests of the process pass).
void LevelContainerManager_RenderStage(LevelContainerManager* manager, int32_t stage, ThingRenderData* data);
// The same walk as a view's stage callback (its word is the stage), over the
// global manager with the render data the frame published.
void LevelContainerManager_RenderStageCallback(uintptr_t stage);
// The framework's name of the stage walk.
inline void FrameworkThings_DrawStage(LevelContainerManager* manager, int32_t stage, ThingRenderData* data)
{
    LevelContainerManager_RenderStage(manager, stage, data);
}

// The framework's draw passes: stages 0 and 5 draw the level scene first
// (once per player view while the screen is split), stages 7 and 8 also
// have full-screen forms that reset the viewport and camera first.
struct VirtualSplitScreen;
struct SplitScreenView;
// The view the level scene is drawn from in split mode, for the engine view
// being drawn: the view of the slot each player slot links to whose engine
// view matches, else the second slot's. Null with `perView` clear when the
// scene is drawn once with the current camera (no split, layout 3, both
// split weights 0); null with `perView` set when the scene is not drawn.
SplitScreenView* FrameworkThings_FindSceneView(VirtualSplitScreen* s, int32_t engineView, bool* perView);
// The level scene as stage 0 and 5 draw it.
void FrameworkThings_DrawLevelScene();
// View stage callbacks (the word is the stage): the scene then the walk;
// the full-screen viewport and the current view's camera then the walk.
void LevelContainerManager_SceneStageCallback(uintptr_t stage);
void LevelContainerManager_FullScreenStageCallback(uintptr_t stage);
inline void FrameworkThings_DrawStage0() { LevelContainerManager_SceneStageCallback(0); }
inline void FrameworkThings_DrawStage5() { LevelContainerManager_SceneStageCallback(5); }
inline void FrameworkThings_DrawStage4() { LevelContainerManager_RenderStageCallback(4); }
inline void FrameworkThings_DrawStage6() { LevelContainerManager_RenderStageCallback(6); }
inline void FrameworkThings_DrawStage7() { LevelContainerManager_RenderStageCallback(7); }
inline void FrameworkThings_DrawStage8() { LevelContainerManager_RenderStageCallback(8); }
inline void FrameworkThings_DrawStage7FullScreen() { LevelContainerManager_FullScreenStageCallback(7); }
inline void FrameworkThings_DrawStage8FullScreen() { LevelContainerManager_FullScreenStageCallback(8); }
// The engine views of this frame (once per frame, from the game thing's
// update): view 0 clears, the player views draw the stages above.
void FrameworkThings_SelectViews();

// Creates the global systems of the containers (class managers and their
// things); run by the start-up after the framework's own registrations.
void LevelContainer_CreateGlobalSystems(LevelContainerManager* manager);
