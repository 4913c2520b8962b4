#include "game/vehicles/VehicleNeighbours.h"

#include "ry2api/rycore/ryrandom.h"

VehicleServices gVehicleServices = [] {
    VehicleServices s;
    s.randomFloat = RyRandFloat;
    return s;
}();
int32_t gGameWideModeWord = 0;
