#pragma once

// Floating vehicles on water surfaces that are ordinary level geometry.

struct VehicleInstance;

void Boat_UpdateBuoyancy(VehicleInstance* vi);
