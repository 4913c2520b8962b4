/*
 * Defines the single shared switch record, starting with its header's defaults.
 */
#include "game/levels/GameSwitches.h"

GameSwitches gGameSwitches;
