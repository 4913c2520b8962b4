#pragma once

#include <cstdint>

// The type a player's slot plays now (-1 none).
int16_t Player_SlotCharacterType(int32_t player);
