#include "game/actions/MagicAnims.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

#include <memory>

// The lengths come from the type's own animation entries; a character without
// a type, or a type without the animation, has none.
TEST(MagicAnims, AnimLengthReadsTheTypesEntryAndAnswersZeroWithoutOne)
{
    actiontest::TypeAnims anims;
    anims.Add(7, 0.5f, 30, 0.1f);
    auto c = std::make_unique<CharacterInstance>();
    EXPECT_EQ(Magic_AnimLength(nullptr, 7, 0), 0.0f);
    EXPECT_EQ(Magic_AnimLength(c.get(), 7, 0), 0.0f);

    anims.Give(c.get());
    EXPECT_FLOAT_EQ(Magic_AnimLength(c.get(), 7, 0), 0.5f);
    EXPECT_NEAR(Magic_AnimLength(c.get(), 7, 1), 0.4f, 1e-3f); // the blend-out is stored as a half
    EXPECT_EQ(Magic_AnimLength(c.get(), 8, 0), 0.0f);
}

TEST(MagicAnims, PlayNowMakesTheAnimationCurrent)
{
    actiontest::TypeAnims anims;
    anims.Add(7, 0.5f);
    auto c = std::make_unique<CharacterInstance>();
    anims.Give(c.get());
    Magic_PlayNow(c.get(), 7);
    EXPECT_EQ(c->animation.current, 7);
}
