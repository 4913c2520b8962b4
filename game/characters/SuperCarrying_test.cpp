/*
 * Checks the carry queries phase by phase, then the start and the drop of a carry, with a fixture
 * that supplies one carrier and one item. Calls are followed by looks at both sides, the carrier's
 * action block and the item's state and owner.
 */
#include "game/characters/SuperCarrying.h"

#include "game/actions/SuperCarry.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/SuperCarryTestSupport_test.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <gtest/gtest.h>

namespace {

class SuperCarryingTest : public SuperCarryFixture {};

TEST_F(SuperCarryingTest, CarriedOfTypeIsNullWithoutAnObjectAndWhileThrowingOrPuttingDown)
{
    // The contents don't matter, as only the addresses of the two types are compared.
    static ItemType kType, kOther;
    item.type = &kType;
    Character_SetAction(&Action(), 84);
    EXPECT_EQ(Character_GetSuperCarriedOfType(carrier.get(), &kType), nullptr);
    Action().object = &item;
    // Phases 1 and 4 hide the object although the action block still points to it. The holding
    // query is narrower and accepts just 2, 3 and 6.
    const struct {
        uint8_t phase;
        bool found;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true}, {6, true}, {7, true}};
    for (const auto& k : cases) {
        Action().subState = k.phase;
        EXPECT_EQ(Character_GetSuperCarriedOfType(carrier.get(), &kType), k.found ? &item : nullptr) << int(k.phase);
        EXPECT_EQ(Character_IsSuperCarryHolding(carrier.get()), k.phase == 2 || k.phase == 3 || k.phase == 6);
    }
    EXPECT_EQ(Character_GetSuperCarriedOfType(carrier.get(), &kOther), nullptr);
    EXPECT_EQ(Character_GetSuperCarriedOfType(carrier.get(), nullptr), nullptr);
    // With no carry action id, the phase left by the loop no longer counts.
    gFixedActions.superCarry = -1;
    EXPECT_EQ(Character_IsSuperCarryHolding(carrier.get()), 0);
}

TEST_F(SuperCarryingTest, BeginChoosesThePickupTimesOrHoldsAtOnce)
{
    HaveAnim(1);
    Character_BeginSuperCarry(carrier.get(), &item, nullptr, 0);
    EXPECT_EQ(Action().subState, kCarryPickUp);
    EXPECT_FLOAT_EQ(Action().timer, 1.0f);
    EXPECT_EQ(ItemState() & kCarryItemCarried, kCarryItemCarried);
    EXPECT_EQ(item.owner, nullptr); // grabbed later
    EXPECT_FLOAT_EQ(Action().value, 0.5f);
    Holding();
    EXPECT_EQ(item.owner, carrier.get());
    EXPECT_FALSE(object->IsVisible());
}

TEST_F(SuperCarryingTest, DropBeforeTheGrabLeavesTheObjectWhereItLies)
{
    HaveAnim(1);
    Character_BeginSuperCarry(carrier.get(), &item, nullptr, 0);
    Character_DropCarriedItem(carrier.get());
    EXPECT_NE(Action().id, 84);
    EXPECT_EQ(Parts(), 0u);
    // Masking all three bits also proves that the carried bit was cleared.
    EXPECT_EQ(ItemState() & (kCarryItemFree | kCarryItemAtRest | kCarryItemCarried), kCarryItemFree | kCarryItemAtRest);
    // The second drop starts with the object in the hands, so it takes the release path and yields
    // one moving part.
    Holding();
    Character_DropCarriedItem(carrier.get());
    EXPECT_EQ(Parts(), 1u);
    EXPECT_NEAR(Part().velocity[1], 1.0f, 1e-6f);
}

} // namespace
