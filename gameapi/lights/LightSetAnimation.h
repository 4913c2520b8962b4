#pragma once

// The animation of a level-editor light set (its animated lights advanced by
// a time step).

struct LightSet;

void LightSet_Animate(LightSet* set, float dt);
