/*
 * Checks that installing the hooks fills empty slots and leaves handlers already in slots 3 and 9
 * in place.
 */
#include "game/items/CarriedItemHooks.h"

#include "game/items/ItemHookTable.h"

#include <gtest/gtest.h>

namespace {

TEST(CarriedItemHooks, TheHooksGoIntoSlotsThreeSixEightAndNineKeepingThreeAndNine)
{
    // The table is global, so it is saved here and put back at the end for other tests.
    void* saved[kItemHookSlots];
    for (int i = 0; i < kItemHookSlots; ++i)
        saved[i] = gItemHookSlots[i];
    // Only its address matters; nothing calls it.
    static int other;
    for (void*& s : gItemHookSlots)
        s = nullptr;
    gItemHookSlots[9] = &other;
    ItemHooks_Install();
    EXPECT_NE(gItemHookSlots[3], nullptr);
    EXPECT_NE(gItemHookSlots[6], nullptr);
    EXPECT_NE(gItemHookSlots[8], nullptr);
    EXPECT_EQ(gItemHookSlots[9], &other);
    void* three = gItemHookSlots[3];
    gItemHookSlots[3] = &other;
    ItemHooks_Install();
    EXPECT_EQ(gItemHookSlots[3], &other);
    EXPECT_NE(three, nullptr);
    for (int i = 0; i < kItemHookSlots; ++i)
        gItemHookSlots[i] = saved[i];
}

} // namespace
