/*
 * Clears horizontal velocity, leaves the vertical part alone and reports handled.
 */
#include "game/actions/CharActionSpellIt.h"

#include "game/gizmos/GizmoSpellIt.h"

int32_t CharAction_SpellIt(SpellItCaster* c)
{
    c->velocity[0] = c->velocity[2] = 0.0f;
    return 1;
}
