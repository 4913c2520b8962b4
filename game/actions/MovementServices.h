#pragma once

// The movement routines' neighbours that the game's own code answers: the
// surface table's flags, the ground probe at a ledge, pushblocks, control modes, sounds and animation timings.
// Installed at start-up into the empty entries of the wall and hang
// service tables; an entry already set (a game layer's own, a
// test's) is kept.
void MovementServices_Install();
