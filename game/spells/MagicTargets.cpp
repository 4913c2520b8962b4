// A character's magic at a target: the character side of the casting (its
// magic abilities and its magic-button word) is not built yet.

#include "game/spells/MagicTargets.h"

#include "platform/foundation/system/Pending.h"

bool Character_HasMagicFor(const CharacterInstance* character, bool dark)
{
    (void)character, (void)dark;
    PENDING("Character_HasMagicFor");
    return false;
}

void Character_AimMagicAt(CharacterInstance* character, GizmoMagic* target)
{
    (void)character, (void)target;
    PENDING("Character_AimMagicAt");
}
