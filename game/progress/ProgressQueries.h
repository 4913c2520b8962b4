#pragma once

#include <cstdint>

// Whether the named area is complete in the game's progress record.
int32_t Progress_IsAreaCompleteByName(const char* name);
