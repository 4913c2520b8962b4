#include "game/characters/CharacterMoveTail.h"

#include "game/characters/HitSteps.h"
#include "game/characters/CharacterInstance.h"

// A damaging surface's blow is a recoil away from it: the same throw-back,
// with the caller's speeds and time. A character the blow has just killed
// keeps its death: a recoil would replace the dying action.
void Character_KnockBack(CharacterInstance* c, const float* direction, float verticalSpeed, float speed, float time,
                         int32_t flags)
{
    if (!c || (c->stateFlags >> 24) != 0)
        return;
    Character_StartRecoil(c, direction, verticalSpeed, speed, time, static_cast<uint32_t>(flags));
}

// No puppet of this game runs away on its own.
void Character_UpdateRunAway(CharacterInstance*) {}
