#pragma once

// The loading cauldron: two scene objects of the builder's default scene drawn spinning in a lower
// corner while the game loads.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CauldronDisplay {
    uint32_t flags = 0; // bit 0: started (the covered-screen wait is over)
    float timer = 0.0f;
    RyHSpecial first = {};  // "CauldronBoil_nearlyFull"
    RyHSpecial second = {}; // "CauldronBoil_nearlyFull_LG"
    int32_t spin = 0;       // 16-bit angle units, not wrapped
};
extern CauldronDisplay gLoadingCauldron;

// 1 when it drew or still waits, 0 when either object is missing.
int32_t Cauldron_Draw(CauldronDisplay* display);
// The loading icon as the loading screens ask for it.
inline int32_t GameLoadingIcon_Draw() { return Cauldron_Draw(&gLoadingCauldron); }
