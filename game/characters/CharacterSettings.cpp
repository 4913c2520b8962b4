/*
 * Applies script-switched settings straight to a character record, with a null character ignored
 * in each function.
 */
#include "game/characters/CharacterSettings.h"

#include "game/characters/CharacterInstance.h"
#include "game/hud/TorpedoPackets.h"

void Character_SetGravity(CharacterInstance* c, int32_t on)
{
    if (!c)
        return;
    if (on) {
        c->behaviourFlags[1] &= ~kBehaviour2GravityOff;
        return;
    }
    c->behaviourFlags[1] |= kBehaviour2GravityOff;
    c->velocity[1] = 0.0f;
}

void Character_SetVehicleDamageStage(CharacterInstance* c, int32_t stage)
{
    if (!c || stage < 0 || stage >= kVehicleDamageStages)
        return;
    // The stage takes a snapshot of the vehicle's masks and armour as they are now, so later
    // vehicle changes don't reach it until it is set again.
    VehicleDamageStageRecord& r = c->vehicleDamageStages[stage];
    r.flags |= kDamageStageDefined;
    r.flags = (c->vehicleFlags & kCharVehicleArmoured) ? (r.flags | kDamageStageArmour) : (r.flags & ~kDamageStageArmour);
    r.layersOn = c->vehicleLayersOn;
    r.layersOff = c->vehicleLayersOff;
}

void Character_ReleaseScriptSettings(CharacterInstance* c)
{
    if (c)
        TorpedoPacket_Free(&c->torpedoPacket);
}
