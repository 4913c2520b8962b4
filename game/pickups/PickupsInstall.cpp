/*
 * Turns a character's stud loss into studs in the world, sets the default stud target, and hands
 * the current world and game type to the kind table's functions.
 */
#include "game/pickups/PickupsInstall.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupSteps.h"
#include "game/pickups/StudValues.h"
#include "game/pickups/CrestIcons.h"

namespace {

const float kUp[3] = {0.0f, 1.0f, 0.0f};

} // namespace

void Pickups_SpillStuds(CharacterInstance* c, int32_t severity)
{
    // A loss of zero spawns nothing. Otherwise the whole amount leaves the character's centre in
    // one call, directed upwards.
    const uint64_t lost = Character_GetStudLoss(c, severity);
    if (c && lost)
        Pickups_SpawnValue(lost, 0, 0, c->centre, kUp, c->playerIndex, 1.0f, kPickupNoGround, nullptr, 0, 0);
}

void Pickups_InstallServices()
{
    // Written on every call, replacing whatever value stood there.
    gPickupGame.studTargetDefault = 1000000;
}

// The world update's availability of kinds.
void Pickups_Step() { Pickups_UpdateKindAvailability(gCurrentWorld); }

// The permanent load of this game installs the kind table.
void Pickups_SelectGameConfig() { Pickups_InstallKinds(gPickupGame.gameType); }
