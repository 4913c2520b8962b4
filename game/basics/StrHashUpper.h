#pragma once

#include <cstdint>

// The game's name hash: seed 5381, times 79 plus each character folded to
// upper case, over at most 32 characters, the name padded with blanks to 4,
// 8, 12, 16, 24 or 32 characters.
uint32_t RyStrHashUpper(const char* name);
