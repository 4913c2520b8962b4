#pragma once

// The animation of a level-editor light set: its own clock advanced by a
// time step, the lights' current colours following it.

struct RTLBlock;

void LightSet_Animate(RTLBlock* set, float dt);
