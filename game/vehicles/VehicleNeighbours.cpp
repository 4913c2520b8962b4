#include "game/vehicles/VehicleNeighbours.h"

VehicleNeighbours gVehicleNeighbours;
VehicleServices gVehicleServices;
