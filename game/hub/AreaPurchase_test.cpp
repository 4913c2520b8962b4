#include "game/hub/AreaPurchase.h"

#include "game/hud/StatusDisplay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveDataTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct World {
    uint64_t studs = 0;
    uint8_t purchases = 0;
    uint8_t count[4] = {7, 10, 0, 0};
    uint32_t flags[4] = {};
    std::vector<std::string> calls;
};
World* gWorld = nullptr;

class AreaPurchaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gWorld = &w_;
        auto& s = gAreaPurchaseServices;
        s.studs = &w_.studs;
        s.purchasesMade = &w_.purchases;
        s.collectables = [](int32_t a) { return a < 4 ? gWorld->count[a] : uint8_t(0); };
        s.areaFlags = [](int32_t a) { return a < 4 ? &gWorld->flags[a] : nullptr; };
        s.requestSave = [] { gWorld->calls.push_back("save"); };
        s.pulseStudCounter = [](float v) { gWorld->calls.push_back("pulse " + std::to_string(int(v * 10))); };
        s.playSound = [](int32_t id) { gWorld->calls.push_back("sound " + std::to_string(id)); };
        s.playNamedSound = [](const char* n) { gWorld->calls.push_back(n); };
    }
    void TearDown() override
    {
        gAreaPurchaseServices = AreaPurchaseServices{};
        gAreaPurchase = AreaPurchaseState{};
    }
    World w_;
};

TEST(AreaPurchasePrice, FivefoldUpToTheFourthPurchase)
{
    EXPECT_EQ(AreaPurchase_Price(7, 0), 3000u);
    EXPECT_EQ(AreaPurchase_Price(7, 1), 15000u);
    EXPECT_EQ(AreaPurchase_Price(7, 3), 375000u);
    EXPECT_EQ(AreaPurchase_Price(7, 4), 3000u * 625u);
    EXPECT_EQ(AreaPurchase_Price(7, 200), 3000u * 625u);
    EXPECT_EQ(AreaPurchase_Price(10, 3), 0u);
    EXPECT_EQ(AreaPurchase_Price(0, 4), 6250000u);
}

TEST_F(AreaPurchaseTest, StudsMustExceedThePrice)
{
    AreaPurchase_SetOffer(0, 1);
    w_.studs = 3000;
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
    EXPECT_EQ(AreaPurchase_GetPrice(), 3000u);
    w_.studs = 3001;
    EXPECT_EQ(AreaPurchase_CanBuy(), 1);
    // A count of 10 costs nothing, which any studs exceed; none do not.
    gAreaPurchase.area = 1;
    w_.studs = 0;
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
    w_.studs = 1;
    EXPECT_EQ(AreaPurchase_CanBuy(), 1);
    w_.flags[1] = kAreaNoPurchase;
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
}

TEST_F(AreaPurchaseTest, BuyingChargesOnceAndLeavingSavesOnce)
{
    AreaPurchase_SetOffer(0, 1);
    w_.studs = 2000;
    EXPECT_EQ(AreaPurchase_Accept(), 0); // refused: the counter pulses, the sound plays
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"pulse 15", "Shop_NotEnufMuny"}));
    w_.calls.clear();
    w_.studs = 10000;
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    EXPECT_EQ(AreaPurchase_Accept(), 0); // already asking
    AreaPurchase_Confirm(0);
    AreaPurchase_Confirm(0); // a second player's yes: nothing more
    EXPECT_EQ(w_.studs, 7000u);
    EXPECT_EQ(w_.purchases, 1);
    EXPECT_TRUE(AreaPurchase_IsBought(0));
    EXPECT_EQ(AreaPurchase_Accept(), 0); // bought: no feedback
    AreaPurchase_Close();
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"pulse 15", "sound 278", "save", "sound 70"}));
    EXPECT_EQ(gAreaPurchase.area, -1);

    // Leaving without a purchase requests no save; a no leaves the studs.
    w_.calls.clear();
    AreaPurchase_SetOffer(2, 1);
    w_.studs = 1u << 30;
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    AreaPurchase_Confirm(1);
    AreaPurchase_Close();
    EXPECT_EQ(w_.studs, 1u << 30);
    EXPECT_EQ(w_.calls, (std::vector<std::string>{"sound 70"}));
}

TEST_F(AreaPurchaseTest, InputWaitsForTheSlide)
{
    AreaPurchase_SetOffer(0, 1);
    w_.studs = 10000;
    gAreaPurchase.slideTimer = 1.0f;
    EXPECT_EQ(AreaPurchase_Accept(), 0);
    AreaPurchase_Tick(0.5f);
    EXPECT_EQ(AreaPurchase_Accept(), 0);
    AreaPurchase_Tick(0.5f);
    EXPECT_EQ(gAreaPurchase.slideTimer, 0.0f);
    EXPECT_EQ(AreaPurchase_Accept(), 1);
}

// The offer's price counts the collectables the save data holds for the area.
TEST_F(AreaPurchaseTest, ThePriceCountsTheAreasCollectablesInTheSaveData)
{
    ScopedSaveData saveData;
    ASSERT_TRUE(saveData.allocated());
    AreaRecord areas[2];
    gAreas = areas;
    gAreaCount = 2;
    AreaSaves_SetSource(&kSaveDataAreaSaves);
    gAreaPurchaseServices.collectables = nullptr;
    AreaPurchaseServices_Install();
    gSaveData.areas[20 + 7] = 6; // area 1: six of ten
    AreaPurchase_SetOffer(1, 1);
    AreaPurchase_CanBuy();
    EXPECT_EQ(AreaPurchase_GetPrice(), 4000u);
    AreaPurchase_SetOffer(0, 1);
    AreaPurchase_CanBuy();
    EXPECT_EQ(AreaPurchase_GetPrice(), 10000u) << "none collected";
    AreaSaves_SetSource(nullptr);
    gAreas = nullptr;
    gAreaCount = 0;
}

// A purchase marks the area bought in its save entry, which the next offer
// reads back, and flashes the HUD's stud counter.
TEST_F(AreaPurchaseTest, ABoughtAreaIsKeptInItsSaveEntryAndFlashesTheStudCounter)
{
    ScopedSaveData saveData;
    ASSERT_TRUE(saveData.allocated());
    AreaRecord areas[2];
    gAreas = areas;
    gAreaCount = 2;
    const float savedFlash = gStatusDisplay.counterFlash;
    gStatusDisplay.counterFlash = 0.0f;
    gAreaPurchaseServices.areaFlags = nullptr;
    gAreaPurchaseServices.pulseStudCounter = nullptr;
    AreaPurchaseServices_Install();
    w_.studs = 1000000;
    AreaPurchase_SetOffer(1, 1);
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    AreaPurchase_Confirm(0);
    const uint8_t* entry = AreaSave_Entry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry[9] & 0x20, 0x20) << "flag 0x2000 of the entry's flag word";
    EXPECT_EQ(AreaPurchase_IsBought(1), 1);
    EXPECT_EQ(AreaPurchase_IsBought(0), 0);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f);
    const uint64_t after = w_.studs;
    AreaPurchase_SetOffer(1, 1);
    EXPECT_EQ(AreaPurchase_Accept(), 0) << "a bought area is not offered again";
    EXPECT_EQ(w_.studs, after);
    gStatusDisplay.counterFlash = savedFlash;
    gAreas = nullptr;
    gAreaCount = 0;
}

} // namespace
