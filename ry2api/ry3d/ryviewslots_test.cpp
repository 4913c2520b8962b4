// The viewer slots: lookup by number and the distance over a linked slot.
#include "ry2api/ry3d/ryviewslots.h"

#include <gtest/gtest.h>

TEST(RyViewSlots, DistanceTakesTheNearerOfTheLinkedViewers)
{
    const float a[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    const float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};
    EXPECT_EQ(RyViewRecord(-1), nullptr);
    EXPECT_EQ(RyViewRecord(4), nullptr);
    RyViewSlot* s0 = RyViewRecord(0);
    RyViewSlot* s2 = RyViewRecord(2);
    ASSERT_NE(s0, nullptr);
    const float origin[3] = {0, 0, 0};
    EXPECT_FLOAT_EQ(RyViewSlotDistanceSq(0, origin), -1.0f);
    s0->matrix = a;
    EXPECT_FLOAT_EQ(RyViewSlotDistanceSq(0, origin), 100.0f);
    s0->linked = s2;
    EXPECT_FLOAT_EQ(RyViewSlotDistanceSq(0, origin), 100.0f); // the linked slot has no matrix
    s2->matrix = b;
    EXPECT_FLOAT_EQ(RyViewSlotDistanceSq(0, origin), 9.0f);
    RyViewSlotsReset();
    EXPECT_EQ(s0->matrix, nullptr);
    EXPECT_EQ(s0->linked, nullptr);
}
