/*
 * Checks the mark ring through its add, update, draw and reset calls on a system the fixture owns.
 * SetUp fills two kinds, for terrains 3 and 5, and makes kind 0 the default. The tests steer the
 * choice of kind through the character's terrain and then read the marks directly.
 */
#include "game/characters/FootMarks.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

namespace {

class FootMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system.kindCount = 2;
        system.kinds[0].surfaceType = 3;
        system.kinds[1].surfaceType = 5;
        system.defaultKind = 0;
    }

    FootMarkSystem system;
    CharacterInstance character;
};

TEST_F(FootMarksTest, TheSixtyFifthMarkReplacesTheOldest)
{
    // Each x is the number of its add, so the overwritten slot shows: add 64 goes to index 0,
    // oldest moves on to 1, and slot 1 still holds 1.0.
    for (int32_t i = 0; i < kFootMarkCount + 1; ++i) {
        const float p[3] = {float(i), 0.0f, 0.0f};
        FootMarks_Add(&system, p, 0, 0, 0, &character);
    }
    EXPECT_EQ(system.live, kFootMarkCount);
    EXPECT_EQ(system.oldest, 1);
    EXPECT_EQ(system.marks[0].position[0], 64.0f);
    EXPECT_EQ(system.marks[1].position[0], 1.0f);
    FootMarks_Reset(&system);
    EXPECT_EQ(system.live, 0);
}

TEST_F(FootMarksTest, KindFollowsTheTerrainElseTheDefault)
{
    const float p[3] = {};
    character.terrain = 5;
    FootMarks_Add(&system, p, 0, 0, 0, &character);
    // No kind has surface 9, so this mark takes default kind 0, while 5 matched index 1.
    character.terrain = 9;
    FootMarks_Add(&system, p, 0, 0, 0, &character);
    EXPECT_EQ(system.marks[0].kind, 1);
    EXPECT_EQ(system.marks[1].kind, 0);
    // A default kind outside the table and no kinds at all add nothing.
    system.defaultKind = 2;
    FootMarks_Add(&system, p, 0, 0, 0, &character);
    system.kindCount = 0;
    FootMarks_Add(&system, p, 0, 0, 0, &character);
    EXPECT_EQ(system.live, 2);
}

TEST_F(FootMarksTest, MarksFadeOverOneAndAHalfSecondsAndVanishAtZero)
{
    const float p[3] = {};
    FootMarks_Add(&system, p, 0, 0, 0x4000, &character);
    // The opacity drawn is the time left over one and a half seconds; a kind
    // without a loaded special draws nothing.
    EXPECT_FLOAT_EQ(system.marks[0].remaining, 1.5f);
    FootMarks_Draw(&system);
    FootMarks_Update(&system, 0.75f);
    EXPECT_FLOAT_EQ(system.marks[0].remaining, 0.75f);
    FootMarks_Update(&system, 0.75f);
    EXPECT_LE(system.marks[0].remaining, 0.0f);
    FootMarks_Draw(&system);
}

} // namespace
