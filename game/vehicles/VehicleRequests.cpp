#include "game/vehicles/VehicleRequests.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameAngles.h"
#include "game/support/LevelPaths.h"
#include "game/support/StrHashUpper.h"
#include "game/vehicles/VehicleManager.h"
#include "physics/Entity.h"

#include <cmath>

float gVehiclePathPushForce = 0.0f;

namespace {

constexpr uint32_t kVehicleBody = 1u << 20; // of the physics state word: the character is an active vehicle body
constexpr uint32_t kWipedOut = 1u << 29;

VehicleInstance* Find(const CharacterInstance* character)
{
    return Vehicles_FindForCharacter(gVehicleManager, character);
}

} // namespace

float Vehicle_GetForwardSpeed(const VehicleInstance* vi)
{
    return vi && vi->controller ? vi->controller->forwardSpeed : 0.0f;
}

uint32_t Vehicles_IsWipedOut(const CharacterInstance* character)
{
    const VehicleInstance* vi = Find(character);
    return vi && (vi->flags & kWipedOut) ? 1u : 0u;
}

uint32_t Vehicles_IsReversing(const CharacterInstance* character)
{
    const VehicleInstance* vi = Find(character);
    return vi && (vi->controlBits & 0x8u) && Vehicle_GetForwardSpeed(vi) < -0.001f ? 1u : 0u;
}

float Vehicle_GetStuckPulse(const VehicleManager* m, const CharacterInstance* character)
{
    const VehicleInstance* vi = Vehicles_FindForCharacter(const_cast<VehicleManager*>(m), character);
    if (!vi)
        return 0.0f;
    const float f = std::fmin(std::fmax((vi->stuckTimer - 1.0f) / 3.0f, 0.0f), 1.0f);
    const float phase = std::fmod(m->clock, 1.0f);
    const uint32_t angle = uint32_t(int64_t(2.0f * phase * 16777216.0f)) & 0xFFFFFFu;
    const float r = f * (1.0f + 0.3f * Angle_Sin16(angle >> 8));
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
    VehicleInstance* vi = Vehicles_FindForCharacter(m, character);
    if (!vi || !(character->vehicleFlags & (1u << 2)))
        return;
    vi->flags |= VEHICLE_ARMOUR_OFF;
    character->vehicleFlags &= ~(1u << 2);
}

void Vehicles_SetPathSpline(const CharacterInstance* character, const char* objectName, float pushForce)
{
    gVehiclePathPushForce = pushForce;
    VehicleInstance* vi = Find(character);
    if (!vi)
        return;
    vi->pathSpline = gCurrentWorld && objectName ? Level_FindNamedObject(gCurrentWorld, objectName) : nullptr;
}

void Vehicles_SetEmitterActive(const CharacterInstance* character, const char* emitterName, uint8_t on)
{
    VehicleInstance* vi = Find(character);
    if (!vi || !emitterName)
        return;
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
    const uint32_t mask = (1u << (bit % 32u)) & 0xFFFFu;
    const uint16_t before = body->ignoreLayers;
    body->ignoreLayers = uint16_t(on ? (before | mask) : (before & ~mask));
    if (body->ignoreLayers != before)
        Entity::RefreshBroadPhase(body);
}

void Vehicle_ClearProtection(CharacterInstance* character)
{
    if (!character)
        return;
    constexpr uint32_t kMovedByVehicle = 0x80;
    if (character->flags4548 & kVehicleBody)
        character->protectionTimer = 0.0f;
    else
        character->stateFlags &= ~kMovedByVehicle;
    // The rider's own body moves again.
    if (CharacterInstance* rider = character->controlling) {
        rider->stateFlags &= ~kMovedByVehicle;
        if (rider->flags4548 & kVehicleBody)
            rider->protectionTimer = 0.0f;
    }
}

void Vehicle_OnCharacterRemoved(CharacterInstance* character)
{
    VehicleInstance* vi = Find(character);
    if (!vi)
        return;
    const uint8_t cost = Vehicle_Class(vi).respawnCost;
    if (cost && !(character->stateFlags & kCharPlayerControlled)) {
        const int32_t left = int32_t(uint8_t(character->maxHitPoints)) - int32_t(cost);
        character->maxHitPoints = decltype(character->maxHitPoints)(left < 0 ? 0 : left);
        if (left <= 1)
            character->typeBlock.flags3800 &= ~(1u << 27);
    }
    vi->flags |= VEHICLE_WRECKED;
}
