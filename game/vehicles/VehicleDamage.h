#pragma once

// Vehicle collisions: bumps between vehicles, the damage classes' rules,
// terrain impacts and wrecking.

#include <cstdint>

struct VehicleInstance;
struct VehicleContact;
struct VehicleManager;
struct CharacterInstance;

void Vehicle_UpdateContacts(VehicleInstance* vi);
// Wrecks a vehicle whose character has no hit points left; effects at E's matrix.
void Vehicle_CheckDestroyed(VehicleInstance* effect, VehicleInstance* vi);
void Vehicle_CheckTerrainImpact(VehicleInstance* vi, const VehicleContact& c);
// A player-driven vehicle striking the scenery at its class's terrain force
// (at least 1.0) gives the driver's camera a small jolt, once a second at most.
void Vehicle_JoltDriverOnCrash(VehicleInstance* vi, const VehicleContact& c);
void Vehicle_BumpVehicles(VehicleInstance* a, VehicleInstance* b, const VehicleContact& c, uint8_t flag);
void Vehicle_ResolveVehicleImpact(VehicleInstance* vi, VehicleInstance* a, VehicleInstance* b, const VehicleContact& c,
                                  uint8_t flag, uint8_t* hitA, uint8_t* hitB);
void Vehicle_ApplyVehicleDamage(VehicleInstance* vi, VehicleInstance* x, VehicleInstance* v, int32_t hp,
                                uint8_t knock, float cooldown);
// The damage burst at the vehicle (debris, two random puffs, sound 137).
void Vehicle_EmitDamageBurst(VehicleInstance* vi);
// The burst of the character's active vehicle, when it has one.
void Vehicles_EmitDamageBurstFor(VehicleManager* manager, const CharacterInstance* character);
// The burst without its sound when the damage stage changed since it was last shown.
void Vehicle_UpdateDamageStage(VehicleInstance* vi);
