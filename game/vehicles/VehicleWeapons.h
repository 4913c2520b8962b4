#pragma once

// Items a vehicle throws ahead or drops behind: on the attack button for a
// player, on the fire request, aimed at the first player, for the others.

struct VehicleInstance;

void Vehicle_UpdateWeapon(VehicleInstance* vi);
