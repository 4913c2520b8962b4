#pragma once

// The contacts of a vehicle's body, stuck handling, backing off and probes.

#include "physics/KineTypes.h"

#include <cstdint>

struct VehicleInstance;
struct KineContact;
struct KineContactList;
class Entity;
class EntityPair;

// One physics contact into the vehicle's list (at most eight a frame; the
// vehicle's own body becomes the first).
void Vehicle_AddContact(VehicleInstance* vi, Entity* a, Entity* b, const KineContact& contact);
// The game's contact callback: 1 when either body is a vehicle's.
uint32_t Vehicles_OnPhysicsContact(EntityPair* pair, KineContactList* contacts);
void Vehicle_UpdateStuck(VehicleInstance* vi);
void Vehicle_BackOff(VehicleInstance* vi);
// 1 when a wall stands between a and b (sign 1 when seen from b, -1 from a).
uint32_t Vehicle_TestWallBetween(VehicleInstance* vi, const KineVec4& a, const KineVec4& b, float* sign);
uint32_t Vehicle_TouchesBelow(VehicleInstance* vi);
// Keeps a just-placed vehicle clear of characters (collision mask bit 6)
// while something still overlaps its body.
void Vehicle_UpdateClearance(VehicleInstance* vi);
