#pragma once

// Moving a vehicle other than by its wheels: the reset and jump request of
// the primary button, the hop back onto the wheels, and aircraft, which follow
// their flying character.

#include <cstdint>

struct VehicleInstance;

// 1: a reset puts the vehicle straight at its target; 0: it hops there. One
// value for all vehicles.
extern uint8_t gVehicleResetMode;

void Vehicle_ResetOrJump(VehicleInstance* vi);
void Vehicle_UpdateResetHop(VehicleInstance* vi);
void Aircraft_Update(VehicleInstance* vi);
