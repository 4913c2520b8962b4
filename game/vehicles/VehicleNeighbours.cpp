#include "game/vehicles/VehicleNeighbours.h"

VehicleServices gVehicleServices;
int32_t gGameWideModeWord = 0;
