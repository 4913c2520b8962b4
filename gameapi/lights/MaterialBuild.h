#pragma once

// Builds a material from two parameter words (the character system's).

#include <cstdint>

struct RYMTL;

RYMTL* MaterialBuild(uint32_t first, uint32_t second);
