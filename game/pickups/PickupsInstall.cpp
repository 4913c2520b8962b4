#include "game/pickups/PickupsInstall.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoMagic.h"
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

void SpawnAt(int64_t value, int32_t hearts, const float* at)
{
    if (at && (value > 0 || hearts > 0))
        Pickups_SpawnValue(value > 0 ? static_cast<uint64_t>(value) : 0, hearts, 0, at, kUp, -1, 1.0f,
                           kPickupNoGround, nullptr, 0, 0);
}

} // namespace

void Pickups_SpillStuds(CharacterInstance* c, int32_t severity)
{
    const uint64_t lost = Character_GetStudLoss(c, severity);
    if (c && lost)
        Pickups_SpawnValue(lost, 0, 0, c->centre, kUp, c->playerIndex, 1.0f, kPickupNoGround, nullptr, 0, 0);
}

void Pickups_InstallServices()
{
    if (!gBlowUpHooks.spawnStuds)
        gBlowUpHooks.spawnStuds = [](WorldInfo*, int32_t value, const float* at) { SpawnAt(value, 0, at); };
    // A full break may drop a heart; the studs leave the object upwards.
    if (!gBlowUpHooks.rollHeartDrop)
        gBlowUpHooks.rollHeartDrop = Pickups_RollHeartDrop;
    if (!gBlowUpHooks.spawnValue)
        gBlowUpHooks.spawnValue = [](BlowUp* b, WorldInfo*, int32_t value, int32_t hearts, const float* at) {
            if (value > 0 || hearts > 0)
                Gizmo_SpawnValueAt(b, value > 0 ? uint64_t(value) : 0, hearts, at, nullptr, 0, 0);
        };
    // A magic target's reward leaves its centre, turned by its angles.
    if (!gGizmoMagic.spawnReward)
        gGizmoMagic.spawnReward = [](GizmoMagic* t) {
            if (t && t->rewardCount > 0)
                Gizmo_SpawnValueAt(t, uint64_t(t->rewardCount), Pickups_RollHeartDrop(), t->centre, t->rewardOffset,
                                   uint16_t(t->rewardAngleY), uint16_t(t->rewardAngleZ));
        };
    gPickupGame.studTargetDefault = 1000000;
}

// The world update's availability of kinds.
void Pickups_Step() { Pickups_UpdateKindAvailability(gCurrentWorld); }

// The permanent load of this game installs the kind table.
void Pickups_SelectGameConfig() { Pickups_InstallKinds(gPickupGame.gameType); }
