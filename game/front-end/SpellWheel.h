#pragma once

// The spell wheel's rules over masks: the spell groups of the eight wheel
// slots, the next spell of a slot, the icon a character type shows and a
// character type's allowed mask.

#include <cstdint>

constexpr int32_t kWheelSlots = 8;
constexpr int32_t kSpellGroupEnd = -1;
constexpr int32_t kSpellGroupUseBest = 254;
constexpr uint8_t kWheelSpecialEmptyIcon = 32;

enum WheelEntryState : uint8_t { kWheelNormal = 1, kWheelHighlighted = 2, kWheelEmpty = 3 };

struct SpellGroup {
    int16_t best[20];
    int16_t cycle[20];
};
extern const SpellGroup kSpellGroups[kWheelSlots];
// A group list's length up to its end mark (20 at most).
inline int32_t SpellGroup_Length(const int16_t* list)
{
    int32_t n = 0;
    while (n < 20 && list[n] != kSpellGroupEnd)
        ++n;
    return n;
}
// Whether the mask allows the spell (bits 0-63).
inline bool SpellMask_Allows(uint64_t mask, int32_t spell)
{
    return spell >= 0 && spell < 64 && (mask & (uint64_t{1} << spell));
}

struct WheelEntry {
    uint8_t icon = 0;
    uint8_t slot = 0;
    uint8_t state = 0;
};
extern const WheelEntry kDefaultWheel[kWheelSlots];

// How a character type changes the icons it shows.
enum SpellIconKind : int32_t {
    kSpellIconOrdinary = 0,
    kSpellIconSpecial,       // the special type: icon 0 becomes 32
    kSpellIconHero,          // the hero type or a kind-4 type: icon 20 becomes 21
    kSpellIconSecondForm,    // 20 becomes 36 (34 with the fixed form model)
    kSpellIconSecondFormFixed,
    kSpellIconThirdForm,     // 20 becomes 35
    kSpellIconFourthForm,    // 20 becomes 37
};
uint8_t SpellIcon_ForKind(SpellIconKind kind, uint8_t icon);

// The next spell of a slot for a character allowed the mask; -1 for a
// negative slot. The special type keeps its current spell (its caller).
int32_t SpellGroup_NextSpellInMask(uint64_t allowed, int32_t slot, int32_t current, int32_t cycle, int32_t best);

// What a character type's allowed mask is recomputed from.
struct SpellMaskInputs {
    uint64_t known = 0;         // the known-spells mask
    uint8_t allSpells = 0;      // the all-spells switch
    uint8_t everySpellLevel = 0; // the current level lets every spell be used
    uint8_t storyLevel = 0;
    uint8_t firstSpecialLevel = 0;
    int32_t lesson = -1;        // the current lesson spell
    uint8_t heroLike = 0;       // the hero type or a kind-4 type
    uint8_t mayUse22And25 = 0;
};
uint64_t Spells_AllowedMask(uint64_t current, const SpellMaskInputs& in);
