#include "game/transitions/TransitionSteps.h"

#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"

// Screen transitions at a level change: a level with its own fade (flag
// bit 10) going to an ordinary level of an area without a quick cut fades
// out; any other change covers the screen at once. A door change fades at
// three quarters of the speed.
void Transition_LevelChangeStep()
{
    if (Level_IsNoChangePending() || Transition_Level() != 0.0f)
        return;
    const WorldInfo* world = gCurrentWorld;
    const LevelRecord* current = world ? world->level : nullptr;
    const LevelRecord* pending = gPendingLevel;
    const AreaRecord* pendingArea =
        pending && gAreas && pending->firstArea >= 0 && pending->firstArea < gAreaCount ? &gAreas[pending->firstArea]
                                                                                       : nullptr;
    const bool fade = current && (current->flags & (1u << 10)) && pending && !(pending->flags & (1u << 24)) &&
                      !(pendingArea && (pendingArea->flags & (1u << 1)));
    if (fade) {
        Transition_Start(kStandardTransition, 2, 0.0f);
    } else {
        Transition_SetLevel(1.0f);
        gStillScreen.requested = 0;
    }
    if (gDoorDestination >= 0 && pending)
        gTransitionSpeedFactors[0] = 0.75f;
}
