#pragma once

// Carrying a piece (state 17): the ghost in front of the builder character,
// the put-down, the variant cycle and the race route; pointing at pieces
// (state 18).

#include <cstdint>

struct BuilderPiece;

// The yaw a carried piece takes from the character's yaw by its rotation rule.
uint16_t Builder_CarryYaw(const BuilderPiece* piece, uint16_t yaw);
