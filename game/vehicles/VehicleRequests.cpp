/*
 * Answers questions about a character's vehicle and changes its settings. Most functions turn the
 * character into its vehicle instance through the global manager, then read or write a few fields
 * on the instance, its controller or its physics body. Hits and removals only raise flags on the
 * instance, which leaves the actual release of the vehicle to the manager. The path push force is
 * the one piece of state kept here, and it is shared by all vehicles.
 */
#include "game/vehicles/VehicleRequests.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/levels/LevelPaths.h"
#include "game/basics/StrHashUpper.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/poVehicle.h"
#include "physics/Entity.h"
#include "physics/Geom.h"

#include <cmath>

// One value for every vehicle: the last caller of Vehicles_SetPathSpline decides it.
float gVehiclePathPushForce = 0.0f;

namespace {

constexpr uint32_t kVehicleBody = 1u << 20; // of the physics state word: the character is an active vehicle body
// A bit of VehicleInstance::flags, unlike the one above, which belongs to the character.
constexpr uint32_t kWipedOut = 1u << 29;

VehicleInstance* Find(const CharacterInstance* character)
{
    return Vehicles_FindByCharacter(gVehicleManager, character);
}

} // namespace

float Vehicle_GetForwardSpeed(const VehicleInstance* vi)
{
    return vi && vi->controller ? vi->controller->forwardSpeed : 0.0f;
}

uint32_t Vehicles_IsSubmerged(const CharacterInstance* character)
{
    const VehicleInstance* vi = Find(character);
    if (!vi || vi->type == VEHICLE_BOAT || vi->type == VEHICLE_AMPHIBIOUS || (vi->flags & VEHICLE_NOT_DRIVABLE))
        return 0u;
    // The controller's flags are consulted only once the vehicle is ready; a vehicle with low
    // contact counts as afloat, not submerged.
    if ((vi->flags & VEHICLE_READY) && vi->controller && (vi->controller->flags & POVEHICLE_LOW_CONTACT))
        return 0u;
    const CharacterInstance* c = vi->character;
    if (!c->waterContact)
        return 0u;
    // A capsule from -0.5 to 0.5 at scale 1 gives 0.75, so with the character at y 2.0 the water
    // must stand above 2.75.
    const float depth = 0.75f * (c->capsuleTop - c->capsuleBottom) * c->scale;
    return c->waterHeight > c->position[1] + depth ? 1u : 0u;
}

uint32_t Vehicles_IsWipedOut(const CharacterInstance* character)
{
    const VehicleInstance* vi = Find(character);
    return vi && (vi->flags & kWipedOut) ? 1u : 0u;
}

uint32_t Vehicles_IsReversing(const CharacterInstance* character)
{
    const VehicleInstance* vi = Find(character);
    // Both are needed: rolling backwards without the control bit is not reversing, nor is holding
    // it while still moving forward. Without a controller the speed reads 0 and the answer is 0.
    return vi && (vi->controlBits & 0x8u) && Vehicle_GetForwardSpeed(vi) < -0.001f ? 1u : 0u;
}

float Vehicle_GetStuckPulse(const VehicleManager* m, const CharacterInstance* character)
{
    // The lookup takes a non-const manager; nothing is written through it here.
    const VehicleInstance* vi = Vehicles_FindByCharacter(const_cast<VehicleManager*>(m), character);
    if (!vi)
        return 0.0f;
    // Nothing up to 1 s and full strength from 4 s on; 2.5 s gives 0.5.
    const float f = std::fmin(std::fmax((vi->stuckTimer - 1.0f) / 3.0f, 0.0f), 1.0f);
    const float phase = std::fmod(m->clock, 1.0f);
    // One clock unit covers two turns of a 24-bit angle, and the mask wraps the second turn. At
    // clock 0.125 the angle is 4194304, which shifted by 8 is 16384, a quarter turn, where the
    // sine peaks.
    const uint32_t angle = uint32_t(int64_t(2.0f * phase * 16777216.0f)) & 0xFFFFFFu;
    const float r = f * (1.0f + 0.3f * Angle_Sin16(angle >> 8));
    // At full strength the crest would reach 1.3, so the result is clamped again.
    return std::fmin(std::fmax(r, 0.0f), 1.0f);
}

float Vehicles_GetStuckPulse(const CharacterInstance* character)
{
    return gVehicleManager ? Vehicle_GetStuckPulse(gVehicleManager, character) : 0.0f;
}

uint32_t Vehicles_GetDamageSpheres(const CharacterInstance* character, const float** centres, void*, float* radii,
                                   uint32_t* flags)
{
    VehicleInstance* vi = Find(character);
    if (!vi)
        return 0;
    // The clamp keeps the loop inside the instance's fixed arrays whatever the stored count says.
    // Callers need room for VEHICLE_DAMAGE_SPHERES entries in each array they pass, and may pass
    // null for those they don't want.
    const uint32_t n = vi->sphereCount < VEHICLE_DAMAGE_SPHERES ? vi->sphereCount : VEHICLE_DAMAGE_SPHERES;
    for (uint32_t i = 0; i < n; ++i) {
        if (centres)
            centres[i] = vi->spheres[i].centre;
        if (radii)
            radii[i] = vi->spheres[i].radius;
        if (flags)
            flags[i] = vi->sphereFlags[i];
    }
    return n;
}

void Vehicles_SetSpeedScale(const CharacterInstance* character, float scale)
{
    if (VehicleInstance* vi = Find(character))
        vi->speedScale = scale;
}

void Vehicles_SetBoost(const CharacterInstance* character, float speed, float time)
{
    if (VehicleInstance* vi = Find(character)) {
        vi->boostSpeed = speed;
        vi->boostTimer = time;
    }
}

void Vehicles_SetMaxVelocity(const CharacterInstance* character, float value)
{
    VehicleInstance* vi = Find(character);
    if (vi && value != 0.0f)
        vi->baseTopSpeed = value;
}

void Vehicles_SetTurnRates(const CharacterInstance* character, float rate1, float rate2)
{
    VehicleInstance* vi = Find(character);
    if (!vi)
        return;
    if (rate1 != 0.0f)
        vi->turnRates[0] = rate1;
    if (rate2 != 0.0f)
        vi->turnRates[1] = rate2;
    CharacterParams* definition = vi->character && vi->character->entry ? vi->character->entry->params : nullptr;
    if (!definition)
        return;
    // Both stored rates go to the definition, not just the one passed: with 4 stored, a call with
    // (0, 6) writes 4 and 6. The definition is reached through the character's list entry, so any
    // other character pointing at the same one gets these rates too.
    if (vi->turnRates[0] > 0.0f)
        definition->turnRate = vi->turnRates[0];
    if (vi->turnRates[1] > 0.0f)
        definition->turnRate2 = vi->turnRates[1];
}

void Vehicles_SetSecondFlag7(const CharacterInstance* character, uint8_t on)
{
    if (VehicleInstance* vi = Find(character))
        vi->secondFlags = on ? (vi->secondFlags | 0x80u) : (vi->secondFlags & ~0x80u);
}

void Vehicles_SetHornAllowed(const CharacterInstance* character, uint8_t on)
{
    if (VehicleInstance* vi = Find(character))
        vi->secondFlags = on ? (vi->secondFlags | 0x20u) : (vi->secondFlags & ~0x20u);
}

void Vehicles_OnCharacterHit(VehicleManager* m, CharacterInstance* character)
{
    VehicleInstance* vi = Vehicles_FindByCharacter(m, character);
    if (!vi || !(character->vehicleFlags & kCharVehicleArmoured))
        return;
    // The vehicle is told through its own flag, and clearing the character's bit makes further
    // hits return early until it is set again.
    vi->flags |= VEHICLE_ARMOUR_OFF;
    character->vehicleFlags &= ~kCharVehicleArmoured;
}

void Vehicles_SetPathSpline(const CharacterInstance* character, const char* objectName, float pushForce)
{
    gVehiclePathPushForce = pushForce;
    VehicleInstance* vi = Find(character);
    if (!vi)
        return;
    // A null name or no current world clears the spline.
    vi->pathSpline = gCurrentWorld && objectName ? Level_FindNamedObject(gCurrentWorld, objectName) : nullptr;
}

void Vehicles_SetEmitterActive(const CharacterInstance* character, const char* emitterName, uint8_t on)
{
    VehicleInstance* vi = Find(character);
    if (!vi || !emitterName)
        return;
    // The upper-case hash makes the name match whatever its case; only the first emitter with that
    // id is changed.
    const uint32_t id = RyStrHashUpper(emitterName);
    const uint32_t n = vi->emitterCount < VEHICLE_EMITTER_DEFS ? vi->emitterCount : VEHICLE_EMITTER_DEFS;
    for (uint32_t i = 0; i < n; ++i)
        if (vi->emitters[i].id == id) {
            vi->emitters[i].flags = on ? (vi->emitters[i].flags | 0x2u) : (vi->emitters[i].flags & ~0x2u);
            return;
        }
}

void Vehicles_SetLayerBit(const CharacterInstance* character, uint32_t bit, uint8_t on)
{
    if (!character || !(character->flags4548 & kVehicleBody))
        return;
    VehicleInstance* vi = Find(character);
    Entity* body = vi && vi->controller ? vi->controller->body : nullptr;
    if (!body)
        return;
    // Bit 35 becomes bit 3. Bits 16 to 31 fall outside the 16-bit mask and change nothing.
    const uint32_t mask = (1u << (bit % 32u)) & 0xFFFFu;
    const uint16_t before = body->ignoreLayers;
    body->ignoreLayers = uint16_t(on ? (before | mask) : (before & ~mask));
    // The broad phase is refreshed only when the mask really changed.
    if (body->ignoreLayers != before)
        Entity::RefreshBroadPhase(body);
}

void Vehicle_ClearProtection(CharacterInstance* character)
{
    if (!character)
        return;
    constexpr uint32_t kMovedByVehicle = 0x80;
    if (character->flags4548 & kVehicleBody) {
        character->protectionTimer = 0.0f;
    } else {
        // Its own body is simulated again.
        if (character->body && character->body->type == ENTITY_BODY)
            static_cast<RigidBody*>(character->body)->flags |= BODY_CONTINUOUS;
        character->stateFlags &= ~kMovedByVehicle;
    }
    // The rider's own body moves again.
    if (CharacterInstance* rider = character->controlling) {
        rider->stateFlags &= ~kMovedByVehicle;
        if (rider->flags4548 & kVehicleBody)
            rider->protectionTimer = 0.0f;
    }
}

void Vehicle_SetCollidable(VehicleManager* m, const CharacterInstance* character, uint8_t on)
{
    // A null manager or one without active vehicles ends here, before the lookup.
    VehicleInstance* vi = m && m->activeCount ? Vehicles_FindByCharacter(m, character) : nullptr;
    Geom* g = vi && vi->controller && vi->controller->body ? vi->controller->body->geom : nullptr;
    if (!g)
        return;
    if (on)
        g->AddFlags(GEOMF_QUERYABLE);
    else
        g->ClearFlags(GEOMF_QUERYABLE);
}

void Vehicles_SetCollidable(const CharacterInstance* character, uint8_t on)
{
    Vehicle_SetCollidable(gVehicleManager, character, on);
}

void Vehicles_SetPickupValueHook(float* value)
{
    if (value)
        *value = 10.0f;
}

void Vehicles_OnHitWithoutHitPoints(CharacterInstance* attacker, CharacterInstance* character)
{
    // The victim is recognised by its state bit, not by a vehicle lookup, so the manager only has
    // to exist.
    if (!gVehicleManager || !attacker || !character || !(attacker->stateFlags & kCharPlayerControlled) ||
        !Character_TestStateBit20(character) || character->hitPoints >= 1)
        return;
    static const float kRaise[3] = {0.0f, 3.0f, 0.0f};
    Vehicles_SpawnPickups(attacker, character->position, kRaise, 1.0f, 0.5f, 1, Vehicles_SetPickupValueHook);
}

void Vehicle_OnCharacterRemoved(CharacterInstance* character)
{
    VehicleInstance* vi = Find(character);
    if (!vi)
        return;
    const uint8_t cost = Vehicle_Class(vi).respawnCost;
    if (cost && !(character->stateFlags & kCharPlayerControlled)) {
        // Worked out in signed integers so that a cost above the maximum stops at 0 instead of
        // wrapping. With a cost of 2, a maximum of 5 leaves 3, while 3 leaves 1 and also clears
        // bit 27.
        const int32_t left = int32_t(uint8_t(character->maxHitPoints)) - int32_t(cost);
        character->maxHitPoints = decltype(character->maxHitPoints)(left < 0 ? 0 : left);
        if (left <= 1)
            character->typeBlock.flags3800 &= ~(1u << 27);
    }
    // Raised for players and free respawns too, since the cost above is a separate matter.
    vi->flags |= VEHICLE_WRECKED;
}
