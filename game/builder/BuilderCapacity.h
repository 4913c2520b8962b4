#pragma once

// The level capacity meter: the level's counts against the game's fixed
// budgets, as one percentage (0-100) the editing core refuses to pass.

#include <cstdint>

struct WorldInfo;
class BuilderEditor;

struct BuilderCapacityCounts {
    int32_t characters = 0;
    int32_t ageLines = 0;
    int32_t gizmos = 0;
    int32_t specials = 0;
    int32_t linkedShown = 0;
    int32_t shown = 0;
    int32_t indexed = 0;
    int32_t animationLoad = 0;
};

// Recounts the level (editing only; the meter reads 0 otherwise). Answers
// the largest ratio before the cap of 100.
int32_t Builder_CountCapacity(BuilderEditor* builder, WorldInfo* world);
