#include "game/actions/MovementTail.h"

#include "game/actions/HitSteps.h"

// A damaging surface's blow is a recoil away from it: the same throw-back,
// with the caller's speeds and time.
void Character_KnockBack(CharacterInstance* c, const float* direction, float verticalSpeed, float speed, float time,
                         int32_t flags)
{
    Character_StartRecoil(c, direction, verticalSpeed, speed, time, static_cast<uint32_t>(flags));
}

// No puppet of this game runs away on its own.
void Character_UpdateRunAway(CharacterInstance*) {}

// Every action of this game does its work in the control step's action
// update; nothing is left for after the move.
void CharAction_UpdateCharacter(CharacterInstance*) {}
