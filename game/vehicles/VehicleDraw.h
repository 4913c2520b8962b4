#pragma once

// The moving parts of a vehicle the character model lacks (wheels, axles,
// shock absorbers) and the effects a vehicle starts as it is drawn.

#include <cstdint>

struct VehicleInstance;

// Entry n of the manager's effect table: low 16 bits the effect (0xFFFF
// none), bit 16 a timed effect.
uint32_t Vehicle_EffectId(const VehicleInstance* vi, int32_t n);
// Effect n at p: a one-shot emitter at the scale, or the timed effect.
void Vehicle_EmitEffect(const VehicleInstance* vi, int32_t n, const float* p, float scale);
// A burst of count particles of effect n (vel null: the type's own), or the timed effect.
void Vehicle_BurstEffect(const VehicleInstance* vi, int32_t n, const float* p, const float* vel, int32_t count,
                         float scale);
// Landing, wheel dust and splashes, impacts, the damage stage, the armour
// burst, the vehicle's own emitters and the wading effect.
void Vehicle_UpdateEffects(VehicleInstance* vi);
void Vehicle_UpdateWheelEffects(VehicleInstance* vi);

// The decoration of a character in a vehicle bonus area, drawn at its draw
// matrix and mirrored in the reflection plane (the plane's alternative
// coordinate last).
void Vehicle_DrawDecoration(int32_t characterId, const float* matrix, int32_t mirrorAxis, float reflectionPlane,
                            float alternative);
