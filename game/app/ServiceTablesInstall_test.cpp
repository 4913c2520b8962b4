#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/controls/GamePads.h"
#include "game/app/ServiceTablesInstall.h"
#include "game/app/ServiceTablesKept_test.h"
#include "game/actions/ActionAsks.h"
#include "game/actions/Barrel.h"
#include "game/builder/BuilderWalls.h"
#include "game/items/ItemSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/actions/Cloak.h"
#include "game/actions/Minecarts.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/actions/SocialActions.h"
#include "game/levels/Sparks.h"
#include "game/actions/SuperCarry.h"
#include "game/spells/TargetHolds.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// After the start-up install the gameplay units' tables answer from the real pool,
// player slots and player flags; a character without a record has no animation.
TEST(ServiceTablesInstall, TheTablesReachThePoolThePlayersAndTheRecords)
{
    ry::test::KeptGlobals kept;
    KeepServiceTables(kept);
    ServiceTables_Install();

    auto pool = std::make_unique<CharacterInstance[]>(3);
    pool[1].stateFlags = kCharInUse | kCharPlayerControlled;
    kept(gCharacterInstances, pool.get());
    kept(gCharacterCount, 3);
    kept(PlayerSlots);
    PlayerSlots[0] = &pool[1];
    PlayerSlots[1] = nullptr;

    EXPECT_EQ(ActionAsk_PlayerSlot(0), &pool[1]);
    GamePadState pad;
    pad.words[1] = 0x48;
    pad.stickMagnitude = 0.75f;
    pool[1].typeBlock.control = &pad;
    EXPECT_EQ(Character_GetHeldItem(&pool[1]), nullptr) << "nothing in hand";
    // A player in the wall-push action is seen through the real player slots.
    kept(gFixedActions);
    gFixedActions.builderPushWall = 12;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 0);
    pool[1].typeBlock.action.id = 12;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 1);
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(Builder_AnyPlayerPushingWall(), 0);
    PlayerSlots[0] = &pool[1];

    // A character without a type record has no animations.
    EXPECT_EQ(ActionAsk_HasAnim(&pool[0], 4), 0);
    EXPECT_EQ(ActionAsk_AnimZSpeed(&pool[0], 4), 0.0f);
    EXPECT_EQ(ActionAsk_AnimTime(&pool[0], 4, 0.0f, -1.0f, 0), 0.0f);
    pool[1].typeBlock.control = nullptr;

}

} // namespace
