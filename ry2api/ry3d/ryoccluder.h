#pragma once

// Occluders: large quads that hide what lies behind them, kept in sets that
// the scene draw projects once per view and tests object boxes against.

#include <cstdint>

struct RyOccluder {
    float corners[4][4];   // world corners along the outline; the fourth value unused
    float projected[4][4]; // x/w, y/w, z/w, w per corner
    float bounds[6];       // min x, max x, min y, max y, min w, max w
    float spare[2];
};
static_assert(sizeof(RyOccluder) == 160, "occluder records are 160 bytes");

struct RyOccluderSet {
    RyOccluder* occluders;
    int32_t* order; // one index per occluder, sorted front to back
    int32_t capacity;
    int32_t count;
    int32_t usable;
    uint8_t prepared;
    float projection[16]; // world to clip
    float second[16];
};
