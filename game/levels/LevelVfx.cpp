/*
 * Starts, moves, stops and queries visual effects in the level that is running now. Callers hold
 * only an integer id or a beam handle, and each call finds its way again from the current world
 * through its container to the effect player, so no pointer is kept here between calls. When a
 * link of that chain is null, the calls do nothing and report -1 or false.
 */
#include "game/levels/LevelVfx.h"

#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include "ry2api/rycore/rystring.h"

namespace {

VfxThing* Thing()
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->container ? world->container->vfxThing : nullptr;
}

// Rejecting negative ids means the -1 of a failed start can be passed straight back to the other
// calls, which then do nothing.
VfxInstance* Instance(int32_t id)
{
    VfxThing* thing = Thing();
    return thing && thing->set && id >= 0 ? VfxInstance_Find(thing->set, id) : nullptr;
}

} // namespace

int32_t LevelVfx_StartAt(const char* name, const float* position)
{
    VfxThing* thing = Thing();
    if (!thing || !name || !position)
        return -1;
    // Elements 12 to 14 hold the translation, the same three that LevelVfx_MoveTo overwrites
    // later.
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    return Vfx_StartByName(thing, name, matrix);
}

bool LevelVfx_IsAlive(int32_t id) { return Instance(id) != nullptr; }

void LevelVfx_MoveTo(int32_t id, const float* position)
{
    VfxInstance* instance = position ? Instance(id) : nullptr;
    if (!instance)
        return;
    instance->matrix[12] = position[0];
    instance->matrix[13] = position[1];
    instance->matrix[14] = position[2];
}

void LevelVfx_Stop(int32_t id)
{
    if (Instance(id))
        Vfx_Stop(Thing(), id);
}

void LevelVfx_Beam(int32_t* handle, const char* definition, const float* start, const float* end)
{
    VfxThing* thing = Thing();
    if (!thing || !handle || !definition || !start || !end)
        return;
    // The names are compared without regard to case, and the first match in the linked list wins.
    for (EffectBeamType* d = beamDefinitions.first; d; d = d->next)
        if (d->name && RyStrICmp(d->name, definition) == 0) {
            Vfx_StartBeam(thing, handle, start, end, d, 0);
            return;
        }
}
