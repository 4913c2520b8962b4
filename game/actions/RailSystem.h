#pragma once

// The level's rail system as scripts reach it: a player attached to a rail
// special (or detached), and its jump switch.

#include <cstdint>

struct RyHSpecial;
struct WorldInfo;

// Attaches the player slot to the special's rail; a null special detaches it.
void RailSystem_Attach(WorldInfo* level, int32_t player, const RyHSpecial* special);
void RailSystem_SetJump(WorldInfo* level, int32_t player, int32_t jump);
