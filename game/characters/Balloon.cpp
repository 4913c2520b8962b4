// Balloons: starting, steering speed, popping and letting go.

#include "game/characters/Balloon.h"

#include "game/actions/CharFacing.h"
#include "game/characters/Coupling.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "ry2api/rycore/ryangle.h"

void Character_StartBallooning(CharacterInstance* c, int32_t mode)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kActionBallooning);
    a.subState = uint8_t(mode);
    const int32_t anim = CharAnim_FindActionByName("ballooning");
    a.animation = int16_t(anim >= 0 && Character_ModelHasAnim(c, anim) ? anim : c->baseIdle);
    a.speed = kBalloonNoSpeed;
    // No backpack locator lookup and no level part table of balloon variants are built: the
    // balloon has no locator (255) and no variant (-1).
    a.bytes[0] = 255;
    a.subState = 1;
    a.value = 1.0f;
    a.scratch = -1;
}

void Character_SetBalloonSpeed(CharacterInstance* c, float speed)
{
    if (c && c->typeBlock.action.id == kActionBallooning)
        c->typeBlock.action.speed = speed;
}

void Character_PopBalloon(CharacterInstance* c)
{
    if (!c || c->typeBlock.action.id != kActionBallooning)
        return;
    // Without a valid balloon variant the pop releases no part: it only ends the action.
    Character_SetAction(&c->typeBlock.action, -1);
}

void Character_LetGoOfBalloon(CharacterInstance* character)
{
    if (!character || gHitActions.ballooning < 0 || character->typeBlock.action.id != gHitActions.ballooning)
        return;
    // Letting go loses the balloon: the pop, or the bare end of the action.
    if (character->typeBlock.action.id == kActionBallooning)
        Character_PopBalloon(character);
    else
        Character_SetAction(&character->typeBlock.action, -1);
}
