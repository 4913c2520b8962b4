#pragma once

#include <cstdint>

// Reads and discards single bytes of an open engine file until its position
// AND mask is 0 (or the file ends); returns the bytes skipped, 0 for a handle
// without an open file.
uint32_t RyFileReadAlign(uint32_t handle, uint32_t mask);
