/*
 * Checks the handlers and the busy test on the fixture's character, setting the action block by
 * hand and then reading the velocities. Some calls go straight to a function and others through
 * ActionType_Get, which also shows that the table's rows were filled before the test body runs.
 */
#include "game/actions/ActionHandlers.h"
#include "game/characters/PadCharacterTestSupport_test.h"
#include "game/characters/CharacterPathTurn.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/CharFacing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct ActionHandlersTest : PadCharacterFixture {};

TEST_F(ActionHandlersTest, ACaughtGrappleIsBusyOnlyOnceItHolds)
{
    c->typeBlock.action.id = 99;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 0);
    c->typeBlock.action.subState = 0x2;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 1);
    // subState still holds 0x2 here, so it is the id of -1 alone that ends the busy state.
    c->typeBlock.action.id = -1;
    EXPECT_EQ(Character_IsBusyAction(c.get()), 0);
}

TEST_F(ActionHandlersTest, TheComboStandsDeadStillBetweenHits)
{
    c->typeBlock.action.id = 5;
    // 0x8 is one of the bits in the handler's 0x1C mask, so this counts as between hits.
    c->typeBlock.action.flags = 0x8;
    c->velocity[0] = c->velocity[2] = 2.0f;
    c->desiredVelocity[0] = 1.0f;
    EXPECT_EQ(ActionType_Get(5)->handler, &ActionHandler_Combo);
    EXPECT_EQ(ActionHandler_Combo(c.get(), 0, &pad, 0.0f, rates), 0u);
    EXPECT_EQ(c->velocity[0], 0.0f);
    EXPECT_EQ(c->velocity[2], 0.0f);
    EXPECT_EQ(c->desiredVelocity[0], 0.0f);
    // During a hit the animation's speeds drive it (none recorded here).
    c->typeBlock.action.flags = 0;
    EXPECT_EQ(ActionHandler_Combo(c.get(), 0, &pad, 0.0f, rates), 1u);
}

TEST_F(ActionHandlersTest, SwipeRunsAlongAndRecoilPushesStraightBack)
{
    c->targetYaw = 0x4000;
    EXPECT_EQ(CharAction_SwipeVelocity(c.get(), 0, &pad, 0.0f, rates), 1u);
    // At 0x4000 the sine is 1, so the whole run speed, 4 for this character, falls on X.
    EXPECT_NEAR(c->desiredVelocity[0], 4.0f, 1e-5f);
    c->typeBlock.action.speed = 1.5f;
    EXPECT_EQ(CharAction_RecoilVelocity(c.get(), 0, &pad, 0.0f, rates), 1u);
    EXPECT_NEAR(c->desiredVelocity[0], -1.5f, 1e-5f);
    EXPECT_NEAR(c->desiredVelocity[2], 0.0f, 1e-5f);
    // The stopping handlers of the table.
    for (int16_t id : {22, 30, 52, 59, 64}) {
        // Set afresh for each id; otherwise the zero left by the last handler would pass for the
        // next.
        c->desiredVelocity[0] = 3.0f;
        EXPECT_EQ(ActionType_Get(id)->handler(c.get(), 0, &pad, 0.0f, rates), 1u) << id;
        EXPECT_EQ(c->desiredVelocity[0], 0.0f) << id;
    }
}

} // namespace
