/*
 * Lowers a timer without stopping it at zero or ending the action; a null character is ignored.
 */
#include "game/actions/Puppet.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"

void Puppet_Tick(CharacterInstance* c)
{
    if (c && c->typeBlock.action.id == kActionPuppet)
        c->typeBlock.action.timer -= Game_FrameTime;
}
