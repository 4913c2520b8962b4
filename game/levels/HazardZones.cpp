/*
 * Each pass over the character pool clears the kill-zone bit, then hits and marks the players who
 * may be killed and stand in a zone. The cheap flag and state tests come first, so the zone lists
 * are searched only for players who pass them.
 */
#include "game/levels/HazardZones.h"

#include "game/characters/CharacterHazard.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharRecords.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/kine/KillZones.h"
#include "gameapi/framework/FrameworkZoneQuery.h"

namespace {

constexpr uint32_t kControlImmune = 0x40;

} // namespace

int32_t Hazard_MayBeKilled(const CharacterInstance* c)
{
    constexpr uint32_t kSpared = kTypeCanFlatten | kTypeFlyingVehicle;
    // The top byte must be zero: a value of 4 there means out of play, even with the active bit
    // set.
    if (!c || !(c->stateFlags & kCharActive) || (c->stateFlags >> 24) != 0)
        return 0;
    return c->typeBlock.protectionTime > 0.0f || (c->riding & 1) || (CharAI_Traits(*c) & kSpared) ? 0 : 1;
}

void World_CheckHazardZones()
{
    Framework_ZoneQuerySetup(kHazardQueryRange);
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        uint32_t& hazard = gHazardFlags[c->index];
        // Cleared ahead of every skip below, so a player who turns immune keeps no stale bit.
        hazard &= ~kHazardInKillZone;
        // Characters carry no forced flag: only players are checked.
        if (c->playerIndex < 0 || (c->controlFlags & kControlImmune))
            continue;
        if (!Hazard_MayBeKilled(c))
            continue;
        bool inZone = false;
        // Stops at the first list that matches, so standing in both still costs one hit.
        for (int32_t list = 0; list < kHazardZoneLists && !inZone; ++list)
            inZone = Collision_InKillZone(list, c->position) != 0;
        if (!inZone)
            continue;
        // Damage equals the remaining hit points, but at least 1: 3 gives 3, and 0 gives 1.
        Character_TakeHit(nullptr, c, c->hitPoints > 0 ? c->hitPoints : 1, kHitKillZone, 0);
        hazard |= kHazardInKillZone;
    }
}
