#pragma once

// The player's driving of a vehicle: stick to steering, yaw assist and top
// speed, the turn-back at the play area's boundary and the facing sync.

#include "physics/KineTypes.h"

struct VehicleInstance;

// 1 upright (up y at least 0.5), 0 on its side or roof, (2y)^2 between.
float Vehicle_Uprightness(float upY);
// The yaw assist of an angle off the desired direction in degrees.
float Vehicle_YawAssist(float degrees, float speed, float upright);
void Vehicle_PlayerDriveInput(VehicleInstance* vi);
void Vehicle_UpdateTurnBack(VehicleInstance* vi);
void Vehicle_BeginTurnBack(VehicleInstance* vi, const KineVec4& side, const KineVec4& a, const KineVec4& b);
void Vehicle_SyncCharacterFacing(VehicleInstance* vi);
