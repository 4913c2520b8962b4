// A character's magic at a target: the ability answers are the game's magic
// interface; the character side of the casting (its magic-button word and
// magic target) is not built yet.

#include "game/spells/MagicTargets.h"

#include "game/support/GizmoMagicInterface.h"
#include "platform/foundation/system/Pending.h"

bool Character_HasMagicFor(const CharacterInstance* character, bool dark)
{
    GizmoMagicInterface* answers = gGizmoMagicInterface;
    if (!character || !answers)
        return false;
    auto* c = const_cast<CharacterInstance*>(character);
    return (dark ? answers->CanUseDarkMagic(c) : answers->CanUseMagic(c)) != 0;
}

void Character_AimMagicAt(CharacterInstance* character, GizmoMagic* target)
{
    (void)character, (void)target;
    PENDING("Character_AimMagicAt");
}
