#pragma once

// An area hit is a blast of the game's ring of eight: the gizmo code's name
// for Blast_Add, with the same arguments in the same order.

#include "game/combat/Blasts.h"

#include <cstdint>

// (position, radius, grow time, source or null, spark effect (-1 none),
// option bits, detonator kind (-1 none)); the blast, or null without a position.
Blast* AreaHit_Add(const float* position, float radius, float duration, CharacterInstance* source, int32_t sparkEffect,
                   uint32_t options, int32_t kind);
