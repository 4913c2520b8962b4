// The level start's per-level resets that gather more than one subsystem routine.
#include "game/levels/LevelStart.h"

#include "game/actions/ActionSteps.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/Lightning.h"
#include "game/spells/SpellPoints.h"
#include "game/app/NeighbourSteps.h"

// Accepts a null world: the lightning reset is then handed null, while the other two calls still
// run.
void Lighting_LevelReset(WorldInfo* world)
{
    LightingEffect_Reset(world);
    Lightning_Reset(world ? world->lightning : nullptr);
    SpellPoints_Reset();
}

void DoorGuide_LevelReset(WorldInfo* world)
{
    // Until a guide manager exists there is nothing to restart, so the step does nothing.
    if (gGuideManager)
        gGuideManager->Restart(world);
}

