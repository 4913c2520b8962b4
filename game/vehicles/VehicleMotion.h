#pragma once

// The motion only some vehicles have: a bike's lean, wheelie and wipe-out,
// and a boat's water fraction, paddling, speed cap and display on water.

#include <cstdint>

struct VehicleInstance;

// sign(a) |a|^1.2 of a = speed share x steering x lean scale x -1.5,
// clamped to [-max right, max left].
float Vehicle_LeanTarget(const VehicleInstance* vi);
// The lean's half-life from the lean-rate byte.
float Vehicle_LeanHalfLife(uint32_t rateByte);
// Pushes every component of the angular velocity out to at least 5 and
// starts a 3.0 s wipe-out.
void Bike_StartWipeOut(VehicleInstance* vi);
void Bike_UpdateMotion(VehicleInstance* vi);
void Boat_UpdateMotion(VehicleInstance* vi);
// Switches between its water and land values by its water fraction.
void Amphibious_UpdateMotion(VehicleInstance* vi);
