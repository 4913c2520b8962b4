#include "game/spells/CreatedSpells.h"

#include "game/characters/CharacterInstance.h"

void Character_OnCreatedSpells(CharacterInstance* c)
{
    if (!c || c->playerIndex < 0 || c->playerIndex >= 8)
        return;
    // The characters' game data gives no spell-wheel entries (fewer than two), so no player takes a list
    // of the pool; and the spell wheel's set-up is not built, so a wheel state is left as it is.
    c->targetList = nullptr;
}
