/*
 * Flips a character's wand-light bit on request, and tears down an attached light by clearing its
 * bit, resetting its values, destroying its object and leaving the light-up action.
 */
#include "game/characters/CharacterWandLight.h"

#include "game/actions/WandLight.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/levels/LevelLightPool.h"
#include "game/spells/SpellModeSteps.h"

#include <cmath>

void Character_ToggleWandLight(CharacterInstance* c)
{
    if (c)
        c->spellState ^= kSpellWandLightState;
}

namespace {

WandLightServices& S() { return gWandLight; }

CharActionBlock& A(CharacterInstance* c) { return c->typeBlock.action; }

// An id of -1 means no action, so an unset light-up id is ruled out first; otherwise an idle
// character would match it.
bool InLightUp(const CharacterInstance* c) { return S().lightUpAction != -1 && c->typeBlock.action.id == S().lightUpAction; }

void DestroyLight(CharacterInstance* c)
{
    CharWandLight* l = WandLight_For(c);
    if (!l || !l->object)
        return;
    DynamicLights_DestroyObject(l->lightList, l->object);
    // Clearing the pointer makes a repeated call return early instead of destroying the object
    // twice.
    l->object = nullptr;
}

} // namespace

void Character_ClearAttachedState(CharacterInstance* c)
{
    if (!c || !(c->spellState & kLightAttached))
        return;
    c->spellState &= ~kLightAttached;
    if (CharWandLight* l = WandLight_For(c)) {
        l->level = 0.0f;
        l->timer2 = 0.0f;
        l->stanceAnim = S().plainIdle;
    }
    DestroyLight(c);
    if (InLightUp(c))
        Character_SetAction(&A(c), -1);
}
