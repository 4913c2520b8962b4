/*
 * Checks the entry builder with small masks, reusing one entry so later calls must overwrite
 * earlier results.
 */
#include "game/spells/SpellWheelEntries.h"

#include "game/front-end/SpellTable.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

constexpr uint64_t Bits(std::initializer_list<int> bits)
{
    uint64_t m = 0;
    // The 64-bit one keeps shifts past bit 31 defined.
    for (int b : bits)
        m |= uint64_t{1} << b;
    return m;
}

TEST(SpellWheelEntries, EntriesShowTheHighestAllowedSpellOrTheDefaultIconEmpty)
{
    WheelEntry e;
    EXPECT_TRUE(SpellWheel_EntryForMask(Bits({23, 25}), 2, kSpellIconOrdinary, 0, &e));
    EXPECT_EQ(e.icon, gSpells[25].icon);
    EXPECT_EQ(e.state, kWheelNormal);
    // Slot 2 reads its own highlight bit: 4 >> 2 & 1 is 1.
    EXPECT_TRUE(SpellWheel_EntryForMask(Bits({23}), 2, kSpellIconOrdinary, 1 << 2, &e));
    EXPECT_EQ(e.icon, gSpells[23].icon);
    EXPECT_EQ(e.state, kWheelHighlighted);
    // Spell 23 lies outside slot 3's group.
    EXPECT_FALSE(SpellWheel_EntryForMask(Bits({23}), 3, kSpellIconOrdinary, 0, &e));
    EXPECT_EQ(e.icon, 26);
    EXPECT_EQ(e.state, kWheelEmpty);
    // With no spell allowed, the slot-1 special case gives the true.
    EXPECT_TRUE(SpellWheel_EntryForMask(0, 1, kSpellIconSpecial, 0, &e));
    EXPECT_EQ(e.icon, kWheelSpecialEmptyIcon);
    EXPECT_TRUE(SpellWheel_EntryForMask(Bits({20}), 1, kSpellIconHero, 0, &e));
    EXPECT_EQ(e.icon, 21);
}

} // namespace
