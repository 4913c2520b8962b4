#pragma once

// Two small services of game code: the length of a path given as a list of
// points, and the look-up of a named entry in one group of a scene's grouped
// name table (animations picked by name, such as a crowd member's "Idle").

#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

// A point source: the points a spline or path object carries.
struct RyPointSource {
    uint32_t word0 = 0;
    RyDynArray<float[3]> points;
    int16_t count = 0; // points in use; never more than the array holds
};

// The length of the path through the points, the last joined back to the
// first when closed; 0 for fewer than two points.
float RyPointListLength(const RyPointSource* source, bool closed);

// The grouped name table of a scene record: groups of named entries.
struct RyGroupedNameEntry {
    const char* name = nullptr; // zero-terminated; null never matches
    uint32_t words[2] = {};
    uint32_t frameCount = 0;    // read by the scene code's frame queries
};
struct RyGroupedNameGroup {
    uint32_t words[2] = {};
    RyDynArray<RyGroupedNameEntry> entries;
};
struct RySceneNameTable {
    RyDynArray<RyGroupedNameGroup> groups;
};

// The index of the entry named `name` (compared without regard to case) in
// group `group`, or -1. A group index at or past the table grows the table
// to index + 1 groups first (the existing groups kept); new groups are empty
// on the default arena.
int32_t RySceneFindGroupedName(RySceneNameTable* table, uint32_t group, const char* name);
