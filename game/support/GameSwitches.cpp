/*
 * Defines the one gGameSwitches object, zeroed before any other initialisation.
 */
#include "game/support/GameSwitches.h"

GameSwitches gGameSwitches;
