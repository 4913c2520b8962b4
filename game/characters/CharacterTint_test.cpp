/*
 * Checks the height test on both sides of its strict 0.75 limit and with the wrong type bit.
 */
#include "game/characters/CharacterTint.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterTint, HighAboveGroundNeedsTheHeightAndTheTypeBit)
{
    EXPECT_EQ(Character_IsHighAboveGround(10.8f, 10.0f, 1u << 14), 1);
    EXPECT_EQ(Character_IsHighAboveGround(10.75f, 10.0f, 1u << 14), 0);
    EXPECT_EQ(Character_IsHighAboveGround(12.0f, 10.0f, 1u << 13), 0);
}

} // namespace
