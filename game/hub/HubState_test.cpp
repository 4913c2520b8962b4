#include "game/hub/HubState.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class HubStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        gHub = HubState{};
        gHubCharacterServices = HubCharacterServices{};
        gLevelSelection = LevelSelectionState{};
        LevelsTest_ClearCatalogues();
    }
};

TEST_F(HubStateTest, FocusFadesAtTwoPerSecond)
{
    HubFocus f;
    Hub_FocusStep(&f, 3, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);
    Hub_FocusStep(&f, 3, 0.25f);
    EXPECT_FLOAT_EQ(f.fade, 1.0f); // full display after 0.5 s
    // A new door takes effect only once the old fade is back at 0.
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.0f);
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 4);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);

    gHub.focus[kHubFocusPurchase].index = 2;
    EXPECT_EQ(Hub_IsFocusActive(), 1);
    Hub_ResetFocus();
    EXPECT_EQ(Hub_IsFocusActive(), 0);
}

TEST_F(HubStateTest, TriggerLatchesUntilTheZoneIsLeft)
{
    HubTriggerLatch& t = gHub.triggers[kHubTriggerEpisode];
    EXPECT_TRUE(Hub_TriggerStep(&t, true, false, 0.1f));
    EXPECT_FALSE(Hub_TriggerStep(&t, true, true, 0.1f)); // a menu is open
    Hub_LatchTrigger(&t, 1.0f); // leaving the episode menu
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(Hub_TriggerStep(&t, true, false, 0.1f)); // still standing in the zone
    EXPECT_FALSE(Hub_TriggerStep(&t, false, false, 0.1f)); // left: the latch clears
    EXPECT_EQ(t.latched, 0);
    int frames = 0;
    while (!Hub_TriggerStep(&t, true, false, 0.1f))
        ++frames;
    EXPECT_EQ(frames, 10); // back in, once the 1.0 s delay has run out
}

TEST_F(HubStateTest, ShopCategoriesCountersAndPulse)
{
    EXPECT_EQ(Hub_ShopCategory(0x10000000u | 0x40000000u), 1);
    EXPECT_EQ(Hub_ShopCategory(0x40000000u), 2);
    EXPECT_EQ(Hub_ShopCategory(0x00400000u), 8);
    EXPECT_EQ(Hub_ShopCategory(0x01000000u), -1);
    EXPECT_TRUE(Hub_ShopOpens(0x01000000u, nullptr)); // whatever the category
    EXPECT_FALSE(Hub_ShopOpens(0x10000000u, [](int32_t) { return false; }));
    EXPECT_TRUE(Hub_ShopOpens(0x10000000u, [](int32_t c) { return c == 1; }));

    EXPECT_FALSE(Hub_CounterShown(kHubCounterLayoutDefault[4]));
    EXPECT_TRUE(Hub_CounterShown(kHubCounterLayoutDefault[3]));
    EXPECT_FALSE(Hub_CounterShown(-99.0f));

    EXPECT_EQ(Hub_PulseAt(0.0f), 80);
    EXPECT_EQ(Hub_PulseAt(0.125f), 96);
    EXPECT_EQ(Hub_PulseAt(3.375f), 64);
}

TEST_F(HubStateTest, VaultArrival)
{
    LevelRecord levels[12];
    for (int i = 0; i < 12; ++i) {
        levels[i].index = static_cast<int16_t>(i);
        snprintf(levels[i].name, sizeof levels[i].name, i == 2 ? "BuilderMagic01" : "L%d", i);
    }
    gLevels = levels;
    gLevelCount = 12;
    Hub_SetVaultFromLevel(2);
    EXPECT_EQ(gHub.pendingVault, 1);
    Hub_SetVaultFromLevel(11);
    EXPECT_EQ(gHub.pendingVault, 10);
    Hub_ApplyVaultArrival();
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "VAULT10");
    EXPECT_EQ(gHub.pendingVault, -1);
    strcpy(gLevelSelection.arrivalDoor, "kept");
    Hub_ApplyVaultArrival(); // nothing pending
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "kept");
    Hub_SetVaultFromLevel(-1);
    EXPECT_EQ(gHub.pendingVault, -1);
}

TEST_F(HubStateTest, AreaCharacterListHoldsSixteen)
{
    gHubCharacterServices.playerCharacter = [](int32_t p) { return int16_t(p == 0 ? 1 : 2); };
    static int dependentCalls = 0;
    dependentCalls = 0;
    gHubCharacterServices.dependents = [](const uint16_t*, int32_t, uint16_t* out, int32_t) {
        ++dependentCalls;
        out[0] = 90;
        return 1;
    };
    const int16_t shortList[] = {10, 0, 11, 0, -1};
    Hub_BuildAreaCharacterList(shortList);
    EXPECT_EQ(gHubAreaCharacters[4].id, 90);
    EXPECT_EQ(gHubAreaCharacters[4].kind, 2);
    EXPECT_EQ(gHubAreaCharacters[5].id, 0xFFFF);
    EXPECT_EQ(gHubParty[0], 1);
    EXPECT_EQ(gHubParty[1], 2);

    int16_t longList[41];
    for (int i = 0; i < 20; ++i) {
        longList[2 * i] = static_cast<int16_t>(100 + i);
        longList[2 * i + 1] = 0;
    }
    longList[40] = -1;
    dependentCalls = 0;
    Hub_BuildAreaCharacterList(longList);
    EXPECT_EQ(gHubAreaCharacters[15].id, 113);
    EXPECT_EQ(gHubAreaCharacters[16].id, 0xFFFF);
    EXPECT_EQ(dependentCalls, 0); // full: no dependants
}

} // namespace
