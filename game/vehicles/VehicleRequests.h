#pragma once

// What the rest of the game asks of a character's vehicle, and the requests
// it makes. Every entry finds the active vehicle of the character through the
// global manager and does nothing (returns 0) without one.

#include "game/characters/CharacterVehicleKinds.h"

#include <cstdint>

struct CharacterInstance;
struct VehicleInstance;
struct VehicleManager;
struct RySceneSpline;

// The push force path boats are driven along their spline with.
extern float gVehiclePathPushForce;

float Vehicle_GetForwardSpeed(const VehicleInstance* vi);
// A land vehicle driven in water deeper than three quarters of its height.
uint32_t Vehicles_IsSubmerged(const CharacterInstance* character);
uint32_t Vehicles_IsWipedOut(const CharacterInstance* character);
uint32_t Vehicles_IsReversing(const CharacterInstance* character);
// 0..1, rising from 1 s to 4 s of being stuck, pulsing twice a second.
float Vehicle_GetStuckPulse(const VehicleManager* manager, const CharacterInstance* character);
float Vehicles_GetStuckPulse(const CharacterInstance* character);
// The vehicle's damage spheres: world centre pointers, radii and flag words; the count.
uint32_t Vehicles_GetDamageSpheres(const CharacterInstance* character, const float** centres, void* unused,
                                   float* radii, uint32_t* flags);
void Vehicles_SetSpeedScale(const CharacterInstance* character, float scale);
void Vehicles_SetBoost(const CharacterInstance* character, float speed, float time);
// 0.0 changes nothing.
void Vehicles_SetMaxVelocity(const CharacterInstance* character, float value);
// A rate of 0.0 keeps its value.
void Vehicles_SetTurnRates(const CharacterInstance* character, float rate1, float rate2);
void Vehicles_SetSecondFlag7(const CharacterInstance* character, uint8_t on);
void Vehicles_SetHornAllowed(const CharacterInstance* character, uint8_t on);
// An armoured character's hit knocks its armour off.
void Vehicles_OnCharacterHit(VehicleManager* manager, CharacterInstance* character);
// The push force is stored even when the character has no vehicle; the
// spline is the named object of the current world.
void Vehicles_SetPathSpline(const CharacterInstance* character, const char* objectName, float pushForce);
void Vehicles_SetEmitterActive(const CharacterInstance* character, const char* emitterName, uint8_t on);
// Bit taken modulo 32, in the body's 16-bit layer mask.
void Vehicles_SetLayerBit(const CharacterInstance* character, uint32_t bit, uint8_t on);
void Vehicle_ClearProtection(CharacterInstance* character);
// The vehicle body's geometry taken into (on) or out of the scene's queries.
void Vehicle_SetCollidable(VehicleManager* manager, const CharacterInstance* character, uint8_t on);
void Vehicles_SetCollidable(const CharacterInstance* character, uint8_t on);
// A player's hit on a vehicle with no hit points left drops one pickup above it.
void Vehicles_OnHitWithoutHitPoints(CharacterInstance* attacker, CharacterInstance* character);
// The spawner's hook: the dropped pickup is worth 10.
void Vehicles_SetPickupValueHook(float* value);
// The character is going: a computer-driven one pays its class's respawn
// cost from its maximum hit points; the vehicle is released next update.
void Vehicle_OnCharacterRemoved(CharacterInstance* character);

// The minimum velocity for a time is the boost: the forward speed is kept at
// least that high until the timer runs out.
inline void Vehicle_SetMinVelocity(const CharacterInstance* character, float velocity, float time)
{
    Vehicles_SetBoost(character, velocity, time);
}

// The same requests by the vehicle's driver, as the level scripts name them.
inline void Vehicle_SetSpeedFactor(const CharacterInstance* driver, float factor)
{
    Vehicles_SetSpeedScale(driver, factor);
}
inline void Vehicle_SetDriveFlag(const CharacterInstance* driver, bool on) { Vehicles_SetSecondFlag7(driver, on); }
inline void Vehicle_SetHornAllowed(const CharacterInstance* driver, bool on) { Vehicles_SetHornAllowed(driver, on); }
// The pair is the vehicle's two turn rates (0.0 keeps one).
inline void Vehicle_SetParamPair(const CharacterInstance* driver, float a, float b)
{
    Vehicles_SetTurnRates(driver, a, b);
}
