#pragma once

// The play frame's transition step at a level change: the fade out, or the
// screen covered at once, as the level left and the pending one ask.
void Transition_LevelChangeStep();
