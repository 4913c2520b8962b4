// Spell points (which entry a point takes, replacement, reset) and whether a
// caster works a target.
#include "game/spells/SpellPoints.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/spells/MagicCasting.h"

#include <gtest/gtest.h>

namespace {

// The table is a global whose entries hold pointers to characters that live on a test's stack, so
// it is emptied before and after each test; otherwise a later test could meet held entries with
// dead pointers.
class SpellPointsTest : public ::testing::Test {
protected:
    void SetUp() override { gSpellPoints = SpellPointTable{}; }
    void TearDown() override { gSpellPoints = SpellPointTable{}; }
};

TEST_F(SpellPointsTest, ThreeSourcesFromAnEmptyTableTakeEntriesZeroTwoAndOne)
{
    CharacterInstance a, b;
    a.index = 3;
    b.index = 7;
    const float p[3] = {1, 2, 3};
    EXPECT_EQ(SpellPoints_Add(&a, nullptr, 1.0f, 1, 0, 0, 0), 0);
    EXPECT_EQ(gSpellPoints.cursor, 1);
    // The cursor stands at 1, yet the second source is expected in entry 2; the third then fills
    // the gap at 1.
    EXPECT_EQ(SpellPoints_Add(&b, nullptr, 1.0f, 1, 0, 0, 0), 2);
    EXPECT_EQ(SpellPoints_Add(nullptr, p, 2.0f, 7, 5, 1, 1), 1);
    const SpellPoint& e = gSpellPoints.points[1];
    EXPECT_EQ(e.position, p);
    // A radius of 2 is stored as 2 x 1.5 = 3, and its square as 9.
    EXPECT_FLOAT_EQ(e.radius, 3.0f);
    EXPECT_FLOAT_EQ(e.radiusSquared, 9.0f);
    EXPECT_EQ(e.parameter, 5u);
    EXPECT_EQ(e.flags, kSpellPointFirstOption | kSpellPointSecondOption);
    // With no position given, the entry points at the character's own position array.
    EXPECT_EQ(gSpellPoints.points[0].position, a.position);
}

TEST_F(SpellPointsTest, TheSameCharacterReplacesItsPointAndAFullTableOverwritesAtTheCursor)
{
    CharacterInstance c[5];
    for (int i = 0; i < 5; ++i)
        c[i].index = static_cast<uint8_t>(i);
    EXPECT_EQ(SpellPoints_Add(&c[0], nullptr, 1.0f, 1, 0, 0, 0), 0);
    EXPECT_EQ(SpellPoints_Add(&c[0], nullptr, 2.0f, 2, 0, 0, 0), 0);
    EXPECT_EQ(gSpellPoints.points[0].kind, 2u);
    EXPECT_EQ(gSpellPoints.points[1].active, 0);

    // The entries are filled by hand, so all four are held by other characters and the cursor can
    // start at 2.
    gSpellPoints = SpellPointTable{};
    for (int i = 0; i < 4; ++i) {
        gSpellPoints.points[i].active = 1;
        gSpellPoints.points[i].character = &c[i];
    }
    gSpellPoints.cursor = 2;
    // Four held entries move n four times: back to the cursor.
    EXPECT_EQ(SpellPoints_Add(&c[4], nullptr, 1.0f, 1, 0, 0, 0), 2);
    EXPECT_EQ(gSpellPoints.cursor, 3);
    EXPECT_EQ(SpellPoints_Add(nullptr, nullptr, 1.0f, 1, 0, 0, 0), -1);
}

TEST_F(SpellPointsTest, ResetEmptiesEveryEntryButKeepsItsWord)
{
    CharacterInstance a;
    SpellPoints_Add(&a, nullptr, 1.0f, 1, 9, 1, 1);
    // The word and the reused flag are set by hand. After the reset only 0x1 of the flags remains,
    // while the two option bits set by the add are gone.
    gSpellPoints.points[0].word = 42;
    gSpellPoints.points[0].flags |= kSpellPointReused;
    SpellPoints_Reset();
    const SpellPoint& e = gSpellPoints.points[0];
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.character, nullptr);
    EXPECT_EQ(e.position, nullptr);
    EXPECT_EQ(e.parameter, 0u);
    EXPECT_EQ(e.radius, 0.0f);
    EXPECT_EQ(e.word, 42u);
    EXPECT_EQ(e.flags, kSpellPointReused);
}

TEST(SpellPointsCasting, OnlyTheMagicActionAimedAtTheTargetCasts)
{
    GizmoMagic t;
    MagicCaster caster;
    // The magic action id is global, so it is put back at the end. The first check needs it to
    // differ from 40 on entry.
    const int32_t savedAction = gMagicCast.magicAction;
    caster.actionId = 40;
    caster.magicTarget = &t;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 0); // no "Magic" action
    gMagicCast.magicAction = 40;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 1);
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, nullptr), 0);
    caster.actionId = 41;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 0);
    gMagicCast.magicAction = savedAction;
}

} // namespace
