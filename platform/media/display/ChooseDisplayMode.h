#pragma once

#include <cstdint>

// Fits width and height to the shape of the current display module's current
// mode, choosing among the module's modes (see ChooseDisplayModeFrom). False
// without a module or when nothing changed.
bool ChooseDisplayMode(uint32_t& width, uint32_t& height, uint32_t depth, uint32_t minimumWidth,
                       uint32_t minimumHeight);
