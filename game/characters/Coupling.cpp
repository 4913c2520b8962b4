/*
 * Records a coupling on the body alone: the trailer is not written, so the pair can only be undone
 * through the body that holds it. The balloon calls hand the start on and steer by writing
 * targetYaw.
 */
#include "game/characters/Coupling.h"

#include "game/characters/Balloon.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"

void Character_Couple(CharacterInstance* body, CharacterInstance* trailer, int32_t joinLocator, int32_t couplePoint)
{
    if (!body || !trailer || body == trailer)
        return;
    body->coupledObject = trailer;
    body->coupleLocator = joinLocator;
    body->couplePoint = couplePoint;
}

void Character_Uncouple(CharacterInstance* body, CharacterInstance* trailer)
{
    if (!body || !trailer || body->coupledObject != trailer)
        return;
    // Both indices return to -1, meaning none, since 0 could name a real locator.
    body->coupledObject = nullptr;
    body->coupleLocator = -1;
    body->couplePoint = -1;
    body->couplingFlags = 0;
}

void Character_StartBalloon(CharacterInstance* character, int32_t flag)
{
    Character_StartBallooning(character, flag);
}

void Character_SetBalloonHeading(CharacterInstance* character, uint16_t heading)
{
    if (character && character->typeBlock.action.id == kActionBallooning)
        character->targetYaw = heading;
}
