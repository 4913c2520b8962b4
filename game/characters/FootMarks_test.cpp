#include "game/characters/FootMarks.h"

#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> gOpacities;

class FootMarksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gOpacities.clear();
        system.kindCount = 2;
        system.kinds[0].surfaceType = 3;
        system.kinds[1].surfaceType = 5;
        system.defaultKind = 0;
        system.draw = [](const RyHSpecial*, const float*, float opacity, const float*) {
            gOpacities.push_back(opacity);
            return 1;
        };
    }

    FootMarkSystem system;
    CharacterInstance character;
};

TEST_F(FootMarksTest, TheSixtyFifthMarkReplacesTheOldest)
{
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
    FootMarks_Draw(&system);
    FootMarks_Update(&system, 0.75f);
    FootMarks_Draw(&system);
    FootMarks_Update(&system, 0.75f);
    FootMarks_Draw(&system);
    ASSERT_EQ(gOpacities.size(), 2u);
    EXPECT_FLOAT_EQ(gOpacities[0], 1.0f);
    EXPECT_FLOAT_EQ(gOpacities[1], 0.5f);
}

} // namespace
