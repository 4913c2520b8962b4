// Owner: E5A
#pragma once

#include <cstdint>

// Engine start-up from (option code, value) pairs ended by code 0. Most codes
// take one 32-bit value; code 6 takes four words, code 94 a double, codes 10
// to 13 the addresses of pointers the engine fills. Returns 1. Called once.
int32_t RyInitHardware(int32_t code, ...);
