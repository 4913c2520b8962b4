#pragma once

// The game interface's hook into the level start (the call itself is one of the neighbour steps).

#include <cstdint>

// The game interface's level-start hook, called with 0 as a level start ends; null: none.
extern void (*gGameInterfaceLevelStartHook)(int32_t value);
