#include "game/characters/CharacterCastButton.h"

#include "game/characters/CharacterInstance.h"
#include "game/spells/TargetHolds.h"

namespace {
bool InCastingAction(const CharacterInstance* c)
{
    return c && c->typeBlock.action.id == kCastingAction;
}
} // namespace

int32_t Character_GetCastButtonState(const CharacterInstance* c)
{
    if (!c)
        return 0;
    const int32_t pressed = Spell_CastButtonHeld(c);
    const uint32_t bits = Spell_CastBits(c);
    if (c->playerIndex < 0 && !InCastingAction(c))
        return pressed;
    // No character has spell-wheel entries, so players read the button as in the casting action.
    return pressed ? 1 : (bits & kCastHeld) ? 2 : 0;
}
