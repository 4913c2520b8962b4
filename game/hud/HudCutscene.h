#pragma once

// What the game HUD is told when a cutscene takes over the game.

#include <cstdint>

// Gives the HUD object its option record with the two option bits.
void HudObj_EnsureOptionBits(void* hud, int32_t a, int32_t b);
