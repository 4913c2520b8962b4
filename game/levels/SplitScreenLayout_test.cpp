/*
 * Checks the order in which a layout is chosen and that it is stored in split mode 2 alone. The
 * fixture fills three player slots, and the single test changes zones, level and mode step by
 * step, so each expectation depends on the lines before it.
 */
#include "game/levels/SplitScreenLayout.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// Three players in the player slots and a split-screen state; the slots and
// the count are given back afterwards.
class SplitScreenLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slots are kept before the fill below, or nulls would be given back.
        keep_(PlayerSlots);
        keep_(gPlayerCount, 3);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        for (int i = 0; i < 3; ++i)
            PlayerSlots[i] = &players_[i];
        VirtualSplitScreen_Init(&state_);
    }

    ry::test::KeptGlobals keep_;
    CharacterInstance players_[3];
    VirtualSplitScreen state_;
};

TEST_F(SplitScreenLayoutTest, LayoutComesFromTheLevelOrTheFirstPlayersCameraZone)
{
    LevelRecord level;
    const uint32_t zones[] = {0x0, 0x20, 0x10};
    WorldInfo world;
    world.level = &level;
    world.zoneFlags = zones;
    world.zoneCount = 3;
    // Zone 255 is outside the 3 zones, so player 0 is passed over. Player 1 in zone 2 has flag
    // 0x10, giving 1.
    players_[0].zone.zone = 255; // none
    players_[1].zone.zone = 2;
    players_[2].zone.zone = 1;
    EXPECT_EQ(SplitScreen_LayoutFor(&world), 1);
    // Zone 0 has no flags, so the search moves on to player 2, whose zone 1 has 0x20.
    players_[1].zone.zone = 0;
    EXPECT_EQ(SplitScreen_LayoutFor(&world), 2);
    level.splitScreenMode = 3;
    EXPECT_EQ(SplitScreen_LayoutFor(&world), 3);
    level.splitScreenMode = 0;
    world.zoneFlags = nullptr;
    EXPECT_EQ(SplitScreen_LayoutFor(&world), 0);
    EXPECT_EQ(SplitScreen_LayoutFor(nullptr), 0);

    // Stored only in split mode 2.
    world.zoneFlags = zones;
    state_.mode = 1;
    SplitScreen_ChooseLayout(&state_, &world);
    EXPECT_EQ(state_.layout, 0);
    state_.mode = 2;
    SplitScreen_ChooseLayout(&state_, &world);
    EXPECT_EQ(state_.layout, 2);
}

} // namespace
