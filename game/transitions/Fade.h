#pragma once

#include <cstdint>

// Screen transition types by name: "blackwipe" 1, "stillscreenwipe" 2,
// "stillscreen" 3, "spinwipe" 4, "crossfade" 5, "blackcrossfade" 6, any
// other word 0 (plain fade).
int32_t Fade_TypeFromName(const char* name);
