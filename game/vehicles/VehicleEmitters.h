#pragma once

// A vehicle's own particle emitters from its setup, and the ray that measures
// how far a point is from a vehicle's body.

#include <cstdint>

struct VehicleInstance;
struct VehicleEmitterDef;
struct VehicleManager;
struct CharacterInstance;

// How fast the vehicle moves: its forward speed afloat, its character's
// speed in the air, else the spin of its first powered wheel (absolute).
float Vehicle_MotionMeasure(const VehicleInstance* vi);
// Particles a continuous emitter gives this frame: min + (max - min) t,
// t the speed fraction for velocity-linked ones, else 1.
int32_t VehicleEmitter_Rate(const VehicleInstance* vi, const VehicleEmitterDef* e);
void Vehicle_UpdateEmitter(VehicleInstance* vi, VehicleEmitterDef* e);
// The distance along the ray from point towards the body to the vehicle's
// body surface (hit point to out), or length when there is none.
float Vehicle_RayToBody(VehicleManager* manager, const CharacterInstance* character, const float* point,
                        float length, float* out);
float Vehicles_RayToBody(const CharacterInstance* character, const float* point, float length);
// The wading effect in the frame the character goes under the water surface.
void Vehicle_EmitDriveEffect(VehicleInstance* vi);
// An armoured vehicle with the surface-armour switch loses its armour over
// ground of surface kind 10.
void Vehicle_CheckArmourSurface(VehicleInstance* vi);
