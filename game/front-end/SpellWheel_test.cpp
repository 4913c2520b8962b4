#include "game/front-end/SpellWheel.h"

#include "game/front-end/SpellTable.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t Bits(std::initializer_list<int> bits)
{
    uint64_t m = 0;
    for (int b : bits)
        m |= uint64_t{1} << b;
    return m;
}

TEST(SpellWheel, CyclingWalksTheSlotsAllowedSpellsAndComesBack)
{
    const uint64_t allowed = Bits({3, 7});
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 7, 1, 1), 3);
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 3, 1, 1), 7);
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, -1, 1, 1), 3); // first allowed after none
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({1, 7}), 0, -1, 1, 1), 1);
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({7}), 0, 7, 1, 1), 7); // a full turn: still allowed
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, -1, 7, 1, 1), -1);
    // Without cycling: the last allowed spell of the best list.
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({23, 25}), 2, -1, 0, 1), 25);
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({23, 25}), 2, 23, 1, 1), 25);
    EXPECT_EQ(SpellGroup_NextSpellInMask(0, 2, 24, 0, 1), 24); // none allowed: the current one
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 5, 0, 0), 5); // slot 0 without best
}

TEST(SpellWheel, TheIconOfEachKindOfType)
{
    struct Case {
        SpellIconKind kind;
        uint8_t in, out;
    } cases[] = {{kSpellIconSpecial, 0, 32},        {kSpellIconSpecial, 20, 20},  {kSpellIconHero, 20, 21},
                 {kSpellIconSecondForm, 20, 36},    {kSpellIconSecondFormFixed, 20, 34},
                 {kSpellIconThirdForm, 20, 35},     {kSpellIconFourthForm, 20, 37}, {kSpellIconHero, 5, 5},
                 {kSpellIconOrdinary, 20, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(SpellIcon_ForKind(c.kind, c.in), c.out) << c.kind;
}

TEST(SpellWheel, TheAllSpellsSwitchAllowsEveryLowSpellButTwentyAndTwentyOne)
{
    SpellMaskInputs in;
    in.allSpells = 1;
    for (uint8_t hero : {0, 1}) {
        in.heroLike = hero;
        const uint64_t mask = Spells_AllowedMask(0, in);
        EXPECT_EQ(mask, (0xFFFFFFFFull & ~Bits({20, 21})) | Bits({55})) << int(hero);
    }

    SpellMaskInputs normal;
    normal.known = Bits({3, 22, 25});
    normal.lesson = 30;
    EXPECT_EQ(Spells_AllowedMask(Bits({21, 30, 9}), normal), Bits({0, 3, 22, 25, 30, 55}));
    normal.heroLike = 1;
    normal.storyLevel = 1;
    EXPECT_EQ(Spells_AllowedMask(Bits({20, 21}), normal), Bits({0, 3, 20, 22, 25, 30, 55}));
    normal.firstSpecialLevel = 1;
    EXPECT_EQ(Spells_AllowedMask(Bits({20, 21}), normal) & Bits({20}), 0u);

    SpellMaskInputs every;
    every.everySpellLevel = 1;
    every.known = Bits({5});
    const uint64_t mask = Spells_AllowedMask(0, every);
    EXPECT_TRUE(mask & Bits({5}));
    EXPECT_FALSE(mask & Bits({6}));  // a shop spell not yet known
    EXPECT_TRUE(mask & Bits({14}));  // a lesson spell
    EXPECT_FALSE(mask & Bits({24})); // never in such a level
    EXPECT_TRUE(mask & Bits({0}));
}

} // namespace
