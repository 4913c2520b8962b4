#pragma once

// A two-player split of the screen: players 0 and 1 added in mode 0, each player's slot seeing
// through the view of its own number.

#include "gameapi/splitview/VirtualSplitScreen.h"

#include <gtest/gtest.h>

inline void SplitScreenTest_TwoPlayers(VirtualSplitScreen& split)
{
    VirtualSplitScreen_Init(&split);
    split.mode = 0;
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(&split, 0, 0, 0), 1);
    ASSERT_EQ(VirtualSplitScreen_AddPlayer(&split, 1, 1, 0), 2);
    split.viewCount = 2;
    for (int32_t player = 0; player < 2; ++player) {
        const int32_t slot = VirtualSplitScreen_GetPlayerSlot(&split, player);
        split.slots[slot].view = int8_t(slot);
    }
}
