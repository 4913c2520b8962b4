#pragma once

// One loaded unit of the game world ("System", "Global" or a level): its
// things, its class managers and its own listener list.

#include "gameapi/framework/CSList.h"
#include "gameapi/levels/LevelContainerItem.h"

#include <cstdint>

class AIManager;
class BaseThing;
class EdClassManager;
class IFrameworkEventListener;

class LevelContainer : public CSListLink<LevelContainer> {
public:
    static constexpr int kNameCapacity = 256;

    LevelContainer(const char* name, void* owner);
    LevelContainer(const LevelContainer&) = delete;
    LevelContainer& operator=(const LevelContainer&) = delete;
    virtual ~LevelContainer();

    // Makes the container the thing's owner and appends it to the thing list.
    static void AddThing(LevelContainer* container, BaseThing* thing);
    // Clear bit 1 (process), resp. bit 2 (render), of every thing when
    // enable is non-zero, set it otherwise.
    static void SetThingsBit1(LevelContainer* container, int32_t enable);
    static void SetThingsBit2(LevelContainer* container, int32_t enable);
    static AIManager* GetAIManager(LevelContainer* container);
    // The class managers of a container, created and scheduled in order; the
    // second form also makes a physics manager without a physics scene, the
    // post-effect and the instance-object managers.
    static void CreateClassManagers(LevelContainer* container);
    static void CreateAllClassManagers(LevelContainer* container);
    // A level container's framework things in their fixed order (physics,
    // AI, placed effects, post effects, instance objects, sound), then its
    // class managers.
    static void CreateSystems(void* unused, LevelContainer* container);

    uint32_t unsetWord = 0;
    char name[kNameCapacity] = {};
    CSListHeader<BaseThing> things;
    int32_t id = 0;
    void* owner = nullptr;
    // Manager pointers.
    AIManager* aiManager = nullptr;
    void* soundManager = nullptr;
    // The holder of the animated scene items the frame steps.
    CSListHeader<LevelContainerItem> animatedItems;
    // Class managers by index; the class system uses up to 32.
    void* managers[32] = {};
    CMList<IFrameworkEventListener> listeners;
    // The effect systems the container's set-up makes (null until then).
    class VfxThing* vfxThing = nullptr;
    class DecalManager* decalManager = nullptr;
    class EffectsManagerT* effectsManager = nullptr;
};

LevelContainer* LevelContainer_Create(const char* name, void* owner);
// The container's manager at a manager index; null when it has none.
EdClassManager* LevelContainer_GetManager(LevelContainer* container, int32_t index);
// Stores a manager at its index; false when the container's table has no such entry.
bool LevelContainer_SetManager(LevelContainer* container, int32_t index, EdClassManager* manager);

// Make the container the thing's owner, then register with the global
// level container manager (id, parameter; stage for the render form).
void LevelContainer_AddProcessThing(LevelContainer* container, BaseThing* thing, const int32_t* id, int32_t parameter);
void LevelContainer_AddRenderThing(LevelContainer* container, BaseThing* thing, const int32_t* stage,
                                   const int32_t* id, int32_t parameter);
inline void LevelContainer_ScheduleUpdate(LevelContainer* container, BaseThing* thing, const int32_t* id,
                                          int32_t parameter)
{
    LevelContainer_AddProcessThing(container, thing, id, parameter);
}
inline void LevelContainer_ScheduleRender(LevelContainer* container, BaseThing* thing, const int32_t* stage,
                                          const int32_t* id, int32_t parameter)
{
    LevelContainer_AddRenderThing(container, thing, stage, id, parameter);
}
