#include "game/hud/HudCutscene.h"

// The game's HUD keeps no option record: a cutscene taking over leaves it
// as it is.
void HudObj_EnsureOptionBits(void*, int32_t, int32_t) {}
