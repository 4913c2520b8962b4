#include "game/levels/LevelResourceList.h"

#include "game/levels/GameWorld.h"
#include "game/support/SupportSteps.h"
#include "platform/foundation/system/Pending.h"

void LevelResourceList_Step(WorldInfo* world)
{
    (void)world;
    PENDING("LevelResourceList_Step");
}

void LevelResources_Step() { LevelResourceList_Step(gCurrentWorld); }
