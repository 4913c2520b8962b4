#include "game/front-end/SpellWheel.h"

#include "game/front-end/SpellTable.h"

namespace {

constexpr uint64_t Bit(int32_t b) { return uint64_t{1} << b; }

int32_t LastAllowed(uint64_t allowed, const int16_t* list, int32_t current)
{
    int32_t answer = current;
    for (int32_t i = 0; i < SpellGroup_Length(list); ++i)
        if (SpellMask_Allows(allowed, list[i]))
            answer = list[i];
    return answer;
}

} // namespace

// clang-format off
const SpellGroup kSpellGroups[kWheelSlots] = {
    {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -1},
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, -1}},
    {{20, 21, 22, -1}, {254, -1}},
    {{23, 24, 25, -1}, {254, -1}},
    {{26, 27, -1}, {254, -1}},
    {{28, -1}, {254, -1}},
    {{29, -1}, {254, -1}},
    {{30, -1}, {254, -1}},
    {{31, -1}, {254, -1}},
};
// clang-format on

const WheelEntry kDefaultWheel[kWheelSlots] = {{1, 0, 0},  {20, 1, 0}, {23, 2, 0}, {26, 3, 0},
                                               {28, 4, 0}, {29, 5, 0}, {30, 6, 0}, {31, 7, 0}};

uint8_t SpellIcon_ForKind(SpellIconKind kind, uint8_t icon)
{
    if (kind == kSpellIconSpecial)
        return icon == 0 ? kWheelSpecialEmptyIcon : icon;
    if (icon != 20)
        return icon;
    switch (kind) {
    case kSpellIconHero: return 21;
    case kSpellIconSecondForm: return 36;
    case kSpellIconSecondFormFixed: return 34;
    case kSpellIconThirdForm: return 35;
    case kSpellIconFourthForm: return 37;
    default: return icon;
    }
}

int32_t SpellGroup_NextSpellInMask(uint64_t allowed, int32_t slot, int32_t current, int32_t cycle, int32_t best)
{
    if (slot < 0 || slot >= kWheelSlots)
        return -1;
    const SpellGroup& g = kSpellGroups[slot];
    if (!cycle) {
        if (best == 0 && slot == 0)
            return current;
        return LastAllowed(allowed, g.best, current);
    }
    const int16_t* list = g.cycle[0] == kSpellGroupUseBest ? g.best : g.cycle;
    const int32_t n = SpellGroup_Length(list);
    if (current == -1 && n > 0 && SpellMask_Allows(allowed, list[0]))
        return list[0];
    int32_t at = -1;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == current)
            at = i;
    for (int32_t step = 1; step <= n; ++step) {
        const int32_t spell = list[(at + step + n) % n];
        if (spell == current)
            break; // a full turn
        if (SpellMask_Allows(allowed, spell))
            return spell;
    }
    if (SpellMask_Allows(allowed, current))
        return current;
    return SpellGroup_NextSpellInMask(allowed, slot, current, 0, best);
}

uint64_t Spells_AllowedMask(uint64_t current, const SpellMaskInputs& in)
{
    uint64_t kept = current & (Bit(0) | Bit(20) | Bit(21));
    uint64_t fresh;
    if (in.allSpells) {
        fresh = 0xFFFFFFFFull & ~(Bit(20) | Bit(21));
    } else if (in.everySpellLevel) {
        fresh = ~(Bit(0) | Bit(20) | Bit(21));
        for (int32_t id = 0; id < kSpellCount; ++id)
            if (gSpells[id].soldInShop && !SpellMask_Allows(in.known, id))
                fresh &= ~Bit(id);
        fresh |= Bit(0);
    } else {
        fresh = in.known | Bit(0);
    }
    if (in.lesson >= 0 && in.lesson < 64)
        fresh |= Bit(in.lesson);
    if (in.heroLike) {
        kept &= ~Bit(29);
        if (in.storyLevel)
            kept &= Bit(0) | Bit(20);
    } else {
        kept &= ~(Bit(21) | Bit(30));
    }
    if (!in.mayUse22And25)
        kept &= ~(Bit(22) | Bit(25));
    if (in.firstSpecialLevel)
        kept &= ~Bit(20);
    uint64_t mask = kept | fresh | Bit(55);
    if (in.everySpellLevel)
        mask &= ~Bit(24);
    return mask;
}
