#pragma once

// A character riding a vehicle, around its movement step.

#include <cstdint>

struct CharacterInstance;

// Phase 0 before the rider's movement step, 1 after it.
void Vehicle_UpdateRider(CharacterInstance* character, int32_t phase);
