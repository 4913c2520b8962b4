// The spell-it caster view of a character.

#include "game/characters/CharacterSpellIt.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"

#include <cstring>

void Character_FillSpellItCaster(CharacterInstance* c, SpellItCaster* out)
{
    if (!out)
        return;
    *out = SpellItCaster{};
    if (!c)
        return;
    const CharActionBlock& a = c->typeBlock.action;
    out->character = c;
    out->actionId = a.id;
    out->actionAnim = a.animation;
    out->castTimer = a.remaining;
    // The action's target record is a spell-it only while the action is the cast.
    out->actionTarget = gSpellItCaster.spellItAction >= 0 && a.id == gSpellItCaster.spellItAction
                            ? static_cast<GizmoSpellIt*>(a.targetRecord)
                            : nullptr;
    out->actionWord = a.half;
    out->flags = a.flags;
    out->castByAiming = c->castByAiming != 0;
    if (const GamePadState* pad = c->typeBlock.control) {
        out->buttonsHeld = pad->words[1];
        out->buttonsPressed = pad->requested;
    }
    std::memcpy(out->centre, c->centre, sizeof out->centre);
    std::memcpy(out->position, c->position, sizeof out->position);
    out->yaw = c->yaw;
    std::memcpy(out->velocity, c->velocity, sizeof out->velocity);
    out->playerDriven = (c->stateFlags & kCharPlayerControlled) != 0;
}

void Character_TakeSpellItCaster(CharacterInstance* c, const SpellItCaster& v)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // A new action starts from a wiped block, as every action change does;
    // the bits casting cleared stay clear in it.
    const bool changed = v.actionId != a.id;
    if (changed)
        Character_SetAction(&a, static_cast<int16_t>(v.actionId));
    a.animation = static_cast<int16_t>(v.actionAnim);
    a.remaining = v.castTimer;
    if (v.actionTarget)
        a.targetRecord = v.actionTarget;
    a.half = v.actionWord;
    a.flags = changed ? a.flags & v.flags : v.flags;
    c->castByAiming = v.castByAiming ? 1 : 0;
    std::memcpy(c->velocity, v.velocity, sizeof c->velocity);
}
