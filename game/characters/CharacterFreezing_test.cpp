#include "game/characters/CharacterFreezing.h"

#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionBlock.h"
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

} // namespace
