// The level start's per-level resets that gather more than one subsystem routine.
#include "game/levels/LevelStart.h"

#include "game/actions/ActionSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/actions/Sonar.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/Lightning.h"
#include "game/spells/SpellPoints.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"

void Hub_LevelReset(WorldInfo* world)
{
    Hub_ResetFocus();
    // A hub area starts with its characters listed: the players, the area's and their dependants.
    if (world && world->area && (world->area->flags & kAreaHub))
        Hub_BuildAreaCharacterList(world->area);
}

// The cutscene state of the last play goes; the skip rules and special levels the
// start-up configured, and a cutscene already asked for, stay.
void Cutscenes_LevelReset()
{
    const CutsceneState kept = gCutscenes;
    CutsceneState& c = gCutscenes;
    c = CutsceneState{};
    c.requested = kept.requested;
    c.requestMask = kept.requestMask;
    c.confirmMask = kept.confirmMask;
    c.frontEndMask = kept.frontEndMask;
    c.allowCutSkip = kept.allowCutSkip;
    c.skipText = kept.skipText;
    c.soundGroupFilter = kept.soundGroupFilter;
    c.titleLevel = kept.titleLevel;
    c.frontEndLevel = kept.frontEndLevel;
    c.firstSpecialLevel = kept.firstSpecialLevel;
    CutsceneEventBits = 0;
}

void CharActions_LevelReset(WorldInfo* world)
{
    CharActionRoutines_Reset();
    // Each player slot's bat swarm is set up for the level.
    SonarBats_Init(world);
}

void Lighting_LevelReset(WorldInfo* world)
{
    LightingEffect_Reset(world);
    Lightning_Reset(world ? world->lightning : nullptr);
    SpellPoints_Reset();
}

void DoorGuide_LevelReset(WorldInfo* world)
{
    if (gGuideManager)
        gGuideManager->Restart(world);
}

void Effects_LevelReset()
{
    TimedEffect_ResetAll();
    Parts_Reset();
}
