#pragma once

// Builds a material from two parameter words: the source record of the
// material pool (its index + 1, 0 for the default material) and the texture
// id (-1 keeps the source's). Null when the source is outside the pool or
// no record is free.

#include <cstdint>

struct RYMTL;

RYMTL* MaterialBuild(uint32_t first, uint32_t second);
