// Letting go of a balloon.

#include "game/actions/Balloon.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/ActionBlock.h"

void Character_LetGoOfBalloon(CharacterInstance* character)
{
    if (!character || gHitActions.ballooning < 0 || character->typeBlock.action.id != gHitActions.ballooning)
        return;
    if (gCharacterHitServices.endBallooning)
        gCharacterHitServices.endBallooning(character);
    else
        Character_SetAction(&character->typeBlock.action, -1);
}
