#pragma once

// Tying a vehicle to the character that it is: the attachment at creation,
// the marker over a marked computer-driven vehicle, and the matrix of a part
// model stretched between two points.

#include "physics/KineTypes.h"

#include <cstdint>

struct VehicleInstance;

// The damage-pose entry for hit points: clamp(hp - 2, 0, 8), one further
// while armoured.
uint16_t Vehicle_DamagePoseIndex(int32_t hitPoints, bool armoured);
// Switches the character into its vehicle role; saves what the release gives back.
void Vehicle_AttachCharacter(VehicleInstance* vi);
// Gives the character back what the attachment changed (the release's part).
void Vehicle_DetachCharacter(VehicleInstance* vi);
// The level's global-special index of the pedestal the marker stands on (0xFFFF none).
extern uint16_t gVehiclePedestalSpecial;
// False when no marker is shown (unmarked, or driven by a player).
bool Vehicle_DrawMarker(VehicleInstance* vi);
// A part model 0.1 long stretched from a to b with thickness t, turned about the vehicle's up axis.
void Vehicle_StretchedPartMatrix(const VehicleInstance* vi, KineMatrix& out, const KineVec4& a, const KineVec4& b,
                                 float t);
