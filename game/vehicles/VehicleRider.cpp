#include "game/vehicles/VehicleRider.h"

// The vehicles of this game keep their riders in place themselves (the rider
// link and its draw-time snap); a rider needs nothing more around its step.
void Vehicle_UpdateRider(CharacterInstance*, int32_t) {}
