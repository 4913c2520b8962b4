#include "game/gizmos/GizmoSpellIt.h"

SpellItOptions gSpellItOptions;
const float SpellItWobble[kSpellItWobbleCount] = {0.01f, 0.05f, 0.01f, 1.0f};
