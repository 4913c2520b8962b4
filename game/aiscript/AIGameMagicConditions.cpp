// Conditions on magic targets named in a script: at their start, at their
// end, who uses them and whether they finished moving. The outputs are read as
// the other gizmo conditions read theirs.

#include "game/aiscript/AIGameConditions.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoMagic.h"

namespace {

#define MG_ARGS (void)system, (void)instance, (void)creature, (void)word, (void)setup

GizmoMagic* Magic(uintptr_t setup)
{
    GizmoHandle h = reinterpret_cast<GizmoHandle>(setup);
    if (!h || GizmoMagic_TypeId < 0 || h->typeIndex != GizmoMagic_TypeId)
        return nullptr;
    return static_cast<GizmoMagic*>(Gizmo_AsBase(h));
}

// The character is the one casting at the target.
bool Uses(const CharacterInstance* c, const GizmoMagic* g) { return c && g && g->user == c; }

} // namespace

float AICond_ForceAtStart(RY_AICOND_ARGS) { return AICond_ObstacleAtStart(system, instance, creature, word, setup); }
float AICond_ForceAtEnd(RY_AICOND_ARGS) { return AICond_ObstacleAtEnd(system, instance, creature, word, setup); }
float AICond_MagicAtEnd(RY_AICOND_ARGS) { return AICond_ObstacleAtEnd(system, instance, creature, word, setup); }

float AICond_PlayerUsingForce(RY_AICOND_ARGS)
{
    MG_ARGS;
    return AIGame_Truth(Uses(AIGame_Player1(), Magic(setup)));
}
float AICond_EitherPlayerUsingForce(RY_AICOND_ARGS)
{
    MG_ARGS;
    const GizmoMagic* g = Magic(setup);
    return AIGame_Truth(Uses(AIGame_Player1(), g) || Uses(AIGame_Player2(), g));
}
float AICond_UsingForce(RY_AICOND_ARGS)
{
    MG_ARGS;
    return AIGame_Truth(Uses(AIGame_CreatureCharacter(creature), Magic(setup)));
}
// In use: someone casts at it or holds its claim.
float AICond_ForceBeingUsed(RY_AICOND_ARGS)
{
    MG_ARGS;
    const GizmoMagic* g = Magic(setup);
    return AIGame_Truth(g && (g->user || g->claim));
}
// Complete: enabled and at its end (its start when flipped); a target without
// a set has nothing left to move.
float AICond_ForceComplete(RY_AICOND_ARGS)
{
    MG_ARGS;
    const GizmoMagic* g = Magic(setup);
    return AIGame_Truth(g && !(g->magicState & kMagicDisabled) && g->AtEnd());
}
// Finished: at its end, whether or not it is enabled.
float AICond_ForceFinished(RY_AICOND_ARGS)
{
    MG_ARGS;
    const GizmoMagic* g = Magic(setup);
    return AIGame_Truth(g && g->AtEnd());
}
