/*
 * Defines the spell-hit callback, which ignores both arguments and reaches only PENDING.
 */
#include "game/actions/MagicEffects.h"

#include "platform/foundation/system/Pending.h"

void Character_OnSpellHit(CharacterInstance* character, Bolt* bolt)
{
    (void)character;
    (void)bolt;
    PENDING("Character_OnSpellHit");
}
