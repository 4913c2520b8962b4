/*
 * Lets the character system start, find and stop placed effects through function pointers that
 * carry an untyped set and an instance id. EffectSet takes that set from a level container, and
 * the other operations cast it back to the placed-effect thing. The installer also supplies the
 * functions that turn effect and particle names into indices.
 */
#include "gameapi/effects/objects/CharTriggerVfx.h"

#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/levels/LevelContainer.h"

namespace {

// The "set" the character system passes around is the container's thing.
VfxThing* ThingOf(void* set) { return static_cast<VfxThing*>(set); }

void* EffectSet(void* container) { return container ? static_cast<LevelContainer*>(container)->vfxThing : nullptr; }

int32_t StartTracked(void* set, int32_t effect, const float* matrix)
{
    return Vfx_Start(ThingOf(set), effect, matrix, -1, 0);
}

void StartOnce(void* set, int32_t effect, const float* matrix, uint32_t) { Vfx_Start(ThingOf(set), effect, matrix, -1, 0); }

// Finds the instance by id on each call; a null set gives null, which Flags and Matrix pass on to
// their callers.
VfxInstance* Instance(void* set, int32_t id)
{
    VfxThing* thing = ThingOf(set);
    return thing ? VfxInstance_Find(thing->set, id) : nullptr;
}

// The pointer leads into the instance itself, so a write through it changes the instance's state.
uint32_t* Flags(void* set, int32_t id)
{
    VfxInstance* inst = Instance(set, id);
    return inst ? &inst->state : nullptr;
}

float* Matrix(void* set, int32_t id)
{
    VfxInstance* inst = Instance(set, id);
    return inst ? inst->matrix : nullptr;
}

void Release(void* set, int32_t id) { Vfx_Stop(ThingOf(set), id); }

} // namespace

void CharTriggerVfx_InstallServices()
{
    static CharSysEffectServices services;
    // Copied before the entries are set, since the copy would overwrite them.
    services = CharSys_EffectServices();
    services.effectSet = EffectSet;
    services.startEffect = StartTracked;
    services.startEffectOnce = StartOnce;
    services.instanceFlags = Flags;
    services.instanceMatrix = Matrix;
    services.releaseInstance = Release;
    CharSys_SetEffectServices(&services);
    static const CharSysEffectNames names = {VfxThing_FindEffectIndex, Particles_FindType};
    CharSys_SetEffectNames(&names);
}
