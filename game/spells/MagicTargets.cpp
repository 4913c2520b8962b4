// A character's magic at a target: the ability answers are the game's magic
// interface; aiming holds the button casting is held on.

#include "game/spells/MagicTargets.h"

#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoMagicInterface.h"

bool MagicTargets_HasMagicFor(const CharacterInstance* character, bool dark)
{
    GizmoMagicInterface* answers = gGizmoMagicInterface;
    if (!character || !answers)
        return false;
    auto* c = const_cast<CharacterInstance*>(character);
    return (dark ? answers->CanUseDarkMagic(c) : answers->CanUseMagic(c)) != 0;
}

void MagicTargets_AimMagicAt(CharacterInstance* character, GizmoMagic* target)
{
    if (!character)
        return;
    character->magicTarget = target;
    if (GamePadState* pad = character->typeBlock.control)
        pad->words[1] |= gCharButtons.action;
}
