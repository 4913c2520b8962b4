// The tag's item step on real item slots: the old body takes its best item
// back out when the game asks for it.
#include "game/characters/ControlSwap.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ry::items_test;

namespace {

// Works on two characters built in the fixture itself rather than taken from a level pool. The
// swap settings and player slots are copied before the defaults go in and put back ahead of the
// base class's own teardown, so a setting changed by a test ends with it.
class ControlSwapItemsTest : public ItemTypesFixture {
protected:
    void SetUp() override
    {
        ItemTypesFixture::SetUp();
        savedSwap_ = gControlSwap;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        gControlSwap = ControlSwapState{};
        types_ = Load("item_type Sword\n obj sword\n sword\n rating 5\n hold_locator\n  locator right_hand\n }\n"
                      " putaway_locator\n  locator back\n }\n}\n");
        ASSERT_NE(types_, nullptr);
        for (CharacterInstance* c : {&a_, &b_}) {
            c->stateFlags = kCharStateMask;
            c->typeBlock.action.id = -1;
            Character_InitItemSlots(Character_ItemArea(c));
        }
        a_.playerIndex = 0;
        a_.stateFlags |= kCharPlayerControlled;
        // Only the index field is set here; a_ is the steered giver in slot 0 and b_ an unsteered
        // member in slot 2.
        b_.playerIndex = 2;
    }
    void TearDown() override
    {
        gControlSwap = savedSwap_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        ItemTypesFixture::TearDown();
    }

    CharacterInstance a_, b_;
    GizItem sword_;
    ItemTypeTable* types_ = nullptr;
    ControlSwapState savedSwap_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
};

TEST_F(ControlSwapItemsTest, ATagTakesTheOldBodysBestItemOutOnlyWhenTheGameAsks)
{
    sword_.type = &types_->records[0];
    ItemSlot* slot = Character_AddItem(&a_, &sword_, 0, 0, 0, 0.0f, 0);
    ASSERT_NE(slot, nullptr);
    // The item has to start out of the hand, or the later checks could not tell a take-out from an
    // item that was there before.
    ASSERT_NE(slot->state, kSlotHeld);
    Character_ItemArea(&a_)->current = slot; // the item the player had chosen
    ASSERT_EQ(Character_SwapControl(&a_, &b_, 0, 0, 1), 1);
    EXPECT_NE(slot->state, kSlotHeld);
    EXPECT_NE(slot->state, kSlotTakingOut);

    // Control returns to a_ so that the second swap repeats the first one, with the setting as the
    // one difference.
    ASSERT_EQ(Character_SwapControl(&b_, &a_, 0, 0, 1), 1); // back to a
    gControlSwap.takeOutItemOnTag = 1;
    ASSERT_EQ(Character_SwapControl(&a_, &b_, 0, 0, 1), 1);
    // Both states count as taken out, because the item may still be on its way to the hand; the
    // first swap ruled out both.
    EXPECT_TRUE(slot->state == kSlotHeld || slot->state == kSlotTakingOut);
    // Nothing to take out leaves the other body as it was.
    ASSERT_EQ(Character_SwapControl(&b_, &a_, 0, 0, 1), 1);
    EXPECT_EQ(Character_ItemArea(&b_)->current, nullptr);
}

} // namespace
