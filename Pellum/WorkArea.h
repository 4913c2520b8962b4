#pragma once

#include <cstdint>

// The current display's rectangle in global coordinates, as the work area;
// zeros and false when there is no display.
bool GetWorkAreaBounds(std::int32_t& left, std::int32_t& top, std::int32_t& right, std::int32_t& bottom);
