/*
 * Fills one wheel slot by scanning spell ids downwards against its group and the allowed mask, or
 * else from the default wheel.
 */
#include "game/spells/SpellWheelEntries.h"

#include "game/front-end/SpellTable.h"

bool SpellWheel_EntryForMask(uint64_t allowed, int32_t slot, SpellIconKind kind, uint8_t highlightBits,
                             WheelEntry* out)
{
    // This false leaves out untouched; the last one has filled it.
    if (!out || slot < 0 || slot >= kWheelSlots)
        return false;
    const SpellGroup& g = kSpellGroups[slot];
    const int32_t n = SpellGroup_Length(g.best);
    // Counting down, the first match is the highest id: 25 for bits 23 and 25 in slot 2.
    for (int32_t spell = kSpellCount - 1; spell >= 0; --spell) {
        bool inGroup = false;
        for (int32_t i = 0; i < n; ++i)
            inGroup = inGroup || g.best[i] == spell;
        if (!inGroup || !SpellMask_Allows(allowed, spell))
            continue;
        out->icon = SpellIcon_ForKind(kind, gSpells[spell].icon);
        out->slot = static_cast<uint8_t>(slot);
        out->state = (highlightBits >> slot & 1) ? kWheelHighlighted : kWheelNormal;
        return true;
    }
    *out = kDefaultWheel[slot];
    // True here even for a mask of 0.
    if (kind == kSpellIconSpecial && slot == 1) {
        out->icon = kWheelSpecialEmptyIcon; // the special type's own slot-1 ability
        out->state = (highlightBits >> slot & 1) ? kWheelHighlighted : kWheelNormal;
        return true;
    }
    out->state = kWheelEmpty;
    return false;
}
