// The level-select counter over the real board display: the location
// search, entering a pin's level through the level-entry menu on the real
// menu stack, the refusals, and the corner prompts as the pointer moves.
#include "game/shop/ShopLevelSelect.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePadsTestSupport_test.h"

#include "game/camera/GameCamera.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/displays/LevelSelectMap.h"
#include "game/hub/HubState.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/ShopCodes.h"
#include "game/basics/PermBuffer.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"

#include "game/progress/GameData.h"

#include "game/app/PlayModes.h"
#include "game/levels/AreaTable.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/shop/ShopSoundsTestSupport_test.h"
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Log {
    std::vector<std::string> prompts;
    std::vector<float> opacities;
};
Log gLog;

// An empty callback for the registered pages, so pushing one changes the stack without running a
// real menu.
void NoMenu(MenuState*) {}

// Sets up a board with two named pins, two levels in different areas, and a menu stack with the
// shop page on it. The counter under test finds the board through the display manager, so the
// manager has to be filled before the counter is made. Tests choose a pin through
// gLevelMapSelection or move the board's pointer, then look at sounds, jolts, menus and printed
// prompts.
class ShopLevelSelectTest : public ::testing::Test {
protected:
    // A player with a pad: the shop's taps reach its motor, two frames at rest.
    PadPlayerInSlot player_;
    PadRumbleRecorder rumble_;
    // Counts the taps that reached this player's pad, so a refusal can be checked for exactly one.
    int32_t PadTaps() const { return rumble_.RestsFor(&player_.pad.record, 2); }

    game::test::ShopSounds shopSounds_;
    void SetUp() override
    {
        std::memcpy(savedEntries_, gLevelMapEntries, sizeof savedEntries_);
        savedFade_ = gScreenFadeCurrent;
        // No screen fade may be running, as DrawHud prints nothing during one.
        gScreenFadeCurrent = nullptr;
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedSelection_ = gLevelMapSelection;
        // A copy of the whole menu system, since the fixture replaces it with an empty one below.
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        gLog = Log{};
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &camera_; // the game camera a refusal jolts
        ASSERT_TRUE(shopSounds_.ok()); // the shop plays the game's real sounds
        savedTimes_ = gGameDataTimes;
        // The corner fade grows by 3 per second, so each draw adds 0.3 and the fourth reaches 1.
        gGameDataTimes.frameTime = 0.1f;
        // Four areas, none opened yet in the save data.
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        gAreas = areas_;
        gAreaCount = 4;

        // Two levels; the board's first two pins are theirs.
        std::strcpy(levels_[0].name, "Story1");
        // The two levels use different areas, so opening one area leaves the other level's pin
        // refused.
        levels_[0].areaIndex = 2;
        std::strcpy(levels_[1].name, "Story2");
        levels_[1].areaIndex = 3;
        gLevels = levels_;
        gLevelCount = 2;
        gLevelMapEntries[0].levelName = "Story1";
        gLevelMapEntries[1].levelName = "Story2";
        // The empty name ends the table for the location search, so a name that is not found gives
        // 2.
        gLevelMapEntries[2].levelName = "";

        // The board, as the display manager places it.
        theInteractiveDisplayManager.Reset();
        theInteractiveDisplayManager.RegisterType("LevelSelectMap", "LSM", LevelSelectMap_CreateDisplay);
        uint8_t* cursor = perm_.data();
        uint8_t* const end = perm_.data() + perm_.size();
        // The board is built inside perm_ and not on the heap, which is why TearDown calls its
        // destructor directly and never deletes it.
        board_ = LevelSelectMap_CreateDisplay(&cursor, &end);
        ASSERT_NE(board_, nullptr);
        displays_[0] = board_;
        theInteractiveDisplayManager.displays = displays_;
        theInteractiveDisplayManager.count = theInteractiveDisplayManager.capacity = 1;

        gMenuSystem = MenuSystem{};
        static const MenuRegistration kPages[] = {
            {kShopMenuId, nullptr, NoMenu, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
            {kLevelEntryMenuId, nullptr, NoMenu, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(kPages, 2, 0, 0, 0);
        Menu_ResetStack();
        // With the shop page current, a refusal can be told from an entry by which menu is on top
        // afterwards.
        ASSERT_EQ(Menu_Push(kShopMenuId, -1), 1);
        // Made after the board is registered and placed, because the constructor looks it up once
        // and keeps the pointer.
        counter_ = std::make_unique<ShopCategory_LevelSelectMap>();
        // A hotspot's user value is the index of its entry in gLevelMapEntries, so these two stand
        // for Story1 and Story2.
        hotspots_[0].userValue = 0;
        hotspots_[1].userValue = 1;
    }
    void TearDown() override
    {
        gGameCamDefault = savedCamera_;
        // The counter goes before the board, since its map points at it.
        counter_.reset();
        if (board_)
            board_->~InteractiveDisplay();
        theInteractiveDisplayManager.Reset();
        std::memcpy(gLevelMapEntries, savedEntries_, sizeof savedEntries_);
        gGameDataTimes = savedTimes_;
        gScreenFadeCurrent = savedFade_;
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        gLevelMapSelection = savedSelection_;
        // The corner state kept here would otherwise carry the last quadrant and arrival direction
        // into the next test.
        gShopShared = ShopShared{};
        gMenuSystem = *savedMenus_;
        gMenuInput = MenuInputState{};
    }
    LevelSelectMap* Board() { return static_cast<LevelSelectMap*>(board_); }
    // One Update with the given buttons; the return value is 1 when the counter asks to be left.
    uint8_t Press(bool accept, bool back)
    {
        MenuPadRecord pad;
        pad.accept = accept ? 1 : 0;
        pad.back = back ? 1 : 0;
        return counter_->Update(&pad);
    }

    std::unique_ptr<ShopCategory_LevelSelectMap> counter_;
    GameCamera camera_{};
    GameCamera* savedCamera_ = nullptr;
    game::test::PrintedText printed_; // the corner prompts as the real printer draws them
    InteractiveDisplay* board_ = nullptr;
    PointerHotspot hotspots_[2];
    LevelRecord levels_[2];
    ScopedSaveData save_;
    AreaRecord areas_[4];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;

private:
    LevelMapEntry savedEntries_[kLevelMapEntries];
    GameDataTimes savedTimes_;
    FadeBase* savedFade_ = nullptr;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    PointerHotspot* savedSelection_ = nullptr;
    std::unique_ptr<MenuSystem> savedMenus_;
    // Storage for the board, so it has to outlive every use of board_ and of the counter's map.
    std::vector<uint8_t> perm_ = std::vector<uint8_t>(1 << 14);
    InteractiveDisplay* displays_[1] = {};
};

TEST_F(ShopLevelSelectTest, LocationsAreFoundByTheirExactLevelName)
{
    struct Case {
        const char* name;
        int32_t want;
    };
    // The lower-case story2 misses because the comparison is exact; it and Nowhere both return the
    // 2 entries scanned, not -1.
    for (const Case c : {Case{"Story2", 1}, Case{"Story1", 0}, Case{"story2", 2}, Case{"Nowhere", 2}})
        EXPECT_EQ(LevelMap_FindLocation(c.name), c.want) << c.name << ": scanned up to the first unnamed";
    EXPECT_EQ(LevelMap_FindLocation(nullptr), -1);
    gLevelMapEntries[0].levelName = "";
    // The scan stops at once, so this 0 is the number of entries passed and not a match at the
    // first pin.
    EXPECT_EQ(LevelMap_FindLocation("Story1"), 0) << "an empty table";
}

TEST_F(ShopLevelSelectTest, ACompletedPinEntersItsLevelAndAnOpenOneIsRefused)
{
    EXPECT_EQ(counter_->map, Board()) << "the board is found by its type";
    EXPECT_EQ(counter_->UsesShopCamera(), 0);
    EXPECT_EQ(counter_->wrap, 0);

    gLevelMapSelection = nullptr;
    EXPECT_EQ(Press(true, false), 0);
    EXPECT_TRUE(shopSounds_.Heard().empty()) << "no pin chosen: nothing";

    gLevelMapSelection = &hotspots_[1];
    // The chosen pin is Story2, whose area is 3, so opening area 2 must not let it in.
    AreaSave_SetOpened(2, 1); // only the first level's area
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.0f);
    EXPECT_EQ(Press(true, false), 0);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundRefused});
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.2f) << "a small jolt";
    EXPECT_EQ(PadTaps(), 1);
    EXPECT_EQ(Menu_GetCurrentWord(), kShopMenuId);

    shopSounds_.Clear();
    AreaSave_SetOpened(3, 1);
    // Entering a level also returns 0: the counter stays open and the level-entry menu is pushed
    // over the shop page.
    EXPECT_EQ(Press(true, false), 0);
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundAccept});
    EXPECT_EQ(gShopShared.levelMapSelection[0], 1) << "the location";
    EXPECT_EQ(gShopShared.levelMapSelection[1], 1) << "and its level, for the level-entry menu";
    EXPECT_EQ(gHub.selectedLevel, 1) << "the hub menus act on it";
    // The fixture does not save the hub's selection, so the test clears it itself.
    gHub.selectedLevel = -1;
    EXPECT_EQ(Menu_GetCurrentWord(), kLevelEntryMenuId);

    shopSounds_.Clear();
    EXPECT_EQ(Press(false, true), 1) << "back leaves";
    EXPECT_EQ(shopSounds_.Heard(), std::vector<int32_t>{kShopSoundBack});
}

TEST_F(ShopLevelSelectTest, CornerPromptsFollowTheOpenYearsAndFadeInOnArrival)
{
    LevelSelectMap* board = Board();
    // A quarter along both axes is the top left quadrant, whose ways on are right, with the second
    // year, and down, with the third.
    board->pointer[0] = board->pointer[1] = 0.25f;
    counter_->DrawHud();
    EXPECT_TRUE(printed_.Texts().empty()) << "no other year open: no way on";

    board->yearUnlocked[1] = 1; // the second year: the way right
    printed_.runs().clear();
    counter_->DrawHud();
    ASSERT_EQ(printed_.Texts(), std::vector<std::string>{">"});
    // The second draw has brought the fade to 0.6, which the cosine curve turns into about 0.65 of
    // full opacity. It is kept to compare with the finished fade below.
    const float early = printed_.runs()[0].Alpha();

    // Across to the top right: "<" fades in, ">" out on the same line.
    board->pointer[0] = 0.75f;
    printed_.runs().clear();
    // Quadrant 0 to 1 differs in the lowest bit, which DrawHud takes as a move across, and the
    // fade starts again from 0.
    counter_->DrawHud();
    EXPECT_EQ(gShopShared.levelMapCorner[0], 1);
    EXPECT_EQ(gShopShared.levelMapCorner[1], 1);
    EXPECT_EQ(gShopShared.levelMapCorner[2], 0);
    ASSERT_EQ(printed_.Texts(), (std::vector<std::string>{"<", ">"}));
    // After one draw the fade is 0.3, which eases to about 0.21 for the new arrow and leaves about
    // 0.79 for the old one.
    EXPECT_LT(printed_.runs()[0].Alpha(), printed_.runs()[1].Alpha()) << "the new arrow starts faint";
    // Four draws in total would complete the fade, so ten more are ample. The old arrow's opacity
    // is then 0 and Prompt skips it.
    for (int i = 0; i < 10; ++i)
        counter_->DrawHud();
    printed_.runs().clear();
    counter_->DrawHud();
    ASSERT_EQ(printed_.runs().size(), 1u) << "the old arrow has faded out";
    EXPECT_GT(printed_.runs()[0].Alpha(), early);

    // Nothing once a level is chosen (the current-level handle is set).
    const int32_t keptLevel = gCurrentLevelIndex;
    // Zero is a valid level index; DrawHud goes quiet for any index that is not negative.
    gCurrentLevelIndex = 0;
    printed_.runs().clear();
    counter_->DrawHud();
    EXPECT_TRUE(printed_.Texts().empty());
    // Put back before the fade check, as a level still set would hide the prompts by itself and
    // the fade would go untested.
    gCurrentLevelIndex = keptLevel;

    // Nothing while a screen fade runs.
    struct HeldFade : FadeBase {
        int32_t GetType() const override { return 0; }
    } fade;
    // Any level other than 0 counts as a running fade, so a half-way value is enough.
    fade.level = 0.5f;
    gScreenFadeCurrent = &fade;
    printed_.runs().clear();
    counter_->DrawHud();
    EXPECT_TRUE(printed_.Texts().empty());
    // The fade is a local of this test, so the global must let go of it before the test returns.
    gScreenFadeCurrent = nullptr;
}

} // namespace
