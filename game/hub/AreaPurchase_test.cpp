#include "game/hub/AreaPurchase.h"

#include "game/hud/StatusDisplay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/app/PlayModes.h"
#include "game/pickups/PickupHooks.h"
#include "game/progress/SaveData.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The purchase on the game's real state: four areas whose save entries hold
// 7, 10, 0 and 0 collectables, the stud total, the framework's save, the HUD's
// stud counter and the sounds on the real sound thing.
class AreaPurchaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(save_.allocated());
        ASSERT_TRUE(sounds_.ok());
        for (int32_t id : {70, 278})
            keep_(gGameSfx.samples[id], int16_t(sounds_.Index(("sfx" + std::to_string(id)).c_str())));
        keep_(gAreas, areas_);
        keep_(gAreaCount, 4);
        AreaSaves_SetSource(&kSaveDataAreaSaves);
        keep_.Later([] { AreaSaves_SetSource(nullptr); });
        const uint8_t counts[4] = {7, 10, 0, 0};
        for (int32_t a = 0; a < 4; ++a)
            AreaSave_Entry(a)[7] = counts[a];
        keep_(gPickupGame.sharedStuds, uint64_t(0));
        keep_(gFrameworkSave, &frameworkSave_);
        keep_(gStatusDisplay.counterFlash, 0.0f);
        gAreaPurchase = AreaPurchaseState{};
    }
    void TearDown() override
    {
        gAreaPurchase = AreaPurchaseState{};
        keep_.Restore();
    }
    static uint64_t& Studs() { return gPickupGame.sharedStuds; }
    static void SetFlags(int32_t area, uint32_t flags)
    {
        for (int32_t i = 0; i < 4; ++i)
            AreaSave_Entry(area)[8 + i] = uint8_t(flags >> (8 * i));
    }
    bool SaveAsked() const { return frameworkSave_.pendingRequest == 0; }
    int32_t Voices(const char* name) const { return sounds_.Voices(name); }

    ScopedSaveData save_;
    ry::test::SoundScope sounds_{{"sfxnone", "sfx70", "sfx278", "Shop_NotEnufMuny"}};
    ry::test::KeptGlobals keep_;
    AreaRecord areas_[4];
    FrameworkSave frameworkSave_;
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
    Studs() = 3000;
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
    EXPECT_EQ(AreaPurchase_GetPrice(), 3000u);
    Studs() = 3001;
    EXPECT_EQ(AreaPurchase_CanBuy(), 1);
    // A count of 10 costs nothing, which any studs exceed; none do not.
    gAreaPurchase.area = 1;
    Studs() = 0;
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
    Studs() = 1;
    EXPECT_EQ(AreaPurchase_CanBuy(), 1);
    SetFlags(1, kAreaNoPurchase);
    EXPECT_EQ(AreaPurchase_CanBuy(), 0);
}

TEST_F(AreaPurchaseTest, BuyingChargesOnceAndLeavingSavesOnce)
{
    AreaPurchase_SetOffer(0, 1);
    Studs() = 2000;
    EXPECT_EQ(AreaPurchase_Accept(), 0); // refused: the counter pulses, the sound plays
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f);
    EXPECT_EQ(Voices("Shop_NotEnufMuny"), 1);
    gStatusDisplay.counterFlash = 0.0f;
    Studs() = 10000;
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    EXPECT_EQ(AreaPurchase_Accept(), 0); // already asking
    AreaPurchase_Confirm(0);
    AreaPurchase_Confirm(0); // a second player's yes: nothing more
    EXPECT_EQ(Studs(), 7000u);
    EXPECT_EQ(gAreaPurchase.purchasesMade, 1);
    EXPECT_TRUE(AreaPurchase_IsBought(0));
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f);
    EXPECT_EQ(Voices("sfx278"), 1);
    EXPECT_EQ(Voices("Shop_NotEnufMuny"), 1);
    EXPECT_EQ(AreaPurchase_Accept(), 0); // bought: no feedback
    EXPECT_EQ(Voices("Shop_NotEnufMuny"), 1);
    EXPECT_FALSE(SaveAsked());
    AreaPurchase_Close();
    EXPECT_TRUE(SaveAsked());
    EXPECT_EQ(Voices("sfx70"), 1);
    EXPECT_EQ(gAreaPurchase.area, -1);

    // Leaving without a purchase requests no save; a no leaves the studs.
    frameworkSave_.pendingRequest = -1;
    AreaPurchase_SetOffer(2, 1);
    Studs() = 1u << 30;
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    AreaPurchase_Confirm(1);
    AreaPurchase_Close();
    EXPECT_EQ(Studs(), 1u << 30);
    EXPECT_FALSE(SaveAsked());
    EXPECT_EQ(Voices("sfx70"), 2);
}

TEST_F(AreaPurchaseTest, InputWaitsForTheSlide)
{
    AreaPurchase_SetOffer(0, 1);
    Studs() = 10000;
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
    gSaveData.areas[20 + 7] = 6; // area 1: six of ten
    gSaveData.areas[7] = 0;
    AreaPurchase_SetOffer(1, 1);
    AreaPurchase_CanBuy();
    EXPECT_EQ(AreaPurchase_GetPrice(), 4000u);
    AreaPurchase_SetOffer(0, 1);
    AreaPurchase_CanBuy();
    EXPECT_EQ(AreaPurchase_GetPrice(), 10000u) << "none collected";
    AreaSaves_SetSource(nullptr);
    AreaPurchase_CanBuy();
    EXPECT_EQ(AreaPurchase_GetPrice(), 10000u) << "no save source: none collected";
}

// A purchase marks the area bought in its save entry, which the next offer
// reads back, and flashes the HUD's stud counter.
TEST_F(AreaPurchaseTest, ABoughtAreaIsKeptInItsSaveEntryAndFlashesTheStudCounter)
{
    Studs() = 1000000;
    AreaPurchase_SetOffer(1, 1);
    ASSERT_EQ(AreaPurchase_Accept(), 1);
    AreaPurchase_Confirm(0);
    const uint8_t* entry = AreaSave_Entry(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry[9] & 0x20, 0x20) << "flag 0x2000 of the entry's flag word";
    EXPECT_EQ(AreaPurchase_IsBought(1), 1);
    EXPECT_EQ(AreaPurchase_IsBought(0), 0);
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 1.5f);
    const uint64_t after = Studs();
    AreaPurchase_SetOffer(1, 1);
    EXPECT_EQ(AreaPurchase_Accept(), 0) << "a bought area is not offered again";
    EXPECT_EQ(Studs(), after);
}

} // namespace
