#include "game/characters/Zapping.h"

#include "game/actions/DisabledStates.h"
#include "game/actions/SpecialMoveSupport.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"

#include <cmath>

// Active, able to show the zap, not exempt from harm and not in an action a zap may not break.
int32_t Character_CanBeZapped(const CharacterInstance* c)
{
    if (!(c->stateFlags & kCharInUse) || !ActionAsk_HasAnim(c, kAnimDeactivated) || Character_TestExemptFlag(c))
        return 0;
    const int16_t id = c->typeBlock.action.id;
    const FixedActionIds& f = gFixedActions;
    if (id == kActionZipUp)
        return 0;
    for (int16_t excluded : {f.getIn, f.teleport, f.grapple, f.grappleCatch})
        if (FixedAction_Is(id, excluded))
            return 0;
    return 1;
}
