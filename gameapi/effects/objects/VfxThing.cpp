/*
 * Connects a level container's events and the framework's passes to one effect set. World load
 * reads the placed group, level start and end run and stop it, and container unload clears
 * everything, which resets placedGroupId so that a later load can add a group again. In between,
 * the update pass places the cull centre and advances the set, and two render passes draw it.
 * Without a set, updating, clearing and restarting do nothing.
 */
#include "gameapi/effects/objects/VfxThing.h"

#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxDraw.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxPlacedGroups.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

VfxThing::VfxThing(LevelContainer* container) : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    owner = container;
    thingFlags = (thingFlags & ~kThingRunsUnderPages) | kThingNoProcess | kThingNoRender;
    if (container)
        container->vfxThing = this;
    RyListInit(&beamPool);
    RyListInit(&pointPool.freeNodes);
    pointPool.grows = 1;
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(this));
}

VfxThing::~VfxThing()
{
    // Has to come before the set is destroyed, since the clear works through the set and returns
    // at once when there is none.
    VfxThing_Clear(this);
    VfxSet_Destroy(set);
    set = nullptr;
    if (owner && owner->vfxThing == this)
        owner->vfxThing = nullptr;
    // The listener base leaves the framework's lists.
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor.
void* VfxThing::operator new(std::size_t size) noexcept
{
    return RyMemAlloc(0, uint32_t(size), alignof(VfxThing), "VfxThing");
}

void VfxThing::operator delete(void* block) { RyMemFree(0, block); }

void VfxThing::Update(ThingProcessData* data, const int32_t* registration, int32_t)
{
    if (!registration || *registration != kVfxThingUpdatePass || !set)
        return;
    // The cull centre: the camera moved forward along its third axis.
    std::memcpy(set->cullCentre, ryFrameState.currentCamera.world, sizeof set->cullCentre);
    // At the default distance of 30 the centre lies 24 ahead of the camera, so along the view axis
    // effects run from 6 behind it to 54 in front. The centre follows the camera even while
    // paused; only the set's clock stands still.
    const float ahead = set->cullDistance * 0.8f;
    for (int k = 0; k < 3; ++k)
        set->cullCentre[12 + k] += ahead * set->cullCentre[8 + k];
    if (data && !data->paused)
        VfxSet_Update(this, data->frameTime);
}

void VfxThing::Render(ThingRenderData*, const int32_t* registration, int32_t)
{
    if (!registration)
        return;
    if (*registration == kVfxThingDrawPass)
        VfxThing_DrawEffects(this, nullptr, 0);
    else if (*registration == kVfxThingLateDrawPass)
        VfxThing_DrawEffects(this, nullptr, 2);
}

int32_t VfxThing::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type != kEventLevelWorldLoaded && type != kEventLevelStarted && type != kEventLevelEnding &&
        type != kEventContainerUnloading)
        return 1;
    const auto* level = static_cast<const ThingEventData*>(event);
    // Events of other containers are ignored, so a thing reacts only to the level it was made for.
    if (!level || level->levelContainer != owner)
        return 1;
    switch (type) {
    case kEventLevelWorldLoaded:
        // A repeated load event keeps the group already read, but the data is rebound each time.
        if (placedGroupId == -1) {
            char path[288];
            VfxThing_PlacedFilePath(static_cast<const ThingLevelData*>(event)->sceneName, path, int32_t(sizeof path));
            placedGroupId = VfxSet_AddPlacedGroup(this, path);
        }
        VfxData_Rebind();
        break;
    case kEventLevelStarted:
        // With placedGroupId still -1 the lookup gives null, as groups are numbered from 0, and
        // the start then does nothing.
        VfxPlacedGroup_Start(VfxSet_FindPlacedGroup(this, placedGroupId));
        break;
    case kEventLevelEnding:
        VfxPlacedGroup_Stop(VfxSet_FindPlacedGroup(this, placedGroupId));
        break;
    default:
        VfxThing_Clear(this);
        break;
    }
    return 1;
}

bool Framework_VfxOn() { return !gGameFramework || gGameFramework->options.flags12[11] != 0; }

void VfxThing_PlacedFilePath(const char* levelPath, char* out, int32_t size)
{
    char folder[256] = {};
    if (levelPath) {
        const char* slash = std::strrchr(levelPath, '\\');
        // For "levels\a\b.lvl" the folder is "levels\a". A null path, one without a backslash or
        // one whose only backslash comes first leaves the folder empty, giving "\VFX_Placed.cfg".
        if (slash && slash != levelPath) {
            const size_t n = std::min(size_t(slash - levelPath), sizeof folder - 1);
            std::memcpy(folder, levelPath, n);
            folder[n] = 0;
        }
    }
    std::snprintf(out, size_t(size), "%s\\VFX_Placed.cfg", folder);
}

VfxSet* VfxSet_Create()
{
    void* memory = RyMemAlloc(0, sizeof(VfxSet), 16, "VfxSet");
    if (!memory)
        return nullptr;
    auto* set = new (memory) VfxSet;
    RyListInit(&set->beams);
    return set;
}

void VfxSet_Destroy(VfxSet* set)
{
    if (!set)
        return;
    // The set was built by placement new in a RyMemAlloc block, so its destructor is called by
    // hand before the block is returned.
    set->~VfxSet();
    RyMemFree(0, set);
}

void VfxThing_Clear(VfxThing* thing)
{
    if (!thing || !thing->set)
        return;
    // With the instances reset first, removing the group finds none left to stop and only has to
    // free its nodes.
    for (VfxInstance& inst : thing->set->instances)
        VfxInstance_Reset(&inst);
    if (thing->placedGroupId != -1)
        VfxSet_RemovePlacedGroup(thing, thing->placedGroupId);
    thing->placedGroupId = -1;
    VfxBeams_FreeAll(thing);
}

void VfxThing_Restart(VfxThing* thing)
{
    if (!thing || !thing->set)
        return;
    for (VfxInstance& inst : thing->set->instances)
        VfxInstance_Reset(&inst);
    VfxBeams_ReleaseAll(thing);
    // Unlike a clear, the group and its nodes survive, so the file is not read again; the start
    // replaces the nodes' old instance ids.
    if (VfxPlacedGroup* g = VfxSet_FindPlacedGroup(thing, thing->placedGroupId))
        VfxPlacedGroup_Start(g);
}
