#include "game/levels/LevelVfx.h"

#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/levels/LevelContainer.h"

int32_t LevelVfx_StartAt(const char* name, const float* position)
{
    const WorldInfo* world = gCurrentWorld;
    VfxThing* thing = world && world->container ? world->container->vfxThing : nullptr;
    if (!thing || !name || !position)
        return -1;
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
    return Vfx_StartByName(thing, name, matrix);
}
