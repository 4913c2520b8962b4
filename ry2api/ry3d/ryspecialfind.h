#pragma once

// Specials found by part of their name.

#include "ry2api/ry3d/ryspecial.h"

#include <cstdint>

// Writes {scene, special} for each named special of the scene whose name
// contains the text (without regard to case; an empty text matches every
// named special), in table order, at most maximum of them; their count.
int32_t RySpecialFindByNamePart(RyGScene* scene, RyHSpecial* out, const char* text, int32_t maximum);
