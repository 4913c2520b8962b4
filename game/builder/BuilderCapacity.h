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

// Outside editing, every obstacle whose objects answer the animation query
// (argument 2) restarts at its start pose: obstacles knocked over in a test
// play stand again.
void Builder_ObstacleUpkeep(BuilderEditor* builder, WorldInfo* world);
// The magic-target effect on the current target obstacle, while the game's
// switch is on and the camera works normally: full from a timer of 3 s,
// else (timer - 1) / 2, not below 0.
void Builder_TargetEffect(BuilderEditor* builder, WorldInfo* world);
// Outside a tutorial, instanced gizmos of no piece (item gizmos and
// temporary ones aside) whose owner is missing or of no piece either are
// switched inactive and invisible.
void Builder_HideTemplates(BuilderEditor* builder, WorldInfo* world);
