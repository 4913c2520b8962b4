#pragma once

// The framework's render flag word: the character passes clear it around
// their draws; the previous value is returned.

#include <cstdint>

uint32_t RenderFlag_Set(uint32_t value);
uint32_t RenderFlag_Get();
