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

// The set being prepared or tested; the scene draw points it at its set.
extern RyOccluderSet* ryOccluderCurrent;

// Stores both matrices, projects every occluder and sorts the usable ones
// front to back (ascending largest w).
void RyOccluderPrepare(RyOccluderSet* set, const float second[16], const float projection[16]);
// 1 when the box (in world space, or in the space of the given world matrix)
// is wholly hidden behind one occluder of the prepared set, else 0.
uint32_t RyOccluderTestBox(const RyOccluderSet* set, const float min[3], const float max[3], const float* world);
