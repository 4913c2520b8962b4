#include "game/actions/TakeOverSteering.h"

// The taken-over character is steered by its rider's own control step; the
// game gives the link nothing of its own to do here.
void TakeOver_ControlPartner(CharacterInstance*, uint32_t) {}
