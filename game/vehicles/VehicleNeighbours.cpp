/*
 * Defines the game-wide mode word and starts it at zero.
 */
#include "game/vehicles/VehicleNeighbours.h"

int32_t gGameWideModeWord = 0;
