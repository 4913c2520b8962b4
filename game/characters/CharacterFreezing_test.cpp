/*
 * Checks the freeze from both ends: what a second freeze does to a creature and to a player, how
 * fast the ice melts with and without a pressed pad, and who is refused. The shatter tests call
 * Character_Freeze twice with no update between, so the full first duration is still left when the
 * second one is compared with it.
 */
#include "game/characters/CharacterFreezing.h"
#include "game/actions/FreezingTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

// The studs of a shattered creature fly out as studs in flight.
class FreezeShatterTest : public ::testing::Test {
protected:
    pickup_test::StudsInFlight studs;
    GameActionsInUse actions;
};

TEST_F(FreezeShatterTest, ASecondFreezeShattersACreatureIntoItsStudsAndAPlayerIntoNone)
{
    CharacterInstance creature;
    creature.stateFlags = 3u;
    creature.centre[1] = 1.0f;
    Character_SetAction(&creature.typeBlock.action, -1);
    studs.Clear();
    ASSERT_EQ(Character_Freeze(&creature, 3.0f, nullptr), 1);
    EXPECT_EQ(int32_t(studs.Value()), 0);
    // Since 3.0 s remain, 3.8 s is longer by more than the margin and shatters.
    ASSERT_EQ(Character_Freeze(&creature, 3.8f, nullptr), 1);
    const int32_t value = int32_t(studs.Value());
    // Freeze_ShatterStuds' range, in tens.
    EXPECT_GE(value, Freeze_ShatterStuds(0));
    EXPECT_LE(value, Freeze_ShatterStuds(0xFFFF));
    EXPECT_EQ(value % 10, 0);

    CharacterInstance player;
    player.stateFlags = 3u | kCharPlayerControlled;
    player.centre[1] = 1.0f;
    Character_SetAction(&player.typeBlock.action, -1);
    studs.Clear();
    ASSERT_EQ(Character_Freeze(&player, 3.0f, nullptr), 1);
    ASSERT_EQ(Character_Freeze(&player, 5.0f, nullptr), 1);
    EXPECT_EQ(int32_t(studs.Value()), 0) << "a player scatters none";
}

class CharacterFreezeTest : public FreezeTest {};

TEST_F(CharacterFreezeTest, BreakingFreeThawsTwentyOneTimesAsFast)
{
    c->stateFlags = kCharPlayerControlled;
    // About 126 steps of 1/60 s use up 2.1 s, and thawing needs a value below zero, hence one step
    // more.
    ASSERT_EQ(Character_Freeze(c.get(), 2.1f, nullptr), 1);
    const int waited = Thaw();
    // The first freeze has fully thawed, so this one starts anew and is not measured against ice
    // still left.
    ASSERT_EQ(Character_Freeze(c.get(), 2.1f, nullptr), 1);
    pad.requested = 0x20;
    const int pressed = Thaw();
    EXPECT_NEAR(waited, 127, 1); // just past 2.1 s
    EXPECT_NEAR(pressed, 7, 1);  // 2.1 s / 21
    EXPECT_FALSE(c->statusBits2 & kStatus2Frozen);
}

TEST_F(CharacterFreezeTest, TheShatterStudsAreFiftySixtyOrSeventyAndARefreezeWithinTheMarginOnlyHints)
{
    for (uint32_t r : {0u, 21845u, 43690u, 65534u})
        EXPECT_EQ(Freeze_ShatterStuds(r) % 10, 0);
    EXPECT_EQ(Freeze_ShatterStuds(0), 50);
    EXPECT_EQ(Freeze_ShatterStuds(30000), 60);
    EXPECT_EQ(Freeze_ShatterStuds(65534), 70);
    EXPECT_EQ(Freeze_ShatterStuds(65535), 80);

    ASSERT_EQ(Character_Freeze(c.get(), 3.0f, nullptr), 1);
    ASSERT_TRUE(sounds.ok());
    const size_t voices = sounds.Playing().size();
    // No more than the margin longer: only the hint, no shatter.
    EXPECT_EQ(Character_Freeze(c.get(), 3.75f, nullptr), 1);
    // A shatter plays a sound, so an unchanged count shows that none took place.
    EXPECT_EQ(sounds.Playing().size(), voices);
    EXPECT_TRUE(Frozen());
}

TEST_F(CharacterFreezeTest, ThoseThatCannotBeFrozen)
{
    c->flags4548 = 0x1000000u;
    EXPECT_EQ(Character_Freeze(c.get(), 1.0f, nullptr), 0);
    // Cleared so that the next refusal can come from the ride alone.
    c->flags4548 = 0;
    c->attachment.flags = 0x2; // a rider reading its host's pad
    EXPECT_EQ(Character_Freeze(c.get(), 1.0f, nullptr), 0);
    EXPECT_FALSE(Frozen());
}

} // namespace
