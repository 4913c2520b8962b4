#include "game/vehicles/VehicleNeighbours.h"

VehicleNeighbours gVehicleNeighbours;
