#include "game/levels/LevelResourceList.h"

#include "game/levels/GameWorld.h"
#include "game/support/SupportSteps.h"
#include "platform/foundation/system/Pending.h"

void LevelResourceList_Step(WorldInfo* world)
{
    (void)world;
    PENDING("LevelResourceList_Step");
}

void LevelResourceList_Reset(WorldInfo* world)
{
    (void)world;
    PENDING("LevelResourceList_Reset");
}

void LevelResources_Step() { LevelResourceList_Step(gCurrentWorld); }
void LevelResources_Reset(WorldInfo* world) { LevelResourceList_Reset(world); }
