#pragma once

// Driving on water: the propulsion that ramps towards the driver's target,
// the water's drag, and boats pushed along a spline of the level.

struct VehicleInstance;

void Vehicle_WaterPropulsion(VehicleInstance* vi);
void Vehicle_WaterDrag(VehicleInstance* vi);
void Vehicle_FollowPathSpline(VehicleInstance* vi);
// Forgets the propulsion point taken from the first vehicle (a new run).
void Vehicle_ResetPropulsionPoint();
