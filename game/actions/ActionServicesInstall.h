#pragma once

// Points every action unit's service table at the game's own routines; entries
// already set stay.
void ActionServices_Install();
