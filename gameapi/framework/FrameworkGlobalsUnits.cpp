// The units built before the framework unit: the framework object's unit
// and the game thing's unit, each in its own storage, built once by its
// initialiser and destroyed at exit in the reverse order of building.

#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/levels/LevelContainerManager.h"

#include <cstdlib>
#include <new>

namespace {

template <class T>
struct UnitStorage {
    alignas(T) unsigned char bytes[sizeof(T)] = {};
    T* object = nullptr;
    bool exitRegistered = false;

    bool Build(int32_t flag, int32_t priority, void (*destroy)())
    {
        if (flag != 1 || priority != 0xFFFF || object)
            return false;
        object = new (bytes) T();
        if (!exitRegistered) {
            exitRegistered = true;
            std::atexit(destroy);
        }
        return true;
    }

    void Destroy()
    {
        if (!object)
            return;
        object->~T();
        object = nullptr;
    }
};

// Constant-initialised: the framework unit's static initialiser may build
// them before this file's dynamic initialisation would run.
constinit UnitStorage<ThingEventData> s_thingEventData;
constinit UnitStorage<KuboGameThing> s_gameThing;

} // namespace

void FrameworkObjectGlobals_Initialise(int32_t flag, int32_t priority)
{
    s_thingEventData.Build(flag, priority, FrameworkObjectGlobals_Destroy);
}

void FrameworkObjectGlobals_Destroy() { s_thingEventData.Destroy(); }

ThingEventData* FrameworkObjectGlobals_ThingEventData() { return s_thingEventData.object; }

KuboGameThingHooks gKuboGameThingHooks = {};

void KuboGameThing::Update(ThingProcessData* data, const int32_t* registration, int32_t parameter)
{
    FrameworkThings_SelectViews();
    if (gKuboGameThingHooks.update)
        gKuboGameThingHooks.update(this, data, registration, parameter);
}

void KuboGameThing::Render(ThingRenderData* data, const int32_t* registration, int32_t parameter)
{
    if (gKuboGameThingHooks.render)
        gKuboGameThingHooks.render(this, data, registration, parameter);
}

int32_t KuboGameThing::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    return gKuboGameThingHooks.handleEvent ? gKuboGameThingHooks.handleEvent(this, type, event) : 1;
}

void GameThingGlobals_Initialise(int32_t flag, int32_t priority)
{
    s_gameThing.Build(flag, priority, GameThingGlobals_Destroy);
}

void GameThingGlobals_Destroy() { s_gameThing.Destroy(); }

KuboGameThing* KuboGameThing_Instance() { return s_gameThing.object; }
