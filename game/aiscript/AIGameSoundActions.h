#pragma once

// The script sound actions' shared state.

#include <cstdint>

// The voice handle handed with every renewal of a held script sound;
// cleared when such a line starts.
extern uint32_t gAIGameLoopingSfxParams;
