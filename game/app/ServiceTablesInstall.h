#pragma once

// Points every support unit's service table at the game's own routines; entries
// already set stay.
void SupportServices_Install();
