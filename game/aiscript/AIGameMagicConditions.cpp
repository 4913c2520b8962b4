// Conditions on magic targets named in a script: at their start, at their
// end. They read the same outputs as the other gizmo conditions.

#include "game/aiscript/AIGameHandlers.h"

float AICond_ForceAtStart(RY_AICOND_ARGS) { return AICond_ObstacleAtStart(system, instance, creature, word, setup); }
float AICond_ForceAtEnd(RY_AICOND_ARGS) { return AICond_ObstacleAtEnd(system, instance, creature, word, setup); }
float AICond_MagicAtEnd(RY_AICOND_ARGS) { return AICond_ObstacleAtEnd(system, instance, creature, word, setup); }
